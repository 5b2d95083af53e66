#include "handlers/run_host.h"

#include "handlers/crop_strategy_handlers.h"
#include "handlers/warehouse_shop_handlers.h"
#include "handlers/friend_selection.h"
#include "handlers/friend_skipping.h"
#include "settings/window_settings.h"
#include "window/control_layout.h"
#include "window/main_window_layout.h"

namespace floravin {

RunHost::RunHost(const Clock& clock, UserDialogs& dialogs, ProgramControl& program,
                         TaskLanes& lanes, SettingsFile& settings, ServiceAddresses addresses,
                         SessionAutomation automation)
    : log_(clock),
      session_{clock,   log_,  window_,  records_,          dialogs,
               program, lanes, settings, std::move(addresses), automation.events, &loginLapse_},
      noPower_("本程序没有关机、重启和注销的途径"),
      timers_(clock,
              [this](const std::string&, const std::string& what) {
                log_.LogActivity("任务出错: " + what);
              }),
      workCycle_(session_, timers_, automation.steps,
                 automation.random ? *automation.random : systemRandom_),
      clockTicker_(session_, startTick_, automation.steps.countDownGardens,
                   automation.power ? *automation.power : noPower_),
      lapseHandling_(session_, workCycle_, automation.relogin) {
  lapseHandling_.Install(loginLapse_);
  FillInitialState(MainWindowLayout(), window_);
  RegisterSettingHandlers(router_);
  RegisterWarehouseAndShopHandlers(router_);
  RegisterFriendSelectionHandlers(router_);
  RegisterFriendSkipHandlers(router_);
  RegisterCropStrategyHandlers(router_);
  workCycle_.RegisterButtons(router_);
  workCycle_.InstallTimers();
  clockTicker_.InstallTimer(timers_);
  // A file that cannot be written is told once a run, not at every keystroke.
  unsavedListener_ = settings.OnWriteFailure([this] {
    if (toldUnsaved_.exchange(true)) return;
    log_.LogActivity("保存设置失败: 配置文件 " + session_.settings.Path().string() +
                     " 无法写入, 更改的设置只在本次运行中有效!");
  });
}

RunHost::~RunHost() {
  // No tick may reach the work cycle or the clock once they start to go.
  timers_.Stop();
  session_.settings.RemoveWriteFailureListener(unsavedListener_);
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
      case StoredControlKind::kIndexChoice:
        event = ControlEvent::ItemChosen;
        break;
    }
    // At once on the reporting thread, so the values reach the writer in the order they
    // were typed; the writer does the disk work. A write that fails is told through the
    // settings file's failure listener (RunHost).
    router.On(
        control.name, event,
        [name = control.name](RunContext& session, const ControlInput&) {
          SaveSetting(name, session.window, session.settings);
        },
        InputRouter::Runs::AtOnce);
  }
}

}  // namespace floravin
