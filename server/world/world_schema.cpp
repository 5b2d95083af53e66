/*
 * Holds the SQL that builds a world's SQLite database, and hands it out as an ordered list;
 * nothing is executed here, the caller runs the texts. Most tables hang off accounts.uin with ON
 * DELETE CASCADE, so deleting an account also clears its sessions, goods, plots, friend lists and
 * counters. SQLite does this only on a connection where foreign keys are switched on. The columns
 * friend_uin and thief carry no reference, so rows of other players that name a deleted account
 * stay behind. Thefts are tied to a crop only by owner, plot_no and sown_at, not by a key into
 * plots.
 */
#include "server/world/world.h"

// The world's schema, one step per version. A step runs in its own transaction and the
// world's PRAGMA user_version records how many have run. Append new steps at the end (a
// kStepN and its place in the list); never edit a step that has been released, since worlds
// on disk have already run it.
namespace floravin::server {
namespace {

// 1: accounts, the players' logins (table sessions), verification codes and the first game
// tables.
constexpr std::string_view kStep1 = R"sql(
CREATE TABLE accounts (
  uin              INTEGER PRIMARY KEY,
  nickname         TEXT    NOT NULL,
  login_secret     TEXT    NOT NULL,
  rosemoney        INTEGER NOT NULL DEFAULT 0,
  experice         INTEGER NOT NULL DEFAULT 0,
  expericelevel    INTEGER NOT NULL DEFAULT 0,
  charmtotal       INTEGER NOT NULL DEFAULT 0,
  charmlevel       INTEGER NOT NULL DEFAULT 0,
  is_gamevip       INTEGER NOT NULL DEFAULT 0,
  paylevelname     TEXT    NOT NULL DEFAULT '',
  frozen           INTEGER NOT NULL DEFAULT 0,
  needs_activation INTEGER NOT NULL DEFAULT 0,
  created_at       INTEGER NOT NULL
);
CREATE TABLE sessions (
  skey       TEXT    PRIMARY KEY,
  uin        INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_uin ON sessions(uin);
CREATE TABLE verifications (
  token      TEXT    PRIMARY KEY,
  code       TEXT    NOT NULL,
  created_at INTEGER NOT NULL
);
-- Harvested goods by plant number.
CREATE TABLE warehouse (
  uin      INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  plant_id INTEGER NOT NULL,
  count    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (uin, plant_id)
);
-- Seeds by seed number.
CREATE TABLE seed_package (
  uin     INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  seed_id INTEGER NOT NULL,
  count   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (uin, seed_id)
);
-- One row per plot of a player's garden; the garden work decides the plot state columns.
CREATE TABLE plots (
  uin      INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  plot_no  INTEGER NOT NULL,
  is_water INTEGER NOT NULL DEFAULT 0,
  plant_id INTEGER NOT NULL DEFAULT 0,
  sown_at  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (uin, plot_no)
);
CREATE TABLE friend_groups (
  uin      INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  group_id INTEGER NOT NULL,
  name     TEXT    NOT NULL,
  PRIMARY KEY (uin, group_id)
);
CREATE TABLE friends (
  uin        INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  friend_uin INTEGER NOT NULL,
  group_id   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (uin, friend_uin)
);
-- Per-day limits (tree shakes, digs, gifts, ...): day is the local date as YYYY-MM-DD.
CREATE TABLE daily_counters (
  uin     INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  day     TEXT    NOT NULL,
  counter TEXT    NOT NULL,
  value   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (uin, day, counter)
);
)sql";

// 2: gardens that grow (garden.h), thefts, tended gardens, the town and its welcomes.
constexpr std::string_view kStep2 = R"sql(
-- plant_id 0 is an empty plot, which has lain empty since sown_at. harvested: the owner took
-- the crop. *_at: a need set at that moment; *_cared_at: when each need was last seen to.
ALTER TABLE plots ADD COLUMN harvested      INTEGER NOT NULL DEFAULT 0;
ALTER TABLE plots ADD COLUMN pests_at       INTEGER NOT NULL DEFAULT 0;
ALTER TABLE plots ADD COLUMN shade_at       INTEGER NOT NULL DEFAULT 0;
ALTER TABLE plots ADD COLUMN weeds_at       INTEGER NOT NULL DEFAULT 0;
ALTER TABLE plots ADD COLUMN pests_cared_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE plots ADD COLUMN shade_cared_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE plots ADD COLUMN weeds_cared_at INTEGER NOT NULL DEFAULT 0;
-- What each thief took of one crop (a crop is known by its sowing time).
CREATE TABLE plot_thefts (
  owner   INTEGER NOT NULL REFERENCES accounts(uin) ON DELETE CASCADE,
  plot_no INTEGER NOT NULL,
  sown_at INTEGER NOT NULL,
  thief   INTEGER NOT NULL,
  count   INTEGER NOT NULL,
  PRIMARY KEY (owner, plot_no, sown_at, thief)
);
-- How needs appear: a seed for the draws and a chance per thousand per hour.
CREATE TABLE garden_rules (
  id          INTEGER PRIMARY KEY CHECK (id = 1),
  need_seed   INTEGER NOT NULL,
  need_chance INTEGER NOT NULL
);
INSERT INTO garden_rules (id, need_seed, need_chance) VALUES (1, abs(random() % 1000000007), 100);
-- Gardens the world harvests and sows again by itself.
CREATE TABLE tended_gardens (
  uin INTEGER PRIMARY KEY REFERENCES accounts(uin) ON DELETE CASCADE
);
-- The people of the town every newcomer is befriended with, in the order they are listed.
CREATE TABLE townsfolk (
  uin      INTEGER PRIMARY KEY REFERENCES accounts(uin) ON DELETE CASCADE,
  group_no INTEGER NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE town_welcomes (
  uin         INTEGER PRIMARY KEY REFERENCES accounts(uin) ON DELETE CASCADE,
  welcomed_at INTEGER NOT NULL
);
)sql";

}  // namespace

// A step's place in the list is its version: a new database, with user_version 0, needs both
// steps, while one at 1 needs only kSteps[1], which is kStep2. The order matters because step 2
// alters the plots table that step 1 creates. Its new columns are NOT NULL, so SQLite demands the
// defaults, and plots already stored read 0 there. The CREATE statements have no IF NOT EXISTS, so
// running a step twice fails.
const std::vector<std::string_view>& WorldMigrations() {
  // The views stay valid because they point at string literals; a step assembled in a temporary
  // std::string would dangle here. In step 2 the need seed is drawn once, when the step runs, so
  // it differs between worlds but stays fixed within one. The remainder is taken before abs, as
  // SQLite's abs fails on the smallest 64-bit integer; the result lies between 0 and 1000000006.
  static const std::vector<std::string_view> kSteps = {kStep1, kStep2};
  return kSteps;
}

}  // namespace floravin::server
