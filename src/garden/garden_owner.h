#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"

// Whose garden a fetch, a rule or an action works on.
namespace floravin {

struct GardenOwner {
  std::int64_t number = 0;  // the account number; in requests and log lines
  std::string name;         // the display name; in log lines and tracker rows only
  bool own = false;         // the user's own garden
  friend bool operator==(const GardenOwner&, const GardenOwner&) = default;
};

// The garden of number: the user's own exactly when number is the user's own number
// (records.profile).
GardenOwner GardenOwnerOf(const RunContext& session, std::int64_t number, std::string_view name);

// The user's own garden, with the own number and nickname as the profile knows them (0 and
// an empty name before a profile load has told them).
GardenOwner OwnGardenOwner(const RunContext& session);

}  // namespace floravin
