#include <QApplication>
#include <gtest/gtest.h>

#include "gui/program_font.h"
#include "gui/web_engine_setup.h"

// GUI tests run with one QApplication on the offscreen platform, created before any test.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  floravin::PrepareWebEngine();
  QApplication app(argc, argv);
  floravin::ApplyProgramFont();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
