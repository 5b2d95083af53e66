/*
 * Lends work one refusal text and one answer by reference; the answer is returned only if
 * Transaction reports success, so members added before a failure are dropped.
 */
#include "server/routes/world_change.h"

namespace floravin::server {

Answer ChangeWorld(
    World& world,
    const std::function<bool(Database& db, std::string& refusal, Answer& answer)>& work) {
  std::string refusal;
  Answer answer = Answer::Success();
  const bool ok = world.Transaction([&](Database& db) { return work(db, refusal, answer); });
  if (ok) return answer;
  return Answer::Refusal(refusal.empty() ? "操作失败,请稍后再试" : refusal);
}

}  // namespace floravin::server
