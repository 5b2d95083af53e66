#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/settings_file.h"
#include "window/control_catalogue.h"
#include "window/window_state.h"

// The options of the main window's settings page, stored in the settings file one key per
// control under the control's name, in the section 软件设置. Which controls they are, and how
// each is stored, is the catalogue's (window/control_catalogue.h).
namespace floravin {

inline constexpr std::string_view kSettingsSection = "软件设置";
// The login window's remembered account number and password (same section).
inline constexpr std::string_view kLoginNumberKey = ControlOf(kLoginNumber).settingsKey;
inline constexpr std::string_view kLoginPasswordKey = ControlOf(kLoginPassword).settingsKey;

// An option of the settings page (window/control_catalogue.h, setting kOption).
struct StoredControl {
  ControlId id;
  std::string_view name;  // its key in the section, the same as the control's name
  StoredControlKind kind;
};

// The 31 stored controls, in the order LoadSettings reads them.
std::span<const StoredControl> StoredControls();
// The stored control of that name, or null (the timed-operation controls are not stored).
const StoredControl* FindStoredControl(std::string_view name);

// Puts the stored values into the controls; a missing key leaves its control as it is.
// Reads the file once and writes nothing.
//  - check boxes: ticked exactly when the value is "真";
//  - edit boxes: the value as text;
//  - 自身_播种设置: the first item whose value in decimal equals the stored text; none
//    matching leaves the selection as it was;
//  - 自身_种水设置: the item at the stored index (its whole-number value); an index outside
//    the list selects the first item, 不种水生, so that no water plant is sown by surprise;
//  - 自身_选种目标: the same, the first item (gold) for an index outside the list.
// False when the file is there but cannot be read: the controls then keep their states.
bool LoadSettings(WindowState& window, const SettingsFile& file);

// Writes the named control's current value under its own key, nothing else (through the
// file's writer: it returns without waiting for the disk). False when the control is not a
// stored one, has nothing selected (a combo box), or the value cannot be stored.
bool SaveSetting(std::string_view control, const WindowState& window, SettingsFile& file);

// Plain access to one key of the section 软件设置 (the login keys, for instance).
std::string ReadSetting(const SettingsFile& file, std::string_view key,
                        std::string_view fallback = {});
bool WriteSetting(SettingsFile& file, std::string_view key, std::string_view value);

}  // namespace floravin
