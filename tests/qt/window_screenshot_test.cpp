// Renders both windows filled with sample data, checks that no caption is cut off, and saves
// the pictures as PNG files when FLORAVIN_SCREENSHOT_DIR names a folder (for looking at the
// windows by eye: run under xvfb-run with QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "support/scripted_dialogs.h"
#include "log/activity_log.h"
#include "qt/login_window.h"
#include "window/login_window_layout.h"
#include "qt/control_widgets.h"
#include "qt/main_window.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

// Lets MainWindow be built without starting any program: every request is reported as opened and
// nothing happens.
class NoShell final : public ShellOpener {
 public:
  bool OpenWithShell(const std::string&, const std::string&, int) override { return true; }
};

// Returns a whole encoded PNG file held in memory, the form in which SetPicture is given its
// pictures here. A new QImage holds undefined pixels, so the gradient must cover the full
// rectangle before the text is drawn on it.
std::string PngBytes(int width, int height, QColor from, QColor to, const QString& text) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  // Painting ends before the image is read for encoding.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The copy goes by length, so the zero bytes inside a PNG survive.
  return bytes.toStdString();
}

// Expects a state that already holds the main window's controls. The test calls it once the window
// exists, so the sample data has to reach the widgets as changes to the state and the log.
void FillSample(WindowState& s, ActivityLog& log) {
  s.SetPicture("显示_顶部广告",
               PngBytes(694, 60, QColor(0xc0, 0x30, 0x70), QColor(0x30, 0x90, 0x40), "QQ玫瑰小镇"));
  s.SetPicture("基础_个人头像", PngBytes(40, 40, Qt::darkCyan, Qt::cyan, "头"));
  s.SetText("基础_个人名称", "小玫瑰");
  s.SetText("基础_个人号码", "1234567890");
  s.SetText("基础_个人金钱", "1234567");
  s.SetText("基础_个人经验", "12345");
  s.SetText("基础_整体经验", "20000");
  // Fixed text, not computed here, but kept in line with its neighbours: 12345 of 20000 is 61.7 %,
  // cut to 61, and 345 of 500 below is 69 %.
  s.SetText("基础_经验百分", "61 %");
  s.SetText("基础_经验等级", "12");
  s.SetText("基础_个人魅力", "345");
  s.SetText("基础_整体魅力", "500");
  s.SetText("基础_魅力百分", "69 %");
  s.SetText("基础_魅力等级", "3");
  // Rows 0, 3, 6 and 9 get the ripe text and the other eight the growing one, so both show in the
  // grid.
  for (int i = 0; i < 12; ++i)
    s.AppendRow("基础_我的农场", {std::to_string(i), "红玫瑰", "开花", "0", "1", "0", "8", "2",
                                  "3600", i % 3 ? "生长中" : "可以摘取"});
  for (int g = 0; g < 3; ++g) {
    // The value returned for a group is the parent of its friends, while -1 puts the group itself
    // at the top level. It is used for the second tree as well, which relies on both trees getting
    // the same items in the same order.
    const int group =
        s.AppendTreeItem("基础_好友数据", {"好友分组" + std::to_string(g + 1), 0, -1, true});
    s.AppendTreeItem("好友_好友列表", {"好友分组" + std::to_string(g + 1), 0, -1, true});
    for (int f = 0; f < 4; ++f) {
      // Names run from 0 to 11, but the numbers repeat in each group: g = 1, f = 2 gives
      // "花匠6(100002)", matching the 100000 + f stored with the item. The two agree only while f is
      // a single digit.
      const std::string text =
          "花匠" + std::to_string(g * 4 + f) + "(10000" + std::to_string(f) + ")[12345][Lv.3]";
      s.AppendTreeItem("基础_好友数据", {text, 100000 + f, group});
      s.AppendTreeItem("好友_好友列表", {text, 100000 + f, group});
    }
  }
  for (int i = 0; i < 6; ++i) {
    s.AppendRow("好友_好友农场",
                {std::to_string(i), "黄玫瑰", "成熟", "1", "0", "1", "8", "0", "0", "可以摘取"});
    s.AppendRow("好友_成熟计算",
                {std::to_string(i + 1), "花匠" + std::to_string(i), "100001", "蓝色妖姬",
                 std::to_string(i), "2009-9-5 8:3:7", "2009-9-5 20:3:7", std::to_string(300 * i)});
    s.AppendRow("商店_植物商店",
                {"2" + std::to_string(i), "粉玫瑰", "3", "120", "12", "25", "10", "30", "2"});
    s.AppendRow("仓库_我的仓库", {"2" + std::to_string(i), "粉玫瑰", "20", "120", "30", "600"});
    s.AppendRow("仓库_我的包裹", {"2" + std::to_string(i), "粉玫瑰", "3"});
  }
  s.SetText("好友_花园主人", "花匠1 (100001) 的花园");
  s.SetIndex("基础_我的农场", 2);
  s.SetText("商店_选择植物", "已选择: 粉玫瑰 买价 120");
  // The entries go in before the index is set, so that 0 has an entry to select.
  s.AddComboItem("自身_播种设置", {"红玫瑰", 21});
  s.AddComboItem("自身_播种设置", {"黄玫瑰", 22});
  s.SetIndex("自身_播种设置", 0);
  s.SetText("显示_启动时间", "2009-9-5 8:3:7");
  s.SetText("显示_运行时间", "2小时3分钟4秒");
  s.SetPart("显示_状态信息", 1, "12");
  s.SetPart("显示_状态信息", 3, "3600");
  s.SetPart("显示_状态信息", 9, "12345");
  // With the maximum set to 4, the value 2 shows as half. The other bar gets a value only and
  // keeps the maximum it already has.
  s.SetProgressMaximum("显示_整体进度", 4);
  s.SetProgressValue("显示_整体进度", 2);
  s.SetProgressValue("显示_当前进度", 60);
  log.LogActivity("正在初始化: 植物信息");
  log.LogActivity("正在初始化: 商店信息");
  log.LogActivity("偷取 花匠3 的 黄玫瑰 3 朵,卖出获得 90 金币");
  log.LogActivity("正在初始化: 好友列表");
}

// Does nothing unless the variable is set, so an ordinary run writes no files. The folder is made
// when missing, along with its parents.
void Save(QWidget* window, const QString& name) {
  const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  window->grab().save(dir + "/" + name + ".png");
}

// Every visible text-bearing control of window whose text is wider than its room.
std::vector<std::string> CutTexts(QWidget* window) {
  std::vector<std::string> cut;
  for (auto* label : window->findChildren<QLabel*>()) {
    // isVisibleTo is false for controls on tab pages that are not in front, so a caller has to
    // bring up each page and call again. Labels without an object name could not be told apart in
    // the report, and a PictureBox shows a picture, not a caption.
    if (!label->isVisibleTo(window) || label->text().isEmpty() || label->objectName().isEmpty() ||
        qobject_cast<PictureBox*>(label))
      continue;
    // Frame and margins are left out, since text cannot use them. The text is measured as one
    // line: 120 pixels of it in 118 pixels of room counts as cut.
    const int room = label->contentsRect().width();
    if (label->fontMetrics().horizontalAdvance(label->text()) > room ||
        label->fontMetrics().height() > label->height())
      cut.push_back(label->objectName().toStdString() + ": " + label->text().toStdString());
  }
  for (auto* box : window->findChildren<QCheckBox*>()) {
    if (!box->isVisibleTo(window)) continue;
    const QStyle* style = box->style();
    // The caption shares the width with the tick box and the gap after it: with 13, 6 and 60
    // pixels, the control must be at least 79 wide. The style is asked because these sizes differ
    // between styles.
    const int need = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                     box->fontMetrics().horizontalAdvance(box->text());
    if (need > box->width())
      cut.push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
  }
  for (auto* button : window->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(window)) continue;
    // Eight pixels are kept beyond the text, so a 60 pixel caption needs a button at least 68
    // wide.
    if (button->fontMetrics().horizontalAdvance(button->text()) + 8 > button->width())
      cut.push_back(button->objectName().toStdString() + ": " + button->text().toStdString());
  }
  return cut;
}

TEST(WindowScreenshots, BothWindowsShowTheirCaptionsWhole) {
  // The state, log, dialogs and shell are declared before the window that is given them, so they
  // are destroyed after it.
  WindowState state;
  FillInitialState(MainWindowLayout(), state);
  ActivityLog log;
  ScriptedDialogs dialogs;
  NoShell shell;
  MainWindow main(state, log, dialogs, shell);
  FillSample(state, log);
  main.show();
  // Pending layout and paint events must run before anything is measured or grabbed; the same
  // holds after each change below.
  QApplication::processEvents();

  auto* tabs = main.findChild<QTabWidget*>("选择夹1");
  // Stops the test here, as the loops below dereference tabs.
  ASSERT_NE(tabs, nullptr);
  std::vector<std::string> cut;
  for (int page = 0; page < tabs->count(); ++page) {
    // The page is changed through the state, not the tab widget, so the window has to follow it.
    state.SetIndex("选择夹1", page);
    QApplication::processEvents();
    Save(&main, QString("main-%1").arg(page));
    for (auto& c : CutTexts(&main)) cut.push_back(c);
  }
  state.SetIndex("选择夹1", 0);
  // Shown for a picture only, without a caption check, and hidden again before the pages are
  // measured at the larger size.
  state.SetVisible("显示_数据获取", true);
  QApplication::processEvents();
  Save(&main, "main-busy");
  state.SetVisible("显示_数据获取", false);

  // Grown to a large screen's size: every page again, nothing cut.
  main.resize(1600, 1000);
  for (int page = 0; page < tabs->count(); ++page) {
    state.SetIndex("选择夹1", page);
    QApplication::processEvents();
    Save(&main, QString("main-grown-%1").arg(page));
    for (auto& c : CutTexts(&main)) cut.push_back(c);
  }

  WindowState loginState;
  FillInitialState(LoginWindowLayout(), loginState);
  LoginWindow login(loginState);
  loginState.SetPicture("显示_顶部Logo", PngBytes(374, 100, QColor(0xe0, 0x60, 0x90),
                                                  QColor(0x60, 0xa0, 0x60), "Floravin"));
  loginState.SetPicture("登陆_显示验证码", PngBytes(130, 45, Qt::lightGray, Qt::gray, "ABCD"));
  loginState.SetText("登陆_QQ号码", "1234567890");
  loginState.SetText("登陆_QQ密码", "secret");
  loginState.SetText("登陆_验证码", "ABCD");
  loginState.SetChecked("设置_保存帐号", true);
  login.show();
  QApplication::processEvents();
  Save(&login, "login");
  for (auto& c : CutTexts(&login)) cut.push_back(c);

  // A control outside the tabs is measured once per page and size, so one cut caption can be
  // listed many times. unique drops only neighbouring duplicates, hence the sort first.
  std::sort(cut.begin(), cut.end());
  cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

}  // namespace
}  // namespace floravin
