#include "settings/window_settings.h"

#include <optional>
#include <vector>

#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kTicked = "真";
constexpr std::string_view kClear = "假";

using Kind = StoredControlKind;

const std::vector<StoredControl>& Stored() {
  static const std::vector<StoredControl> controls = [] {
    std::vector<StoredControl> list;
    for (const ControlEntry* option : StoredOptions())
      list.push_back({option->id, option->settingsKey, option->stored});
    return list;
  }();
  return controls;
}

// The text a control stores, or nothing when it has no value to store.
std::optional<std::string> CurrentValue(const StoredControl& control, const WindowState& window) {
  switch (control.kind) {
    case Kind::kCheckBox:
      return std::string(window.Checked(control.id) ? kTicked : kClear);
    case Kind::kEditBox:
      return window.Text(control.id);
    case Kind::kPlantChoice: {
      const auto state = window.Get(control.id);
      if (state.index < 0 || state.index >= static_cast<int>(state.items.size()))
        return std::nullopt;
      return std::to_string(state.items[static_cast<std::size_t>(state.index)].value);
    }
    case Kind::kWaterPlantChoice:
    case Kind::kIndexChoice:
      return std::to_string(window.Index(control.id));
  }
  return std::nullopt;
}

void Restore(const StoredControl& control, const IniDocument& doc, WindowState& window) {
  const auto stored = doc.Find(kSettingsSection, control.name);
  if (!stored) return;
  switch (control.kind) {
    case Kind::kCheckBox:
      window.SetChecked(control.id, *stored == kTicked);
      break;
    case Kind::kEditBox:
      window.SetText(control.id, *stored);
      break;
    case Kind::kPlantChoice: {
      const auto items = window.ComboItems(control.id);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::to_string(items[i].value) == *stored) {
          window.SetIndex(control.id, static_cast<int>(i));
          break;
        }
      }
      break;
    }
    case Kind::kWaterPlantChoice:
    case Kind::kIndexChoice: {
      const auto count = static_cast<std::int64_t>(window.ComboItems(control.id).size());
      const std::int64_t index = TextToInt(*stored);
      window.SetIndex(control.id, index >= 0 && index < count ? static_cast<int>(index) : 0);
      break;
    }
  }
}

}  // namespace

std::span<const StoredControl> StoredControls() { return Stored(); }

const StoredControl* FindStoredControl(std::string_view name) {
  for (const auto& control : Stored())
    if (control.name == name) return &control;
  return nullptr;
}

bool LoadSettings(WindowState& window, const SettingsFile& file) {
  const auto doc = file.TryLoad();
  if (!doc) return false;
  for (const auto& control : Stored()) Restore(control, *doc, window);
  return true;
}

bool SaveSetting(std::string_view name, const WindowState& window, SettingsFile& file) {
  const StoredControl* control = FindStoredControl(name);
  if (control == nullptr) return false;
  const auto value = CurrentValue(*control, window);
  return value && file.Write(kSettingsSection, control->name, *value);
}

std::string ReadSetting(const SettingsFile& file, std::string_view key, std::string_view fallback) {
  return file.Read(kSettingsSection, key, fallback);
}

bool WriteSetting(SettingsFile& file, std::string_view key, std::string_view value) {
  return file.Write(kSettingsSection, key, value);
}

}  // namespace floravin
