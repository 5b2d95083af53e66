#pragma once

#include "base/run_context.h"
#include "window/window_state.h"

// The garden lists' countdown, the first step of the clock's tick.
namespace floravin {

// Takes one second off the remaining time of every growing plot whose time is above 0, in
// the own garden and in the friend's garden shown last, each record in one step with its
// list (基础_我的农场, 好友_好友农场: column 当前状态 "N 秒"; the selected row stays). Ripe,
// stolen-out and empty plots, times of 0 or less and unknown times are left as they are, and
// a list with nothing to count down is not rewritten. In memory only: quick, never waits.
void CountDownGardens(RunContext& session);

}  // namespace floravin
