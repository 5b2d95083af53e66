/*
 * Looks up catalogue entries by window and name, lists the stored options, and checks the table's
 * order at compile time.
 */
#include "window/control_catalogue.h"

#include <vector>

namespace floravin {
namespace {

constexpr bool IdsMatchPositions() {
  for (std::size_t i = 0; i < kControlCatalogue.size(); ++i)
    if (kControlCatalogue[i].id.Position() != i) return false;
  return true;
}
// ControlOf indexes by position, so a misplaced entry would answer for another control.
static_assert(IdsMatchPositions());

}  // namespace

// The window matters: 标签1 is kBusyPanelCaption in kMain but kLoginCaption1 in kLogin.
const ControlEntry* FindControl(ControlWindow window, std::string_view name) {
  for (const ControlEntry& entry : kControlCatalogue)
    if (entry.window == window && entry.name == name) return &entry;
  return nullptr;
}

std::span<const ControlEntry* const> StoredOptions() {
  static const std::vector<const ControlEntry*> options = [] {
    std::vector<const ControlEntry*> list;
    for (const ControlEntry& entry : kControlCatalogue)
      if (entry.setting == ControlSetting::kOption) list.push_back(&entry);
    return list;
  }();
  return options;
}

}  // namespace floravin
