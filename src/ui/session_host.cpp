#include "ui/session_host.h"

#include <memory>

#include "ui/warehouse_shop_handlers.h"
#include "settings/window_settings.h"
#include "base/control_layout.h"
#include "ui/main_window_layout.h"

namespace floravin {

SessionHost::SessionHost(const Clock& clock, UserDialogs& dialogs, ProgramControl& program,
                         TaskLanes& lanes, SettingsFile& settings, ServiceAddresses addresses)
    : log_(clock),
      session_{clock,   log_,  window_,  records_,          dialogs,
               program, lanes, settings, std::move(addresses)} {
  FillInitialState(MainWindowLayout(), window_);
  RegisterSettingHandlers(router_);
  RegisterWarehouseAndShopHandlers(router_);
}

void RegisterSettingHandlers(InputRouter& router) {
  // A file that cannot be written is told once a run, not at every keystroke.
  auto toldUnsaved = std::make_shared<std::atomic<bool>>(false);
  for (const StoredControl& control : StoredControls()) {
    ControlEvent event = ControlEvent::Clicked;
    switch (control.kind) {
      case StoredControlKind::kCheckBox:
        event = ControlEvent::Clicked;
        break;
      case StoredControlKind::kEditBox:
        event = ControlEvent::TextChanged;
        break;
      case StoredControlKind::kPlantChoice:
      case StoredControlKind::kWaterPlantChoice:
        event = ControlEvent::ItemChosen;
        break;
    }
    // At once on the reporting thread: a write is one small atomic file replacement, and
    // keystrokes must reach the file in the order they were typed.
    router.On(
        control.name, event,
        [name = control.name, toldUnsaved](Session& session, const ControlInput&) {
          if (SaveSetting(name, session.window, session.settings)) return;
          if (toldUnsaved->exchange(true)) return;
          session.log.LogActivity("保存设置失败: 配置文件 " + session.settings.Path().string() +
                                  " 无法写入, 更改的设置只在本次运行中有效!");
        },
        InputRouter::Runs::AtOnce);
  }
}

}  // namespace floravin
