/*
 * Tests how the carried banners and skin get into a folder and from there into the windows. The
 * two kinds follow opposite rules, which the tests hold fast: a skin name already taken is left
 * alone, while the banners are written over at each login start-up. ExpectBanner checks both the
 * carried bytes and the files written from them, using U32 and U16 to read the header fields.
 * Tests that touch the disk each work in their own TempFolder.
 */
#include "program/carried_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "program/banners.h"
#include "support/scripted_dialogs.h"
#include "base/task_lanes.h"
#include "login/login_controller.h"
#include "window/login_window_layout.h"
#include "resources/carried_data.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "window/control_layout.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Going through a u8string makes the path read the name as UTF-8 on every platform, so a name
// outside ASCII finds the same file.
fs::path In(const TempFolder& folder, std::string_view name) {
  return folder.Path() / fs::path(std::u8string(name.begin(), name.end()));
}

// Reads four bytes with the lowest first, starting from the last: 36 00 00 00 in hex gives 54. The
// cast keeps a byte above 127 from turning negative where char is signed. The caller must make
// sure that at + 3 is inside the bytes.
std::uint32_t U32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A BMP file of the given size, 24 bits per pixel, uncompressed, rows padded to 4 bytes.
void ExpectBanner(std::string_view bytes, int width, int height, std::size_t fileSize) {
  // An ASSERT leaves this function at once, so the header reads below stay within the bytes. The
  // calling test itself goes on.
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(bytes.size(), fileSize);
  EXPECT_EQ(U32(bytes, 2), fileSize);     // file size field
  EXPECT_EQ(U32(bytes, 10), 54u);         // pixels right after the two headers
  EXPECT_EQ(U32(bytes, 14), 40u);         // BITMAPINFOHEADER
  EXPECT_EQ(U32(bytes, 18), static_cast<std::uint32_t>(width));
  EXPECT_EQ(U32(bytes, 22), static_cast<std::uint32_t>(height));  // bottom-up rows
  EXPECT_EQ(U16(bytes, 26), 1u);          // planes
  EXPECT_EQ(U16(bytes, 28), 24u);         // bits per pixel
  EXPECT_EQ(U32(bytes, 30), 0u);          // BI_RGB: uncompressed
  // Rounds a row up to a multiple of 4 bytes: a width of 374 needs 1122 bytes and takes 1124, and
  // 100 such rows plus 54 header bytes make 112454.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  EXPECT_EQ(54 + stride * static_cast<std::size_t>(height), fileSize);
}

// Both widths need 2 bytes of padding per row, so the file sizes would also show up rows written
// without it.
TEST(CarriedFiles, BannersAre24BitUncompressedBitmapsOfTheirSize) {
  ExpectBanner(CarriedLoginBanner(), 374, 100, 112454);
  ExpectBanner(CarriedMainBanner(), 694, 60, 125094);
}

TEST(CarriedFiles, TheSkinIsWrittenOnlyWhenAbsent) {
  TempFolder folder;
  EXPECT_EQ(WriteSkinFileIfAbsent(folder.Path()), SkinFileOutcome::kWritten);
  EXPECT_EQ(ReadFileBytes(In(folder, kSkinFileName)), CarriedSkin());

  // The user's own skin survives every later start.
  WriteFileBytes(In(folder, kSkinFileName), ".SHE 1\n---\nQLabel { color: green; }\n");
  EXPECT_EQ(WriteSkinFileIfAbsent(folder.Path()), SkinFileOutcome::kKept);
  EXPECT_EQ(ReadFileBytes(In(folder, kSkinFileName)), ".SHE 1\n---\nQLabel { color: green; }\n");
}

TEST(CarriedFiles, ALinkNamedLikeTheSkinIsLeftAlone) {
  TempFolder folder;
  // The link's target does not exist, so a check that follows links would call the skin absent,
  // and writing through the link would create "nowhere".
  fs::create_symlink(folder.Path() / "nowhere", In(folder, kSkinFileName));
  EXPECT_EQ(WriteSkinFileIfAbsent(folder.Path()), SkinFileOutcome::kKept);
  EXPECT_FALSE(fs::exists(folder.Path() / "nowhere"));
}

TEST(CarriedFiles, AFolderThatCannotBeWrittenIsReported) {
  TempFolder folder;
  // The missing folder is not created on the way; the call reports failure instead.
  EXPECT_EQ(WriteSkinFileIfAbsent(folder.Path() / "missing"), SkinFileOutcome::kFailed);
  EXPECT_FALSE(WriteBannerFiles(folder.Path() / "missing"));
}

TEST(CarriedFiles, ReadingAFolderFileFallsBackWhenItIsMissing) {
  TempFolder folder;
  EXPECT_EQ(ReadFolderFile(folder.Path(), "absent.bmp", "fallback"), "fallback");
  // The length is given because the text holds a zero byte, at which a plain literal would end
  // after "B". Reading must carry the bytes past it.
  WriteFileBytes(folder.Path() / "present.bmp", std::string("B\0M", 3));
  EXPECT_EQ(ReadFolderFile(folder.Path(), "present.bmp", "fallback"), std::string("B\0M", 3));
}

// The login window's start-up writes the banners each time a login window is created, and
// shows them in the banner boxes.
TEST(CarriedFiles, BannersAreRewrittenAtEveryLoginWindowStartup) {
  test::LocalServer server;
  TempFolder folder;
  SettingsFile settings(folder.Path());
  ScriptedDialogs dialogs;
  MemoryPasswordStore passwords;
  TaskLanes lanes;

  // The second round shows that the writing is not done just once per folder.
  for (int creation = 0; creation < 2; ++creation) {
    // Both files exist before start-up, one with wrong content and one empty, so a writer that
    // only fills in absent files would fail here.
    WriteFileBytes(In(folder, kLoginBannerFileName), "damaged");
    WriteFileBytes(In(folder, kMainBannerFileName), "");
    // A new window in each round, so the picture checked below cannot be left from the round
    // before. It is declared before login, whose hook refers to it, and so outlives it.
    WindowState loginWindow;
    FillInitialState(LoginWindowLayout(), loginWindow);
    LoginController::Hooks hooks;
    hooks.prepareBanner = [&] { PrepareLoginBanner(folder.Path(), loginWindow); };
    LoginController login(loginWindow, dialogs, lanes, settings, passwords,
                          ServiceAddresses::AllAt(server.BaseUrl()), std::move(hooks));
    // The files are read straight afterwards, so the hook must have finished by the time this
    // returns.
    login.RunStartup();

    const std::string loginBanner = ReadFileBytes(In(folder, kLoginBannerFileName));
    ExpectBanner(loginBanner, 374, 100, 112454);
    ExpectBanner(ReadFileBytes(In(folder, kMainBannerFileName)), 694, 60, 125094);
    EXPECT_EQ(loginWindow.Picture(kLoginBanner), loginBanner);
  }

  // The folder still holds the main banner from the second round, so the window must show the
  // carried bytes.
  WindowState mainWindow;
  ShowMainBanner(folder.Path(), mainWindow);
  EXPECT_EQ(mainWindow.Picture(kMainBanner), CarriedMainBanner());
}

}  // namespace
}  // namespace floravin
