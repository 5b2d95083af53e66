/*
 * Checks how a Database reuses prepared statements: a Statement goes back to a cache when it is
 * destroyed or assigned over, and a later Prepare of the same text can get it again. The tests
 * look at what must not survive that trip (row position, bindings, a read still in progress) and
 * at texts that are in use twice, do not compile, or outlive their connection. Most work on a
 * small table made anew for each test; the last needs two connections and so uses a real file.
 */
#include "server/world/sqlite_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace floravin::server {
namespace {

constexpr char kSelectAll[] = "SELECT n, name FROM item ORDER BY n";
constexpr char kSelectOne[] = "SELECT name FROM item WHERE n = ?1";

class SqliteDbTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open("", nullptr));
    ASSERT_TRUE(db.Execute("CREATE TABLE item (n INTEGER PRIMARY KEY, name TEXT);"
                           "INSERT INTO item VALUES (1, 'one'), (2, 'two'), (3, 'three');"));
  }
  // Step is false after the last row and also for a failed statement, so a broken query shows up
  // as a short or empty list. Columns count from 0, so 1 is the name.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    Statement query = db.Prepare(kSelectAll);
    while (query.Step()) names.push_back(query.Text(1));
    return names;
  }
  Database db;
};

TEST_F(SqliteDbTest, TheSameTextInUseTwiceGivesTwoStatements) {
  // The inner query runs the text the outer one is still walking.
  std::vector<std::string> pairs;
  Statement outer = db.Prepare(kSelectAll);
  while (outer.Step()) {
    Statement inner = db.Prepare(kSelectAll);
    // The inner statement takes one step per pass and is then given back, so it reads "one" each
    // time. If both shared a statement, the outer walk would lose its place.
    ASSERT_TRUE(inner.Step());
    pairs.push_back(outer.Text(1) + "/" + inner.Text(1));
  }
  // Shows that the loop ended because the rows ran out, not on an error.
  EXPECT_FALSE(outer.Failed());
  EXPECT_EQ(pairs, (std::vector<std::string>{"one/one", "two/one", "three/one"}));
}

TEST_F(SqliteDbTest, AReusedStatementStartsOverWithoutItsOldBindings) {
  {
    Statement half = db.Prepare(kSelectAll);
    ASSERT_TRUE(half.Step());  // given back in the middle of its rows
  }
  // Had the half-read statement kept its place, this list would begin at "two".
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two", "three"}));
  {
    Statement bound = db.Prepare(kSelectOne);
    // Parameters count from 1, while the columns read by Text count from 0.
    bound.Bind(1, std::int64_t{2});
    ASSERT_TRUE(bound.Step());
    EXPECT_EQ(bound.Text(0), "two");
  }
  Statement unbound = db.Prepare(kSelectOne);  // ?1 is NULL again: no row
  // A comparison with NULL is never true in SQL, so a row here could only come from the 2 bound
  // earlier.
  EXPECT_FALSE(unbound.Step());
  EXPECT_FALSE(unbound.Failed());
}

TEST_F(SqliteDbTest, ChangesAreSeenByAStatementTakenFromTheCache) {
  // This first call puts the select text into the cache, so the last Names() reads through a
  // reused statement.
  EXPECT_EQ(Names().size(), 3u);
  ASSERT_TRUE(db.Prepare("INSERT INTO item VALUES (?1, ?2)").BindAll(std::int64_t{4}, "four").Run());
  ASSERT_TRUE(db.Transaction([&] {
    return db.Prepare("DELETE FROM item WHERE n = ?1").Bind(1, std::int64_t{1}).Run();
  }));
  // The function's result decides between commit and rollback: the delete has run, but "two" must
  // still be there afterwards.
  EXPECT_FALSE(db.Transaction([&] {
    db.Prepare("DELETE FROM item WHERE n = ?1").Bind(1, std::int64_t{2}).Run();
    return false;  // rolled back
  }));
  EXPECT_EQ(Names(), (std::vector<std::string>{"two", "three", "four"}));
}

TEST_F(SqliteDbTest, TextsThatDoNotCompileFailEveryTime) {
  // The second round asks for the same text again, so a failed compile must not leave anything
  // usable in the cache.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Statement broken = db.Prepare("SELECT FROM nowhere");
    EXPECT_TRUE(broken.Failed());
    EXPECT_FALSE(broken.Step());
    EXPECT_FALSE(broken.Run());
  }
  // The syntax is fine here, but SQLite looks up tables while compiling, so Prepare already fails.
  Statement missingTable = db.Prepare("SELECT n FROM missing");
  EXPECT_TRUE(missingTable.Failed());
}

TEST_F(SqliteDbTest, AStatementOutlivingItsConnectionIsStillSafe) {
  // The optional lets the test choose the moment of destruction, which has to come after Close.
  std::optional<Statement> held(db.Prepare(kSelectAll));
  ASSERT_TRUE(held->Step());
  Statement idle = db.Prepare(kSelectOne);
  idle = Statement();  // back to the cache before the connection closes
  db.Close();
  held.reset();  // finalized, not cached: the connection is gone
  ASSERT_TRUE(db.Open("", nullptr));
  EXPECT_TRUE(db.Prepare(kSelectAll).Failed());  // a fresh database has no such table
}

TEST(SqliteDbFile, CachedStatementsHoldNoReadLockAgainstAnotherConnection) {
  // The process id in the name keeps test runs at the same time apart.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("floravin-sqlite-db-" + std::to_string(getpid()) + ".sqlite");
  {
    Database first, second;
    ASSERT_TRUE(first.Open(path.string(), nullptr));
    ASSERT_TRUE(first.Execute("CREATE TABLE item (n INTEGER PRIMARY KEY);"
                              "INSERT INTO item VALUES (1), (2);"));
    ASSERT_TRUE(second.Open(path.string(), nullptr));
    {
      Statement read = first.Prepare("SELECT n FROM item");
      ASSERT_TRUE(read.Step());  // a read in progress, then given back to the cache
    }
    ASSERT_TRUE(second.Execute("INSERT INTO item VALUES (3);"));
    ASSERT_TRUE(second.Execute("PRAGMA wal_checkpoint(TRUNCATE);"));
    Statement count = first.Prepare("SELECT COUNT(*) FROM item");
    ASSERT_TRUE(count.Step());
    // A read still open on the first connection would pin its old view of the file and count 2.
    EXPECT_EQ(count.Int(0), 3);
  }
  // SQLite may leave these side files next to the database. Removing a path that does not exist is
  // no error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
}  // namespace floravin::server
