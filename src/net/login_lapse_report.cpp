/*
 * Recognises an answer refused for want of a login and passes it to the session's loginLapse,
 * whose Report() result decides whether it is traced.
 */
#include "net/login_lapse_report.h"

#include "log/diagnostic_trace.h"
#include "text/text_ops.h"

namespace floravin {

// A failed exchange has empty text, so it never counts as a lapse.
bool SaysLoginLapsed(const GameAnswer& answer) {
  // The cheap look first: nearly every answer goes through here.
  return Contains(answer.Text(), kNotSignedInText) &&
         Contains(answer.FailureReason(), kNotSignedInText);
}

bool ReportLoginLapse(RunContext& session, std::string_view what, const std::string& answerText) {
  if (!session.loginLapse) return false;
  const std::string topic = std::string(what) + " answer: the login has lapsed";
  if (session.loginLapse->Report(std::string(what), answerText)) Trace(topic, answerText);
  return true;
}

}  // namespace floravin
