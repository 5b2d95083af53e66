/*
 * Runs the viewer program as a child process and exchanges messages with it over a socket pair.
 * Start creates the pair and the process, Send writes to it, and a socket notifier has ReadChannel
 * take in the replies. The end of the channel, not the exit of the process, counts as the end of a
 * viewer: its id then moves from pid_ to ending_, where Reap polls until the exit status can be
 * collected. A positive pid_ therefore means that a viewer can be written to, and decides between
 * raising and starting one.
 */
#include "qt/garden_viewer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "qt/window_binder.h"

// POSIX leaves this declaration to the program; Start passes it on so that the viewer inherits the
// environment.
extern char** environ;

namespace floravin {
namespace {

std::filesystem::path ViewerBesideThisProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the bare name remains, which posix_spawn looks up in the working
  // directory, not in PATH.
  return (error ? std::filesystem::path() : self.parent_path()) / "floravin-viewer";
}

// The log line for a viewer that has ended with status; empty for an ordinary end.
std::string EndedLine(int status) {
  if (WIFSIGNALED(status)) return GardenViewerEndedMessage(WTERMSIG(status), 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return GardenViewerEndedMessage(0, WEXITSTATUS(status));
  }
  return {};
}

}  // namespace

GardenViewer::GardenViewer(ServiceAddresses addresses, std::filesystem::path storageFolder,
                           ActivityLog& log, QObject* parent)
    : QObject(parent),
      addresses_(std::move(addresses)),
      storageFolder_(std::move(storageFolder)),
      log_(log),
      program_(ViewerBesideThisProgram()),
      reaper_(new QTimer(this)) {
  // The timer runs only while ending_ has entries: ReadChannel starts it and Reap stops it.
  reaper_->setInterval(50);
  connect(reaper_, &QTimer::timeout, this, [this] { Reap(); });
}

GardenViewer::~GardenViewer() {
  if (pid_ > 0) ending_.push_back(pid_);
  CloseChannel();
  // A viewer ends when its channel closes; one that does not within a few seconds is killed.
  for (const pid_t pid : ending_) {
    bool ended = false;
    // 150 tries 20 ms apart allow about 3 seconds for each process, one after the other.
    for (int i = 0; i < 150 && !ended; ++i) {
      // An error also counts as ended, so a process that is no longer there to wait for causes no
      // delay.
      ended = ::waitpid(pid, nullptr, WNOHANG) != 0;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
}

void GardenViewer::OpenGardenViewer() {
  if (pid_ > 0) {
    Send(ViewerLine("raise"));
    return;
  }
  if (!Start()) return;
  Send(ViewerLoadMessages(GardenViewerStartPage(addresses_), storageFolder_.string()));
}

void GardenViewer::SignedInAgain() {
  // The storage folder is left out because the viewer sets up its profile just once, at its first
  // load.
  if (pid_ > 0) Send(ViewerLoadMessages(GardenViewerStartPage(addresses_)));
}

void GardenViewer::AttachTo(WindowBinder& mainWindow) {
  mainWindow.On(kEnterGardenButton, ControlEvent::Clicked,
                [this](const ControlInput&) { OpenGardenViewer(); });
}

bool GardenViewer::Start() {
  int ends[2];
  // Close-on-exec keeps this process's end out of the viewer. If the viewer inherited it, the
  // channel would stay open from its own side and it would never see the end.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    log_.LogActivity("我的花园: 无法启动窗口: " + std::string(std::strerror(errno)));
    return false;
  }
  // The viewer's end becomes its descriptor kViewerChannelFd (without close-on-exec). Should
  // it have that number already, a copy elsewhere keeps dup2 from being a no-op.
  if (ends[1] == kViewerChannelFd) {
    const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kViewerChannelFd + 1);
    ::close(ends[1]);
    ends[1] = moved;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kViewerChannelFd);
  const std::string program = program_.string();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so the message below uses that and not errno.
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  // Once the viewer has its end, this process gives up its copy; while that stayed open, reading
  // would never report that the viewer is gone.
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (failed != 0) {
    ::close(ends[0]);
    log_.LogActivity("我的花园: 无法启动 " + program + ": " + std::strerror(failed));
    return false;
  }
  // The members are set only after a successful start, so after a failed one the next press simply
  // tries again.
  pid_ = pid;
  channel_ = ends[0];
  ::fcntl(channel_, F_SETFL, ::fcntl(channel_, F_GETFL) | O_NONBLOCK);
  // A fresh reader drops any half message left by an earlier viewer.
  reader_ = ViewerMessageReader();
  notifier_ = new QSocketNotifier(channel_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadChannel(); });
  return true;
}

void GardenViewer::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (channel_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a viewer that has gone into an error; otherwise SIGPIPE would
    // end this program. A write may take only part of the bytes, hence the loop.
    const ssize_t wrote =
        ::send(channel_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EAGAIN) {
      // A few lines never fill the socket's buffer unless the viewer has stopped reading.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (wrote < 0 && errno != EINTR) {
      return;  // the viewer has gone; its channel's end is read next
    }
  }
}

void GardenViewer::ReadChannel() {
  for (;;) {
    char chunk[4096];
    const ssize_t got = ::read(channel_, chunk, sizeof chunk);
    if (got > 0) {
      reader_.Append(std::string_view(chunk, static_cast<std::size_t>(got)));
      // One chunk can complete several messages, so the reader is emptied before the next read.
      while (auto message = reader_.Next()) {
        if (message->kind == "failed" && message->fields.size() == 1) {
          log_.LogActivity(GardenPageFailedMessage(message->fields[0]));
        }
        if (observer_) observer_(*message);
      }
      continue;
    }
    // Nothing more to read for now; the notifier fires again when there is. A result of 0 or
    // another error means the channel has ended.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // The viewer has ended (its window closed, or a crash): the next press starts anew.
    ending_.push_back(pid_);
    pid_ = -1;
    CloseChannel();
    // The process may already be gone; the timer is needed only when it closed its channel before
    // it finished exiting.
    Reap();
    if (!ending_.empty()) reaper_->start();
    return;
  }
}

void GardenViewer::CloseChannel() {
  // The notifier goes before its descriptor is closed, so it never watches a number that may be
  // reused.
  delete notifier_;
  notifier_ = nullptr;
  if (channel_ >= 0) ::close(channel_);
  channel_ = -1;
}

void GardenViewer::Reap() {
  std::erase_if(ending_, [this](pid_t pid) {
    int status = 0;
    const pid_t waited = ::waitpid(pid, &status, WNOHANG);
    // 0 means still running, so the entry stays for the next tick. An error removes it without a
    // log line, as there is no status to report.
    if (waited == 0) return false;
    if (waited == pid) {
      if (const std::string line = EndedLine(status); !line.empty()) log_.LogActivity(line);
    }
    return true;
  });
  if (ending_.empty()) reaper_->stop();
}

}  // namespace floravin
