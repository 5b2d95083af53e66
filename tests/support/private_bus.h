#pragma once

#include <signal.h>
#include <spawn.h>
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
    for (int i = 0; i < 500 && !std::filesystem::exists(folder_.Path() / "bus"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0 && std::filesystem::exists(folder_.Path() / "bus"); }
  const std::string& Address() const { return address_; }

 private:
  TempFolder folder_;
  std::string address_;
  pid_t pid_ = -1;
};

}  // namespace floravin::testing
