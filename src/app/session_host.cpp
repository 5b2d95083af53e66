#include "app/session_host.h"

#include "gamedata/warehouse_shop_handlers.h"
#include "settings/window_settings.h"
#include "ui/control_layout.h"
#include "ui/main_window_layout.h"

namespace floravin {

SessionHost::SessionHost(const Clock& clock, UserDialogs& dialogs, ProgramControl& program,
                         TaskRunner& tasks, SettingsFile& settings, ServiceAddresses addresses)
    : log_(clock),
      session_{clock, log_, window_, dialogs, program, tasks, settings, std::move(addresses)} {
  FillInitialState(MainWindowLayout(), window_);
  RegisterSettingHandlers(router_);
  RegisterWarehouseAndShopHandlers(router_);
}

void RegisterSettingHandlers(InputRouter& router) {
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
        [name = control.name](Session& session, const ControlInput&) {
          SaveSetting(name, session.window, session.settings);
        },
        InputRouter::Runs::AtOnce);
  }
}

}  // namespace floravin
