#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

// Where the user left a window and how wide they made its list columns, kept in the settings
// file in a section of its own:
//
//   [窗口布局]
//   主窗口=50,50,1024,700
//   主窗口_最大化=假
//   商店_植物商店=40,80,40,40,40,40,48,48,40
//
// The window's key holds left, top, width and height of its client area; each list's key
// (the list's control name) its column widths from left to right. Values that cannot be read
// are taken as absent.
namespace floravin {

inline constexpr std::string_view kWindowLayoutSection = "窗口布局";

struct SavedWindowGeometry {
  int left = 0, top = 0, width = 0, height = 0;
  bool maximised = false;
  friend bool operator==(const SavedWindowGeometry&, const SavedWindowGeometry&) = default;
};

std::optional<SavedWindowGeometry> ReadWindowGeometry(const SettingsFile& file,
                                                      std::string_view window);
void WriteWindowGeometry(SettingsFile& file, std::string_view window,
                         const SavedWindowGeometry& geometry);

// Empty when the list has no entry or the entry is not a row of positive numbers.
std::vector<int> ReadColumnWidths(const SettingsFile& file, std::string_view list);
void WriteColumnWidths(SettingsFile& file, std::string_view list, const std::vector<int>& widths);

}  // namespace floravin
