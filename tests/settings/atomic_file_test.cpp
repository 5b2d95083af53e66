#include "settings/atomic_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Only what a cut-short write of that very file leaves behind goes; nothing else in the
// folder is touched, whatever its name looks like.
TEST(RemoveLeftoverTemporaries, RemovesOnlyTheTemporaryFilesOfThatFile) {
  TempFolder temp;
  const auto settings = temp.Path() / "配置信息.Ini";
  WriteFileBytes(settings, "[软件设置]\na=1\n");
  const char* const leftovers[] = {".配置信息.Ini.aZ09xY", ".配置信息.Ini.000000"};
  const char* const kept[] = {
      ".配置信息.Ini.abcde",     // five characters
      ".配置信息.Ini.abcdefg",   // seven
      ".配置信息.Ini.ab-def",    // not a letter or digit
      "配置信息.Ini.abcdef",     // no leading dot
      ".配置信息.ini.abcdef",    // another file's name
      ".SkinH.She.abcdef",       // another file's temporary
      "notes.txt",
  };
  for (const char* name : leftovers) WriteFileBytes(temp.Path() / name, "[软件");
  for (const char* name : kept) WriteFileBytes(temp.Path() / name, "keep");
  // A folder and a link with a temporary's name are not ours either.
  std::filesystem::create_directory(temp.Path() / ".配置信息.Ini.DIRDIR");
  std::filesystem::create_directory(temp.Path() / "elsewhere");
  WriteFileBytes(temp.Path() / "elsewhere" / "target", "keep");
  std::filesystem::create_symlink(temp.Path() / "elsewhere" / "target",
                                  temp.Path() / ".配置信息.Ini.LINK00");

  EXPECT_EQ(RemoveLeftoverTemporaries(settings), 2);

  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert({"配置信息.Ini", ".配置信息.Ini.DIRDIR", "elsewhere", ".配置信息.Ini.LINK00"});
  EXPECT_EQ(Names(temp.Path()), expected);
  EXPECT_EQ(ReadFileBytes(settings), "[软件设置]\na=1\n");
  EXPECT_EQ(ReadFileBytes(temp.Path() / "elsewhere" / "target"), "keep");
}

TEST(RemoveLeftoverTemporaries, AFolderThatIsNotThereRemovesNothing) {
  TempFolder temp;
  EXPECT_EQ(RemoveLeftoverTemporaries(temp.Path() / "missing" / "配置信息.Ini"), 0);
}

}  // namespace
}  // namespace floravin
