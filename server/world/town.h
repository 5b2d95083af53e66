#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "server/world/world.h"

// The town: thirty players the world plays itself, so that a newcomer's friend list and
// friends' gardens are full from the first minute. They come in three groups (names with
// blanks), some have no gold (they never opened their garden), some are blue-diamond
// members, several have numbers above 2^31. Their gardens are in every stage when the town
// is founded, a few crops ripen within minutes, and the world tends them from then on (ripe
// crops are harvested and sown again four hours after ripening), so the town stays alive
// however long nobody looks.
//
// A player is welcomed to the town once: the town's people become their friends, in the
// player's groups of the same names. The showcase sets up a garden that shows every plot
// state at once, for the demonstration account.
namespace floravin::server {

// The town's groups, as a newcomer's friend list names them.
inline constexpr std::array<std::string_view, 3> kTownGroups = {"我的好友", "同 学", "玫瑰 花友"};

// Founds the town when the world has none yet (its people, their gardens, at the world's
// current time). A number already taken by a player is left out of the town.
bool EnsureTown(World& world);
// Once per player: founds the town when needed and befriends the player with each of its
// people. False when the player has no account.
bool WelcomeToTown(World& world, std::int64_t uin);
bool IsWelcomedToTown(World& world, std::int64_t uin);
// The town's people in the order they are listed.
std::vector<std::int64_t> TownPeople(World& world);

// Gives the player the showcase: a garden of twelve plots (two of water) holding ripe crops,
// a stolen-from crop, withered and harvested plots, empty plots, growing plants with needs
// and a crop that ripens within minutes; gold, experience and a few water-plant seeds to
// work with; and the town as friends.
bool SetUpShowcase(World& world, std::int64_t uin);

}  // namespace floravin::server
