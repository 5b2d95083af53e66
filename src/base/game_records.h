#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the program knows of the game, as typed records: numbers as whole numbers (counts,
// prices and gold as int64, account numbers as int64), names as text. Each subsystem parses
// the game's answers into these records, and the window's lists and labels are views written
// from them (the window is never read back for game data).
//
// Adding a kind of record (the pattern the next ones follow):
//   - its type here, with the numbers typed;
//   - a SharedRecord of it in GameRecords;
//   - the parsing of the answer in the subsystem that makes the request;
//   - the view (the texts and column order the window shows) in that subsystem or in handlers/,
//     passed as the show function of the record's Set or Change.
namespace floravin {

// How far the points are towards the next level, in whole percent.
struct LevelPercent {
  bool topLevel = false;   // no next-level figure is known: the points are past the last one
  std::int64_t value = 0;  // when not topLevel
  friend bool operator==(const LevelPercent&, const LevelPercent&) = default;
};

// The signed-in player's figures as the profile loads of this run told them. A figure that
// no answer has held yet is absent (its label keeps the text it was built with); a figure an
// answer lacked keeps the value an earlier answer gave.
struct PlayerProfile {
  std::optional<std::int64_t> number;           // uin: the user's own account number
  std::optional<std::string> nickname;          // usernic, its double quotes removed
  std::optional<std::int64_t> blueDiamond;      // is_gamevip: the blue-diamond level
  std::optional<std::string> title;             // paylevelname, exactly as sent
  std::optional<std::int64_t> charmLevel;       // charmlevel
  std::optional<std::int64_t> charm;            // charmtotal
  std::optional<std::int64_t> experienceLevel;  // expericelevel
  std::optional<std::int64_t> experience;       // experice
  std::optional<std::int64_t> gold;             // rosemoney
  // The points of the next level, from the program's threshold lists.
  std::optional<std::int64_t> nextExperience;
  std::optional<std::int64_t> nextCharm;
  // Set by every profile load that got an answer.
  std::optional<LevelPercent> experiencePercent;
  std::optional<LevelPercent> charmPercent;
  friend bool operator==(const PlayerProfile&, const PlayerProfile&) = default;
};

// One line of the warehouse of harvested goods.
struct WarehouseGoods {
  std::int64_t plantId = 0;
  std::string name;             // from the plant table; the number itself when it has none
  std::int64_t count = 0;
  std::int64_t buyPrice = 0;    // of the plant's seed
  std::int64_t sellPrice = 0;   // of one unit
  std::int64_t total = 0;       // count × sellPrice, held at the ends of the int64 range
  friend bool operator==(const WarehouseGoods&, const WarehouseGoods&) = default;
};

// One line of the seed package.
struct PackageSeeds {
  std::int64_t seedId = 0;
  std::int64_t plantId = 0;  // the plant the seed grows; the seed number when the table has none
  std::string name;
  std::int64_t count = 0;
  friend bool operator==(const PackageSeeds&, const PackageSeeds&) = default;
};

// One plant the seed shop sells, with everything the shop list shows of it.
struct ShopEntry {
  std::int64_t plantId = 0;
  std::int64_t seedId = 0;
  std::string name;
  // The level needed to buy the seed, as the plant table writes it: the list shows it so,
  // trailing blank included.
  std::string level;
  std::int64_t buyPrice = 0;  // of one seed
  std::string stageMinutes;   // the four cumulative minute marks "a,b,c,d"
  std::int64_t experience = 0;
  std::int64_t yield = 0;
  std::int64_t sellPrice = 0;
  std::int64_t charm = 0;
  friend bool operator==(const ShopEntry&, const ShopEntry&) = default;
};

// A friend group of the friend list (a top-level item of the friend trees).
struct GroupEntry {
  std::int64_t number = 0;  // the game's group number, from 0
  std::string name;         // "\x20" in the answer already turned into a blank
  // The number of friend objects in the group's section of the answer; absent while the
  // answer had no section for the group (its item then shows the bare name).
  std::optional<std::int64_t> friendCount;
  friend bool operator==(const GroupEntry&, const GroupEntry&) = default;
};

// A friend of the friend list (a child item of the friend trees).
struct FriendEntry {
  std::int64_t number = 0;  // account number, 64-bit: numbers above 2^31 are real
  std::string nickname;     // "\x20" in the answer already turned into a blank
  std::int64_t gold = 0;
  std::int64_t blueDiamond = 0;
  std::int64_t group = 0;  // the number of the group whose section listed the friend
  friend bool operator==(const FriendEntry&, const FriendEntry&) = default;
};

// The friend list as the last load that got an answer left it: groups in the answer's
// order, then the friends in the order of their sections (group 0 first) and of the
// answer within each.
struct FriendList {
  std::vector<GroupEntry> groups;
  std::vector<FriendEntry> friends;
  friend bool operator==(const FriendList&, const FriendList&) = default;
};

// The friends the user told the program to leave alone (跳过此好友), by account number: the
// sweep passes them over, the ripening tracker never holds their plots, and both friend trees
// show them dimmed. Kept in the settings file's section 跳过好友 (settings/skipped_friends.h).
struct SkippedFriends {
  std::set<std::int64_t> numbers;
  bool Has(std::int64_t number) const { return numbers.contains(number); }
  friend bool operator==(const SkippedFriends&, const SkippedFriends&) = default;
};

// Growth stage of a plot (the answer's rosestate, and the kind of an empty plot).
enum class PlotStage {
  kWithered,    // "0"
  kSeed,        // "1"
  kSprout,      // "2"
  kLeaf,        // "3"
  kBud,         // "4"
  kRipe,        // "5"
  kUnknown,     // any other rosestate
  kEmptyLand,   // an empty ordinary plot (plant type 51)
  kEmptyWater,  // an empty water plot (plant type 51)
};

// What the plot offers now.
enum class PlotStatus {
  kRipe,       // "可以摘取": a crop to take
  kStolenOut,  // "已被偷完": ripe, nothing left for thieves
  kNotSown,    // "尚未种植": an empty plot
  kGrowing,    // neither ripe nor empty: secondsLeft says how long until it ripens
};

// One plot of a garden, as its garden's answer told it.
struct PlotState {
  std::int64_t plotNo = 0;                 // 1 to the garden's plot count: the "soilno"
  std::optional<std::int64_t> plantType;   // soilsate; absent when it held no number
  std::string plantName;                   // from the plant table; the type itself when unknown
  PlotStage stage = PlotStage::kUnknown;
  std::string stageCode;                   // rosestate as read (shown for kUnknown)
  bool water = false;                      // soiltype other than 0
  bool pests = false;                      // isnofood; never set on a ripe plot
  bool shade = false;                      // isnoshine; never set on a ripe plot
  bool weeds = false;                      // isclutter; never set on a ripe plot
  // The crop, what thieves took, and what is left; ripe plots only.
  std::optional<std::int64_t> crop;
  std::optional<std::int64_t> stolen;
  std::optional<std::int64_t> left;
  PlotStatus status = PlotStatus::kGrowing;
  // Growing plots: seconds from the server's clock to the ripening moment (negative once it
  // lies in the past); absent when the plot's or the server's time could not be read.
  std::optional<std::int64_t> secondsLeft;
  std::string sownAt;                  // rosebegintime as received, quotes and blanks removed
  std::optional<std::int64_t> ripeAt;  // the ripening moment, seconds of the server's calendar
  // The plot of an empty plant type 51 ("空地" as plant name).
  bool IsEmptyPlot() const { return plantType == 51; }
  friend bool operator==(const PlotState&, const PlotState&) = default;
};

// One row of the ripening tracker (好友_成熟计算): a friend's plot that was still growing
// when a sweep listed it, and the seconds until three minutes after it ripens.
struct TrackerRow {
  std::uint64_t id = 0;       // no other row of the run has it (given by the store)
  std::int64_t serial = 0;    // 序号: the last row's serial + 1 when added (1 for the first)
  std::string friendName;
  std::int64_t friendNumber = 0;
  std::string plantName;
  std::int64_t plotNo = 0;
  std::string sownAt;         // as the garden's answer wrote it
  std::string ripeAt;         // "YYYY-MM-DD HH:MM:SS" on the server's calendar
  std::int64_t secondsLeft = 0;
  // A plot of the user's own garden, guarded to its ripening second (its harvest is tried,
  // not a steal); water tells which soil it is, for the sowing after the harvest.
  bool own = false;
  bool water = false;
  friend bool operator==(const TrackerRow&, const TrackerRow&) = default;
};

// The tracker's rows and the id the next row gets.
struct TrackerRows {
  std::vector<TrackerRow> rows;
  std::uint64_t nextId = 1;
  friend bool operator==(const TrackerRows&, const TrackerRows&) = default;
};

// One kind of record, shared by every thread: read as a copy, replaced or changed in one
// step. The show function given to Set or Change runs in that same step, right after the
// change, with the new value: a view written by it always ends showing what the record holds,
// however two writers interleave. show must not touch this record (it is held) and must not
// wait for the GUI thread.
template <typename T>
class SharedRecord {
 public:
  using Show = std::function<void(const T&)>;

  // A copy: a snapshot that later changes do not touch.
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  // fn(const T&) with the record held; returns what fn returns.
  template <typename Fn>
  auto Read(Fn&& fn) const {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(std::as_const(value_));
  }
  void Set(T value, const Show& show = {}) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    if (show) show(value_);
  }
  // change(T&) with the record held, then show.
  template <typename Fn>
  void Change(Fn&& change, const Show& show = {}) {
    std::lock_guard lock(mutex_);
    std::forward<Fn>(change)(value_);
    if (show) show(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The element at index of a list record; none outside the list (a list without a selected
// row has index -1).
template <typename T>
std::optional<T> ElementAt(const SharedRecord<std::vector<T>>& record, int index) {
  return record.Read([index](const std::vector<T>& list) -> std::optional<T> {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
    return list[static_cast<std::size_t>(index)];
  });
}

// The game records of one signed-in run (RunContext::records). Thread-safe.
struct GameRecords {
  SharedRecord<PlayerProfile> profile;                // gamedata/player_profile
  SharedRecord<std::vector<WarehouseGoods>> warehouse;  // gamedata/player_profile
  SharedRecord<std::vector<PackageSeeds>> seedPackage;  // gamedata/player_profile
  SharedRecord<std::vector<ShopEntry>> shop;            // gamedata/plant_shop_list
  SharedRecord<FriendList> friends;                     // gamedata/friend_list
  // Read from the settings file at start-up, changed by the friend trees' menus. Whoever
  // needs both holds friends first (handlers/friend_skipping).
  SharedRecord<SkippedFriends> skippedFriends;
  SharedRecord<std::vector<PlotState>> ownGarden;       // garden/garden_fetch
  SharedRecord<std::vector<PlotState>> friendGarden;    // garden/garden_fetch: the last friend's
  // Appended to by sweeps, counted down and pruned by the ripening tracker: change it only
  // through garden/tracker_rows.h, which keeps the ids and the view.
  SharedRecord<TrackerRows> tracker;
};

}  // namespace floravin
