#include "qt/ripple_banner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>

#include "program/banners.h"
#include "program/carried_files.h"
#include "qt/login_window.h"
#include "qt/main_window.h"
#include "gui_test_helpers.h"
#include "window/login_window_layout.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

using testing::RecordingShell;
using testing::Settle;
using testing::WaitFor;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

// Both windows with their banner file written and the ripple prepared, as the program does.
class RippleBannerTest : public ::testing::Test {
 protected:
  RippleBannerTest() : log(clock) {
    WriteBannerFiles(folder.Path());
    FillInitialState(LoginWindowLayout(), loginState);
    FillInitialState(MainWindowLayout(), mainState);
    login = std::make_unique<LoginWindow>(loginState);
    main = std::make_unique<MainWindow>(mainState, log, dialogs, shell);
    login->Banner().Prepare(LoginBannerFile(folder.Path()));
    main->Banner().Prepare(MainBannerFile(folder.Path()));
  }

  struct Banner {
    const char* what;
    QWidget* window;
    PictureBox* box;
    RippleBanner* ripple;
    const char* timer;
  };
  std::vector<Banner> Banners() {
    return {{"login", login.get(), login->findChild<PictureBox*>(Q(kLoginBanner)),
             &login->Banner(), "时钟1"},
            {"main", main.get(), main->findChild<PictureBox*>(Q(kMainBanner)), &main->Banner(),
             "时钟_特效时钟"}};
  }

  testing::TempFolder folder;
  ManualClock clock;
  ActivityLog log;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  WindowState loginState;
  WindowState mainState;
  std::unique_ptr<LoginWindow> login;
  std::unique_ptr<MainWindow> main;
};

// The mouse over a banner: its picture ripples around the pointer and nowhere far from it,
// driven by the banner's own 10 ms timer.
TEST_F(RippleBannerTest, MovingTheMouseOverABannerRipplesItsPictureNearThePointer) {
  for (const Banner& banner : Banners()) {
    SCOPED_TRACE(banner.what);
    ASSERT_NE(banner.box, nullptr);
    EXPECT_EQ(banner.ripple->FrameTimer().objectName(), Q(banner.timer));
    EXPECT_EQ(banner.ripple->FrameTimer().interval(), 10);

    banner.window->show();
    ASSERT_TRUE(WaitFor([&] { return banner.window->windowHandle()->isExposed(); }));
    Settle();
    const QImage before = banner.box->grab().toImage();
    EXPECT_EQ(before.size(), banner.box->size());

    const QPoint pointer(100, banner.box->height() / 2);
    QTest::mouseMove(banner.box, pointer);
    const auto steps = [&] { return banner.ripple->Engine().StepsTaken(); };
    ASSERT_TRUE(WaitFor([&] { return steps() >= 4; }, 3000)) << "the wave never moved";
    const QImage after = banner.box->grab().toImage();

    int changedNear = 0;
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        const QPoint offset = QPoint(x, y) - pointer;
        const int distance = std::max(std::abs(offset.x()), std::abs(offset.y()));
        const bool same = before.pixel(x, y) == after.pixel(x, y);
        if (distance <= 8 && !same) ++changedNear;
        // The wave spreads a pixel a frame; it cannot have come this far yet.
        if (distance > 60 + static_cast<int>(steps())) {
          ASSERT_TRUE(same) << "changed at " << x << ", " << y;
        }
      }
    }
    EXPECT_GT(changedNear, 10);
    banner.window->hide();
  }
}

// The frame timer runs only while there is a frame to show: it draws the prepared picture
// and stops, runs from a drop until the wave has died down, and stops again.
TEST_F(RippleBannerTest, TheFrameTimerRunsOnlyWhileAWaveMoves) {
  for (const Banner& banner : Banners()) {
    SCOPED_TRACE(banner.what);
    const QTimer& timer = banner.ripple->FrameTimer();
    banner.window->show();
    ASSERT_TRUE(WaitFor([&] { return banner.window->windowHandle()->isExposed(); }));
    EXPECT_TRUE(WaitFor([&] { return !timer.isActive(); })) << "the picture drawn, then still";
    const auto steps = banner.ripple->Engine().StepsTaken();

    QTest::mouseMove(banner.box, QPoint(150, banner.box->height() / 2));
    EXPECT_TRUE(timer.isActive()) << "a drop starts it";
    ASSERT_TRUE(WaitFor([&] { return banner.ripple->Engine().Still(); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return !timer.isActive(); })) << "stopped once the wave is gone";
    const auto stepsOfTheWave = banner.ripple->Engine().StepsTaken() - steps;
    EXPECT_GT(stepsOfTheWave, 10u);
    QTest::qWait(100);
    EXPECT_EQ(banner.ripple->Engine().StepsTaken() - steps, stepsOfTheWave);
    banner.window->hide();
  }
}

// While nothing of a banner can be seen its wave waits: no step, no drawing, no timer; it
// goes on when the banner is back in view.
TEST_F(RippleBannerTest, AHiddenOrMinimisedBannerTakesNoStep) {
  const Banner banner = Banners()[1];
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"hidden", [&] { banner.window->hide(); }},
      {"minimised", [&] { banner.window->showMinimized(); }},
  };
  for (const auto& [what, putAway] : ways) {
    SCOPED_TRACE(what);
    banner.window->showNormal();
    ASSERT_TRUE(WaitFor([&] { return banner.window->windowHandle()->isExposed(); }));
    putAway();
    Settle();
    const auto steps = banner.ripple->Engine().StepsTaken();
    emit banner.box->mouseMoved(200, 30);
    QTest::qWait(100);
    EXPECT_EQ(banner.ripple->Engine().StepsTaken(), steps);
    EXPECT_FALSE(banner.ripple->Engine().Still()) << "the drop itself is kept";
    EXPECT_FALSE(banner.ripple->FrameTimer().isActive());

    banner.window->showNormal();
    EXPECT_TRUE(WaitFor([&] { return banner.ripple->Engine().StepsTaken() > steps; }, 3000))
        << "the wave goes on in view";
  }
}

}  // namespace
}  // namespace floravin
