#pragma once

namespace floravin {

// What Qt WebEngine (the garden viewer) needs before the QApplication is made: shared
// OpenGL contexts, and, when the process runs as root, Chromium's sandbox switched off
// (Chromium refuses to start as root with it). A sandbox setting already in the
// environment is left as it is. WebEngine's report of its OpenGL set-up (logging category
// qt.webenginecontext) is silenced.
void PrepareWebEngine();

}  // namespace floravin
