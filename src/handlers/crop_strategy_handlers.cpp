/*
 * Ties the crop strategy page's controls to its table and CSV export. The sort, refresh, interval
 * and guard controls share one handler that works the table out again from the window and the
 * records. ExportCropStrategy builds its text from the same two, not from the table as last shown.
 */
#include "handlers/crop_strategy_handlers.h"

#include "window/main_window_controls.h"
#include "gamedata/crop_strategy_view.h"
#include "log/activity_log.h"
#include "settings/atomic_file.h"
#include "settings/settings_file.h"

namespace floravin {

std::filesystem::path CropCsvPath(const RunContext& session) {
  return session.settings.Path().parent_path() / std::string(kCropCsvFileName);
}

bool ExportCropStrategy(RunContext& session) {
  const std::filesystem::path path = CropCsvPath(session);
  const std::string csv = "\xEF\xBB\xBF" + CropStrategyCsv(session.window, session.records);
  // A failed write shows only in the log and the return value, and the export button's handler
  // ignores the latter.
  if (!WriteFileAtomically(path, csv)) {
    session.log.LogActivity("种植策略导出失败: " + path.string());
    return false;
  }
  session.log.LogActivity("种植策略已导出: " + path.string());
  return true;
}

void RegisterCropStrategyHandlers(InputRouter& router) {
  const auto show = [](RunContext& session, const ControlInput&) {
    ShowCropStrategy(session.window, session.records);
  };
  router.On(kCropSortChoice, ControlEvent::ItemChosen, show, InputRouter::Runs::AtOnce);
  router.On(kCropRefreshButton, ControlEvent::Clicked, show, InputRouter::Runs::AtOnce);
  router.On(kOwnVisitIntervalEdit, ControlEvent::TextChanged, show, InputRouter::Runs::AtOnce);
  router.On(kOwnGuardBox, ControlEvent::Clicked, show, InputRouter::Runs::AtOnce);
  router.On(
      kMainTabs, ControlEvent::ItemChosen,
      [](RunContext& session, const ControlInput&) {
        // The tabs report the choice of other pages too; the table is worked out only when its own
        // page is the one chosen.
        if (session.window.Index(kMainTabs) == kCropStrategyPage)
          ShowCropStrategy(session.window, session.records);
      },
      InputRouter::Runs::AtOnce);
  router.On(kCropExportButton, ControlEvent::Clicked,
            [](RunContext& session, const ControlInput&) { ExportCropStrategy(session); });
}

}  // namespace floravin
