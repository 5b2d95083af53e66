#include "handlers/friend_selection.h"

#include <optional>
#include <string>

#include "window/busy_hold.h"
#include "window/main_window_controls.h"
#include "gamedata/friend_list_view.h"
#include "garden/garden_fetch.h"

namespace floravin {

void OpenSelectedFriend(RunContext& session, std::string_view tree) {
  WindowState& window = session.window;
  // The index is read with the friends held: a reload shows its new tree (and resets the
  // selection) in the same step, so index and list always belong together.
  const std::optional<FriendEntry> chosen =
      session.records.friends.Read([&window, tree](const FriendList& list) {
        return FriendAtTreeIndex(list, window.Index(tree));
      });
  if (!chosen) return;
  const GardenOwner owner = GardenOwnerOf(session, chosen->number, FriendDisplayName(*chosen));
  if (owner.own) return;

  // A sweep under way keeps its busy strip when this fetch ends first.
  const BusyHold busy(window, BusyHold::kWindowLocked);
  FetchGarden(session, owner);
  if (tree == kBasicFriendTree) window.SetIndex(kMainTabs, kFriendPage);
}

void RegisterFriendSelectionHandlers(InputRouter& router) {
  for (const std::string_view tree : {kFriendTree, kBasicFriendTree}) {
    router.On(tree, ControlEvent::ItemChosen,
              [tree](RunContext& session, const ControlInput&) { OpenSelectedFriend(session, tree); });
  }
}

}  // namespace floravin
