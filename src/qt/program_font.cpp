/*
 * Sizes the font in pixels, not points, so the screen's logical DPI does not alter it.
 */
#include "qt/program_font.h"

#include <QApplication>

namespace floravin {

QFont ProgramFont() {
  QFont font("Noto Sans CJK SC");
  font.setPixelSize(12);
  return font;
}

void ApplyProgramFont() { QApplication::setFont(ProgramFont()); }

}  // namespace floravin
