// floravin-viewer: the garden viewer as a process of its own, started by the window program
// (功能_进入农场) with its channel as descriptor 3. It reads the page and the login from the
// channel, shows them in its one window, and ends when that window closes or the channel does.
#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "handlers/garden_viewer_page.h"
#include "qt/garden_viewer_window.h"
#include "qt/program_font.h"
#include "qt/web_engine_setup.h"

// Chromium inside Qt WebEngine leaks on purpose at exit and frees some of its objects through
// a type of another size; system libraries keep what they cannot free: not faults of ours.
// Read by the sanitizers of a sanitizer build; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n"
         "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libEGL\nleak:libGLX\n"
         "leak:libX11.so\nleak:libxcb\n";
}
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {

constexpr int kChannel = floravin::kViewerChannelFd;

void Reply(const std::string& line) {
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t wrote = ::send(kChannel, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0 && errno != EINTR) return;  // the program has gone; its end is read next
    if (wrote > 0) sent += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The channel is the viewer's alone: the web engine's own processes do not inherit it.
  if (::fcntl(kChannel, F_SETFD, FD_CLOEXEC) != 0) return 2;
  floravin::PrepareWebEngine();
  QApplication app(argc, argv);
  floravin::ApplyProgramFont();

  floravin::GardenViewerSession session(Reply);
  floravin::ViewerMessageReader reader;
  QSocketNotifier notifier(kChannel, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
    char chunk[4096];
    const ssize_t got = ::read(kChannel, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) return;
    if (got <= 0) {
      // The program has ended or let the viewer go.
      notifier.setEnabled(false);
      QApplication::quit();
      return;
    }
    reader.Append(std::string_view(chunk, static_cast<std::size_t>(got)));
    while (auto message = reader.Next()) session.Take(*message);
  });
  // The one window closed (deleted on close) is the viewer's end.
  return QApplication::exec();
}
