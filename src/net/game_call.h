#pragma once

#include <string>
#include <string_view>

#include "base/service_addresses.h"
#include "base/run_context.h"
#include "window/window_state.h"
#include "net/game_answer.h"

// One call to the game server: a form POST under /cgi-bin/ whose body always begins with
// the game's fixed gprand field, and the answer read the way every game call reads it.
namespace floravin {

// The field every game call's body begins with.
inline constexpr std::string_view kGameCallHead = "gprand=0.1897265613079071";

// The body of a game call: the fixed head, then fields ("&benew0908=1&selforfriend=0").
// A "&" is put between them when fields does not begin with one.
std::string GameCallBody(std::string_view fields);

// The URL of a game call: the game server's base address + "/cgi-bin/" + cgi, where cgi
// is the name after "/cgi-bin/", such as "rosary0904_gain".
std::string GameCallUrl(const ServiceAddresses& services, std::string_view cgi);

// POSTs GameCallBody(fields) to GameCallUrl(services, cgi) and reads the answer (GBK),
// keeping why it failed (GameAnswer::Fault); an unreadable answer is written to the
// diagnostic trace with its text, as HttpExchange writes a failed exchange. Blocks for up to the HTTP time limit: never call it on the GUI thread.
GameAnswer GameCall(const ServiceAddresses& services, std::string_view cgi,
                    std::string_view fields);

// The same call for the game work of a session, to session.addresses; an answer that says
// the login lapsed is reported to the session (ReportLoginLapse, net/login_lapse_report.h)
// and then handed back like any other refusal.
GameAnswer GameCall(RunContext& session, std::string_view cgi, std::string_view fields);

}  // namespace floravin
