#pragma once

namespace floravin {

// What Qt WebEngine (the garden viewer's process) needs before the QApplication is made:
// shared OpenGL contexts; when the process runs as root, Chromium's sandbox switched off
// (Chromium refuses to start as root with it; a sandbox setting already in the environment
// is left as it is); and the engine's dump of its GL context on standard error silenced
// (a QT_LOGGING_RULES of the environment still wins).
void PrepareWebEngine();

}  // namespace floravin
