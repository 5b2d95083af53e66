#include "gamedata/player_profile.h"

#include <string>

#include "gamedata/crop_strategy_view.h"
#include "gamedata/profile_records.h"
#include "gamedata/rose_sending.h"
#include "log/activity_log.h"
#include "log/diagnostic_trace.h"
#include "net/game_call.h"
#include "net/login_lapse_report.h"
#include "text/text_ops.h"
#include "window/options.h"

namespace floravin {
namespace {

// Hands the profile's figures to the run statistics.
void RecordFigures(RunContext& session, const PlayerProfile& figures) {
  if (!session.events) return;
  session.events->Figures(figures.gold.value_or(0), figures.experience.value_or(0),
                          figures.charm.value_or(0));
}

void SetWarehouse(RunContext& session, std::vector<WarehouseGoods> goods) {
  session.records.warehouse.Set(std::move(goods), [&session](const auto& warehouse) {
    ShowWarehouse(session.window, warehouse);
  });
}

void SetSeedPackage(RunContext& session, std::vector<PackageSeeds> seeds) {
  session.records.seedPackage.Set(std::move(seeds), [&session](const auto& package) {
    ShowSeedPackage(session.window, package);
  });
}

}  // namespace

bool IsBasicRose(std::int64_t plantNumber) { return plantNumber > 20 && plantNumber < 37; }

bool IsBasicRose(std::string_view plantNumber) { return IsBasicRose(TextToInt(plantNumber)); }

void LoadProfile(RunContext& session) {
  WindowState& window = session.window;
  // The lists show nothing while the answer is awaited. The records keep the last goods until
  // the answer replaces them, so whoever reads them meanwhile gets a whole warehouse.
  window.ClearRows(kWarehouseList);
  window.ClearRows(kSeedPackageList);
  // Without an answer the lists stay empty, and so do the records behind them.
  const auto noGoods = [&session] {
    SetWarehouse(session, {});
    SetSeedPackage(session, {});
  };

  const GameAnswer answer =
      GameCall(session.addresses, "rosary0909_get_init_first_self", "benew0908=1&selforfriend=0");
  const std::string& text = answer.Text();
  if (Contains(text, "系统内部繁忙")) {
    noGoods();
    session.log.LogActivity("正在初始化: 个人信息,失败: 系统内部繁忙!");
    return;
  }
  if (Contains(text, kNotSignedInText)) {
    noGoods();
    // Whoever deals with a lapse during the run (the box, a new login) takes it from here.
    if (ReportLoginLapse(session, "profile", text)) return;
    Trace("profile answer: the login has lapsed", text);
    session.dialogs.Message("警告: 登陆失败,请您从新登陆!");
    session.program.RemoveTrayIcon();
    session.program.EndProgram(kLoginLapsedExitCode);
    return;
  }
  // A dead server or an answer that is no answer at all would otherwise blank every label.
  if (text.empty()) {
    noGoods();
    session.log.LogActivity("正在初始化: 个人信息,失败: 服务器没有应答!");
    return;
  }
  if (answer.Document().Empty()) {
    noGoods();
    Trace("profile answer: unreadable", text);
    session.log.LogActivity("正在初始化: 个人信息,失败: 服务器的应答无法读取!");
    return;
  }

  ProfileAnswer read = ReadProfileAnswer(answer.Document());
  const std::vector<WarehouseGoods> warehouse = read.warehouse;
  SetWarehouse(session, std::move(read.warehouse));
  SetSeedPackage(session, std::move(read.seedPackage));
  // After the rows are listed, in their order; the box and the target are read for each.
  for (const WarehouseGoods& goods : warehouse) {
    if (window.Checked(kSendRosesBox) && IsBasicRose(goods.plantId)) {
      SendRoses(session, std::to_string(goods.plantId), std::to_string(goods.count),
                AccountNumberIn(window, kRoseTargetEdit));
    }
  }
  session.log.LogActivity("正在初始化: 个人信息");

  session.records.profile.Change(
      [&read](PlayerProfile& profile) { MergeProfile(profile, read.figures); },
      [&window](const PlayerProfile& profile) { ShowProfile(window, profile); });
  RecordFigures(session, session.records.profile.Get());
  // The crop figures depend on the level and gold just read.
  ShowCropStrategy(window, session.records);
}

void ChangeProfileFigures(RunContext& session, const FigureChange& change) {
  WindowState& window = session.window;
  session.records.profile.Change(
      [&change](PlayerProfile& profile) { ApplyFigureChange(profile, change); },
      [&window](const PlayerProfile& profile) { ShowProfile(window, profile); });
  // The run statistics follow the figures as the labels do, not only at profile loads (a
  // run shorter than the profile interval would otherwise record none of its gains).
  if (const PlayerProfile figures = session.records.profile.Get(); figures.gold) {
    RecordFigures(session, figures);
  }
}

}  // namespace floravin
