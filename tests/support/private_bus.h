#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace floravin::testing {

// A message bus of the test's own (dbus-daemon with the session bus's rules, on a socket in a
// temporary folder); nothing on the machine's system bus is ever touched.
class PrivateBus {
 public:
  PrivateBus() {
    address_ = "unix:path=" + (folder_.Path() / "bus").string();
    std::vector<std::string> args = {"/usr/bin/dbus-daemon", "--session", "--nofork",
                                     "--address=" + address_};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (!std::filesystem::exists(args[0]) ||
        posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    // The socket file appears when the daemon binds it, a moment before it listens: wait
    // until a connection is taken.
    for (int i = 0; i < 500 && !Accepting(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0 && Accepting(); }
  const std::string& Address() const { return address_; }

 private:
  bool Accepting() const {
    const std::string path = (folder_.Path() / "bus").string();
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool taken =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
  }

  TempFolder folder_;
  std::string address_;
  pid_t pid_ = -1;
};

}  // namespace floravin::testing
