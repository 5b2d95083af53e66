#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

// GUI tests run with one QApplication on the offscreen platform, created before any test.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(QFont("Noto Sans CJK SC"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
