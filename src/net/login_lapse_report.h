#pragma once

#include <string>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"
#include "net/game_answer.h"

// How game work tells the session that the game server said the login lapsed.
namespace floravin {

// The game server's answer to a call without a live login.
inline constexpr std::string_view kNotSignedInText = "您还没有登录";

// Whether a game call was refused because the login lapsed: "您还没有登录" in its resultstr
// (a nickname or a plant name elsewhere in the answer does not count).
bool SaysLoginLapsed(const GameAnswer& answer);

// Reports the lapse to session.loginLapse (what: the call, for the trace, e.g. "garden");
// the first report of a lapse also writes the answer to the diagnostic trace. False when the
// session has nowhere to report it (no LoginLapse).
bool ReportLoginLapse(RunContext& session, std::string_view what, const std::string& answerText);

}  // namespace floravin
