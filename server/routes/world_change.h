#pragma once

#include <functional>
#include <string>

#include "server/routes/answer.h"
#include "server/world/world.h"

namespace floravin::server {

// Runs one change of a game call in a single transaction of the world and answers it. work
// starts from Answer::Success() and adds its members; to refuse, it sets refusal and returns
// false, and nothing it changed is kept. A failure without a reason is answered with a
// general refusal.
Answer ChangeWorld(
    World& world,
    const std::function<bool(Database& db, std::string& refusal, Answer& answer)>& work);

}  // namespace floravin::server
