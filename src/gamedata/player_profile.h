#pragma once

#include <cstdint>
#include <string_view>

#include "base/run_context.h"
#include "gamedata/profile_records.h"
#include "gamedata/profile_view.h"
#include "window/window_state.h"

// The signed-in player's profile: number, nickname, gold, experience and charm with their
// levels, next-level figures and percentages, the warehouse of harvested goods and the seed
// package, all read from one game call into the session's records (gamedata/profile_records.h)
// and shown in the main window (gamedata/profile_view.h).
namespace floravin {

// The exit code of the program when the game server says the login has lapsed (the
// program's code for ending on an error).
inline constexpr int kLoginLapsedExitCode = 1;

// Loads the profile into session.records (profile, warehouse, seed package) and shows it;
// sends the basic roses of the warehouse while 辅助_自动送花 is ticked. Both lists are emptied
// first (their records keep the last goods until the answer is in). When the server is busy
// it logs that and stops with both lists and their records empty. When the login has lapsed
// it reports that to session.loginLapse, which deals with it; a session without one traces
// the answer, tells the user, removes the tray icon and ends the program.
// Blocks on the network: run it on a worker thread.
void LoadProfile(RunContext& session);

// What an answer said of the figures (gamedata/profile_records.h) goes into the profile
// record and its labels at once: gold, experience, charm, levels, next-level figures and
// percentages. Nothing is requested.
void ChangeProfileFigures(RunContext& session, const FigureChange& change);

// True for the plants 21 to 36 (the free rose and the fifteen roses).
bool IsBasicRose(std::int64_t plantNumber);
// The same for a text: its integer value; a text without a number counts as 0.
bool IsBasicRose(std::string_view plantNumber);

}  // namespace floravin
