#pragma once

#include <QFont>

namespace floravin {

// The font of every window: Noto Sans CJK SC at 12 pixels. Naming the simplified-Chinese
// family matters: left to itself Qt falls back to the Japanese one, whose forms differ.
QFont ProgramFont();
// Makes ProgramFont() the application's font (message boxes and dialogs included). Call
// once after the QApplication exists.
void ApplyProgramFont();

}  // namespace floravin
