/*
 * Checks how the data folder is chosen and how it is made ready. The first three tests give
 * ResolveDataFolder an explicit home, if any, and an environment built from a map, so variables
 * set on the test machine don't reach the lookup. The last two run EnsureDataFolder on paths
 * inside a temporary folder and look at its bool result and error text.
 */
#include "program/data_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "support/temp_folder.h"

namespace floravin {
namespace {

// The lambda holds its own copy of the map, so the lookup stays usable after Env returns. A
// missing name gives nullopt but a name mapped to "" gives an empty string, which keeps unset and
// empty variables apart.
EnvironmentLookup Env(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DataFolder, ChoosesTheFolderByItsRules) {
  struct Case {
    const char* what;
    std::optional<std::string> home;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // A home value is expected back without a suffix, XDG_DATA_HOME gains "/floravin", and HOME
  // gains "/.local/share/floravin". So "/x/data" gives "/x/data/floravin".
  const Case cases[] = {
      {"--home wins over everything", "/srv/rose", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
       "/srv/rose"},
      {"--home is cleaned up", "/srv//rose/./garden/", {}, "/srv/rose/garden/"},
      {"XDG_DATA_HOME", std::nullopt, {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}},
       "/x/data/floravin"},
      {"empty XDG_DATA_HOME is ignored", std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
       "/h/.local/share/floravin"},
      {"relative XDG_DATA_HOME is ignored", std::nullopt,
       {{"XDG_DATA_HOME", "data"}, {"HOME", "/h"}}, "/h/.local/share/floravin"},
      {"HOME", std::nullopt, {{"HOME", "/home/ann"}}, "/home/ann/.local/share/floravin"},
      {"empty --home is no --home", std::string(), {{"HOME", "/h"}}, "/h/.local/share/floravin"},
  };
  for (const Case& c : cases) {
    const auto folder = ResolveDataFolder(c.home, Env(c.env));
    // Stops at the first case without a folder, because the next line dereferences the optional.
    ASSERT_TRUE(folder.has_value()) << c.what;
    EXPECT_EQ(folder->string(), c.expected) << c.what;
  }
}

TEST(DataFolder, RelativeHomeBecomesAbsolute) {
  const auto folder = ResolveDataFolder(std::string("rose-data"), Env({}));
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_EQ(folder->filename(), "rose-data");
}

TEST(DataFolder, WithoutHomeFallsBackToTheUserDatabase) {
  // No HOME in the environment: the account's home from the user database.
  const auto folder = ResolveDataFolder(std::nullopt, Env({}));
  ASSERT_TRUE(folder.has_value());
  // Only the ending is compared, since the part before it depends on the account running the test.
  EXPECT_TRUE(folder->string().ends_with("/.local/share/floravin"));
}

TEST(DataFolder, IsCreatedOnFirstUseWithItsParents) {
  testing::TempFolder temp;
  const auto folder = temp.Path() / "a" / "b" / "floravin";
  std::string error;
  EXPECT_TRUE(EnsureDataFolder(folder, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // A second time it is simply there.
  EXPECT_TRUE(EnsureDataFolder(folder, error)) << error;
}

TEST(DataFolder, AFileInTheWayIsReported) {
  testing::TempFolder temp;
  const auto folder = temp.Path() / "floravin";
  testing::WriteFileBytes(folder, "not a folder");
  std::string error;
  EXPECT_FALSE(EnsureDataFolder(folder, error));
  // The message has to name the path that could not be used.
  EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace floravin
