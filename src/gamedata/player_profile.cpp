#include "gamedata/player_profile.h"

#include <cstdint>
#include <limits>
#include <string>

#include "gamedata/level_thresholds.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/rose_sending.h"
#include "log/activity_log.h"
#include "log/diagnostic_trace.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kFruitPrefix = "vegetablefruit";
constexpr std::string_view kSeedPrefix = "vegetableseed";

// Count × unit price as whole numbers; a product past the int64 range is held at its end.
std::string TotalPrice(std::string_view unitPrice, std::string_view count) {
  std::int64_t total = 0;
  if (__builtin_mul_overflow(TextToInt(unitPrice), TextToInt(count), &total)) {
    const bool negative = (TextToInt(unitPrice) < 0) != (TextToInt(count) < 0);
    total = negative ? std::numeric_limits<std::int64_t>::min()
                     : std::numeric_limits<std::int64_t>::max();
  }
  return std::to_string(total);
}

// Writes a member's text to a label; a member the answer lacks leaves the label as it is.
void ShowMember(Session& session, const GameAnswer& answer, std::string_view member,
                std::string_view label, bool removeQuotes = false) {
  const ResponseDocument& document = answer.Document();
  for (const auto& m : document.Members()) {
    if (m.name != member) continue;
    session.window.SetText(label, removeQuotes ? RemoveAll(m.text, "\"") : m.text);
    return;
  }
}

void ShowNextLevel(Session& session, std::string_view pointsLabel, std::string_view nextLabel,
                   std::string_view percentLabel, const std::vector<std::int64_t>& thresholds) {
  WindowState& window = session.window;
  const std::int64_t points = TextToInt(window.Text(pointsLabel));
  if (const auto next = NextLevelFigure(points, thresholds)) {
    window.SetText(nextLabel, std::to_string(*next));
  }
  window.SetText(percentLabel, LevelPercentText(points, TextToInt(window.Text(nextLabel))));
}

// Fills the two lists from the answer's members, in the answer's order.
void FillGoods(Session& session, const GameAnswer& answer) {
  for (std::string name : ResponseFieldNames(answer.Document())) {
    if (Contains(name, kFruitPrefix)) {
      const std::string count = answer.Field(name);
      name = RemoveAll(name, kFruitPrefix);
      const std::string sellPrice = LookupPlant(name, PlantField::kSellPrice);
      session.window.AppendRow(
          kWarehouseList, {name, LookupPlant(name), count, LookupPlant(name, PlantField::kBuyPrice),
                           sellPrice, TotalPrice(sellPrice, count)});
      if (session.window.Checked(kSendRosesBox) && IsBasicRose(name)) {
        SendRoses(session, name, count, session.window.Text(kRoseTargetEdit));
      }
    }
    if (Contains(name, kSeedPrefix)) {
      const std::string count = answer.Field(name);
      name = RemoveAll(name, kSeedPrefix);
      session.window.AppendRow(
          kSeedPackageList, {LookupPlant(name, PlantField::kOtherId, PlantMatch::kBySeedId),
                             LookupPlant(name, PlantField::kName, PlantMatch::kBySeedId), count});
    }
  }
}

}  // namespace

bool IsBasicRose(std::string_view plantNumber) {
  const std::int64_t n = TextToInt(plantNumber);
  return n > 20 && n < 37;
}

void LoadProfile(Session& session) {
  WindowState& window = session.window;
  window.ClearRows(kWarehouseList);
  window.ClearRows(kSeedPackageList);

  const GameAnswer answer =
      GameCall(session.addresses, "rosary0909_get_init_first_self", "benew0908=1&selforfriend=0");
  const std::string& text = answer.Text();
  if (Contains(text, "系统内部繁忙")) {
    session.log.LogActivity("正在初始化: 个人信息,失败: 系统内部繁忙!");
    return;
  }
  if (Contains(text, "您还没有登录")) {
    Trace("profile answer: the login has lapsed", text);
    session.dialogs.Message("警告: 登陆失败,请您从新登陆!");
    session.program.RemoveTrayIcon();
    session.program.EndProgram(kLoginLapsedExitCode);
    return;
  }
  // A dead server or an answer that is no answer at all would otherwise blank every label.
  if (text.empty()) {
    session.log.LogActivity("正在初始化: 个人信息,失败: 服务器没有应答!");
    return;
  }
  if (answer.Document().Empty()) {
    Trace("profile answer: unreadable", text);
    session.log.LogActivity("正在初始化: 个人信息,失败: 服务器的应答无法读取!");
    return;
  }

  FillGoods(session, answer);
  session.log.LogActivity("正在初始化: 个人信息");

  ShowMember(session, answer, "uin", kPlayerNumberLabel);
  ShowMember(session, answer, "usernic", kNicknameLabel, /*removeQuotes=*/true);
  ShowMember(session, answer, "is_gamevip", kBlueDiamondLabel);
  ShowMember(session, answer, "paylevelname", kTitleLabel);
  ShowMember(session, answer, "charmlevel", kCharmLevelLabel);
  ShowMember(session, answer, "charmtotal", kCharmLabel);
  ShowMember(session, answer, "expericelevel", kExperienceLevelLabel);
  ShowMember(session, answer, "experice", kExperienceLabel);
  ShowMember(session, answer, "rosemoney", kGoldLabel);

  ShowNextLevel(session, kExperienceLabel, kNextExperienceLabel, kExperiencePercentLabel,
                ExperienceThresholds());
  ShowNextLevel(session, kCharmLabel, kNextCharmLabel, kCharmPercentLabel, CharmThresholds());
}

}  // namespace floravin
