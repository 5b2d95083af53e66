/*
 * Builds the URL and form body of a game call, posts it and wraps the result as a GameAnswer. The
 * overload taking services does the exchange; the one taking a session runs it and then checks for
 * a lapsed login.
 */
#include "net/game_call.h"

#include "log/diagnostic_trace.h"
#include "net/http_client.h"
#include "net/login_lapse_report.h"
#include "text/response_text.h"

namespace floravin {

std::string GameCallBody(std::string_view fields) {
  std::string body(kGameCallHead);
  // "a=1" and "&a=1" both end up as the head plus "&a=1"; empty fields leave the head alone.
  if (!fields.empty() && fields.front() != '&') body.push_back('&');
  body.append(fields);
  return body;
}

std::string GameCallUrl(const ServiceAddresses& services, std::string_view cgi) {
  std::string url = services.game;
  url.append("/cgi-bin/");
  url.append(cgi);
  return url;
}

GameAnswer GameCall(const ServiceAddresses& services, std::string_view cgi,
                    std::string_view fields) {
  const HttpResult exchange =
      HttpExchange(GameCallUrl(services, cgi), "POST", {}, {}, GameCallBody(fields));
  GameAnswer answer(ResponseText(exchange.body), exchange);
  // A failed exchange is in the trace already (HttpExchange); an answer that came but
  // cannot be read is traced here, with its text.
  if (ProgramTrace().Enabled() && answer.Fault() == CallFault::kUnreadable) {
    // Fault() may have to parse the text, so Enabled() is tested first to spare that when tracing
    // is off.
    Trace("game call " + std::string(cgi) + ": " + answer.FaultText(), answer.Text());
  }
  return answer;
}

GameAnswer GameCall(RunContext& session, std::string_view cgi, std::string_view fields) {
  GameAnswer answer = GameCall(session.addresses, cgi, fields);
  if (SaysLoginLapsed(answer)) ReportLoginLapse(session, cgi, answer.Text());
  return answer;
}

}  // namespace floravin
