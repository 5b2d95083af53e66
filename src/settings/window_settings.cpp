#include "settings/window_settings.h"

#include <array>
#include <optional>

#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kTicked = "真";
constexpr std::string_view kClear = "假";

using Kind = StoredControlKind;
constexpr std::array<StoredControl, 31> kStoredControls{{
    {"自身_自动摘取", Kind::kCheckBox},         {"自身_扫描判断", Kind::kCheckBox},
    {"自身_自动阳光", Kind::kCheckBox},         {"自身_自动杀虫", Kind::kCheckBox},
    {"自身_自动买种", Kind::kCheckBox},         {"自身_自动开地", Kind::kCheckBox},
    {"自身_自动锄草", Kind::kCheckBox},         {"自身_自动出售", Kind::kCheckBox},
    {"好友_自动摘取", Kind::kCheckBox},         {"好友_自动阳光", Kind::kCheckBox},
    {"好友_自动杀虫", Kind::kCheckBox},         {"好友_自动经验", Kind::kCheckBox},
    {"好友_自动锄草", Kind::kCheckBox},         {"辅助_自动摇花", Kind::kCheckBox},
    {"辅助_自动挖宝", Kind::kCheckBox},         {"辅助_自动送花", Kind::kCheckBox},
    {"辅助_自动浇水", Kind::kCheckBox},         {"辅助_自动嫁接", Kind::kCheckBox},
    {"辅助_领取礼包", Kind::kCheckBox},         {"自身_自动播种", Kind::kCheckBox},
    {"时间_好友间隔", Kind::kEditBox},          {"时间_个人间隔", Kind::kEditBox},
    {"时间_列表间隔", Kind::kEditBox},          {"辅助_送花目标", Kind::kEditBox},
    {"辅助_浇水目标", Kind::kEditBox},          {"自身_播种设置", Kind::kPlantChoice},
    {"自身_种水设置", Kind::kWaterPlantChoice},
    // The automatic seed choice (off unless ticked) and its goal.
    {"自身_自动选种", Kind::kCheckBox},         {"自身_选种目标", Kind::kIndexChoice},
    // How many friends' gardens a sweep has on their way at once.
    {"好友_预读数量", Kind::kEditBox},
    // The own garden's plots harvested at their ripening second.
    {"自身_成熟守护", Kind::kCheckBox},
}};

// The text a control stores, or nothing when it has no value to store.
std::optional<std::string> CurrentValue(const StoredControl& control, const WindowState& window) {
  switch (control.kind) {
    case Kind::kCheckBox:
      return std::string(window.Checked(control.name) ? kTicked : kClear);
    case Kind::kEditBox:
      return window.Text(control.name);
    case Kind::kPlantChoice: {
      const auto state = window.Get(control.name);
      if (state.index < 0 || state.index >= static_cast<int>(state.items.size()))
        return std::nullopt;
      return std::to_string(state.items[static_cast<std::size_t>(state.index)].value);
    }
    case Kind::kWaterPlantChoice:
    case Kind::kIndexChoice:
      return std::to_string(window.Index(control.name));
  }
  return std::nullopt;
}

void Restore(const StoredControl& control, const IniDocument& doc, WindowState& window) {
  const auto stored = doc.Find(kSettingsSection, control.name);
  if (!stored) return;
  switch (control.kind) {
    case Kind::kCheckBox:
      window.SetChecked(control.name, *stored == kTicked);
      break;
    case Kind::kEditBox:
      window.SetText(control.name, *stored);
      break;
    case Kind::kPlantChoice: {
      const auto items = window.ComboItems(control.name);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::to_string(items[i].value) == *stored) {
          window.SetIndex(control.name, static_cast<int>(i));
          break;
        }
      }
      break;
    }
    case Kind::kWaterPlantChoice:
    case Kind::kIndexChoice: {
      const auto count = static_cast<std::int64_t>(window.ComboItems(control.name).size());
      const std::int64_t index = TextToInt(*stored);
      window.SetIndex(control.name, index >= 0 && index < count ? static_cast<int>(index) : 0);
      break;
    }
  }
}

}  // namespace

std::span<const StoredControl> StoredControls() { return kStoredControls; }

const StoredControl* FindStoredControl(std::string_view name) {
  for (const auto& control : kStoredControls)
    if (control.name == name) return &control;
  return nullptr;
}

bool LoadSettings(WindowState& window, const SettingsFile& file) {
  const auto doc = file.TryLoad();
  if (!doc) return false;
  for (const auto& control : kStoredControls) Restore(control, *doc, window);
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
