#include <QApplication>
#include <gtest/gtest.h>

#include "qt/program_font.h"
#include "qt/web_engine_setup.h"

// Leaks inside system libraries the program cannot free (as in sanitizer/lsan.supp, which the
// test environment may not pass on), and Chromium inside Qt WebEngine (the garden viewer),
// which leaks on purpose at exit and frees some of its objects through a type of another
// size: not faults of ours. Read by the sanitizers of a sanitizer build; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n"
         "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libEGL\nleak:libGLX\n"
         "leak:libX11.so\nleak:libxcb\n";
}
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

// GUI tests run with one QApplication on the offscreen platform, created before any test.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  floravin::PrepareWebEngine();
  QApplication app(argc, argv);
  floravin::ApplyProgramFont();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
