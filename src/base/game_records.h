#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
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
//   - the view (the texts and column order the window shows) in that subsystem or in ui/,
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

// The game records of one signed-in run (Session::records). Thread-safe.
struct GameRecords {
  SharedRecord<PlayerProfile> profile;                // gamedata/player_profile
  SharedRecord<std::vector<WarehouseGoods>> warehouse;  // gamedata/player_profile
  SharedRecord<std::vector<PackageSeeds>> seedPackage;  // gamedata/player_profile
  SharedRecord<std::vector<ShopEntry>> shop;            // gamedata/plant_shop_list

  // The records of the garden and automation work join here in the same way, for example:
  //   SharedRecord<std::vector<FriendEntry>> friends;    SharedRecord<std::vector<GroupEntry>> groups;
  //   SharedRecord<std::vector<PlotState>> ownGarden;    SharedRecord<std::vector<PlotState>> friendGarden;
  //   SharedRecord<std::vector<TrackerRow>> tracker;
};

}  // namespace floravin
