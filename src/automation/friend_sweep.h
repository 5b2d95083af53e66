#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"

// The friend sweep: every friend's garden fetched in the order of the friend list, with its
// plot and care rules, its growing plots noted in the ripening tracker; then the side
// features, the tracker sorted by remaining time, and a summary line.
namespace floravin {

// The line for a friend the user told the sweep to leave alone:
// "跳过好友 " + display name + " (" + number + ")".
std::string SkippedFriendMessage(const FriendEntry& entry);

// The summary line: "扫描好友完毕,共扫描: " + rows + " 个好友!".
std::string SweepSummaryMessage(std::int64_t rows);

// One whole sweep, on Lane::Sweep:
//  1. the tracker emptied; 选择夹1 disabled and the busy panel 显示_数据获取 shown;
//  2. for each item i (1 to N) of the friend tree 好友_好友列表 as the friend list record
//     holds it (groups first, then the friends): 显示_整体进度 at i of N; a group item, a
//     friend without a group item, the user's own number, a skipped friend (records.
//     skippedFriends, read afresh for each item; logged as SkippedFriendMessage) and (while
//     自身_扫描判断 is ticked, read afresh for each item) a friend with 0 gold are passed
//     over; any other friend's garden is fetched with tracking on (FetchGarden), and after
//     it, once the run is no longer working (StopRequested(session)), the walk ends there;
//  3. RunSideFeatures; the tracker sorted by its remaining seconds, as numbers, smallest
//     first; SweepSummaryMessage(V), V the items gone through (N, or the i of the friend
//     after whose fetch the stop was seen; passed-over items count, skipped friends do not:
//     the user took them out of the sweep);
//  4. the busy panel hidden, 选择夹1 enabled (also when a step throws).
// When the program begins to end, the sweep ends after the request under way, without its
// closing steps but with step 4. When the login has lapsed (session.LoginLapsed()) it ends
// the same way after the friend under way; a sweep that starts while it is lapsed does
// nothing at all (the tracker keeps its rows).
//
// Read-ahead (好友_预读数量, K from 1 to 8, read at the start; automation/garden_read_ahead.h):
// with K above 1, the garden requests of the friends to come go out K at a time, each on an
// exchange of its own, while the sweep deals with one friend after the other as above, on
// its own thread and in tree order. A friend is asked for ahead only when it would not be
// passed over or skipped as things stand then; at its turn it is looked at afresh (a garden
// read ahead for a friend passed over by then is dropped unread, a friend not asked for
// ahead is fetched then), and the rules and options apply at that moment. When the sweep
// ends for any reason, gardens not yet asked for are never asked for and answers read ahead
// are dropped unread: no log line, tracker row or action comes of them. K = 1 fetches each
// garden at its turn.
void FriendSweep(RunContext& session);

}  // namespace floravin
