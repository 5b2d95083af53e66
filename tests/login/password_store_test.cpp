/*
 * Checks two kinds of password store through the same calls: the in-memory one must save, load and
 * clear, and the desktop one must report itself unusable quickly when no session bus answers. The
 * desktop cases change the process environment first, then make the store, then run the shared
 * refusal checks and bound the time taken. ScopedEnvironment puts the variables back afterwards,
 * and SilentBus supplies a socket that accepts connections but never replies.
 */
#include "login/password_store.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace floravin {
namespace {

TEST(MemoryPasswordStore, KeepsOnePasswordWithItsNumber) {
  MemoryPasswordStore store;
  EXPECT_TRUE(store.Available());
  EXPECT_FALSE(store.Load());
  EXPECT_TRUE(store.Save("10001", "rose123"));
  EXPECT_EQ(store.Load(), (KeptPassword{"10001", "rose123"}));
  EXPECT_TRUE(store.Save("20002", "tulip"));
  EXPECT_EQ(store.Load(), (KeptPassword{"20002", "tulip"})) << "the newest replaces the old";
  EXPECT_TRUE(store.Clear());
  EXPECT_FALSE(store.Load());
}

TEST(MemoryPasswordStore, UnavailableKeepsNothing) {
  MemoryPasswordStore store(false);
  EXPECT_FALSE(store.Available());
  EXPECT_FALSE(store.Save("10001", "rose123"));
  EXPECT_FALSE(store.Load());
  EXPECT_FALSE(store.Clear());
}

// Sets environment variables for the test's duration.
class ScopedEnvironment {
 public:
  // The old value is copied into a string before the change, because setenv or unsetenv may
  // invalidate what getenv returned. A null value removes the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    // Undone newest first, so a name set twice ends at the value it had before the first Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  // nullopt records that the variable was absent, which is restored by unsetting it and not by an
  // empty value.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void ExpectUnusable(PasswordStore& store) {
  EXPECT_FALSE(store.Available());
  EXPECT_FALSE(store.Save("10001", "rose123"));
  EXPECT_FALSE(store.Load());
  EXPECT_FALSE(store.Clear());
}

TEST(DesktopPasswordStore, WithoutASessionBusItIsUnavailableAtOnce) {
  ScopedEnvironment environment;
  environment.Set("DBUS_SESSION_BUS_ADDRESS", nullptr);
  environment.Set("XDG_RUNTIME_DIR", nullptr);
  const auto start = std::chrono::steady_clock::now();
  auto store = MakeDesktopPasswordStore();
  ExpectUnusable(*store);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // Nor is the keyring library (and GLib under it) loaded for nothing.
  EXPECT_EQ(dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// A bus address whose socket takes connections and never says a word.
class SilentBus {
 public:
  // The socket is bound and listening before the thread starts, so a client can connect as soon as
  // the constructor returns.
  explicit SilentBus(const std::filesystem::path& path) : path_(path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 8), 0);
    accepter_ = std::thread([this] {
      for (;;) {
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        // Connections stay open, since closing one would tell the client at once that the bus is
        // gone and the time limit would go untried.
        connections_.push_back(connection);
      }
    });
  }
  ~SilentBus() {
    // Shutting the listener down wakes the thread blocked in accept, whose error return ends its
    // loop. The join comes before connections_ is read, so the two threads never use the vector
    // together.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    accepter_.join();
    for (int connection : connections_) close(connection);
  }
  std::string Address() const { return "unix:path=" + path_.string(); }

 private:
  std::filesystem::path path_;
  int listener_ = -1;
  std::thread accepter_;
  std::vector<int> connections_;
};

TEST(DesktopPasswordStore, ABusThatNeverAnswersCountsAsUnavailableWithinTheLimit) {
  testing::TempFolder folder;
  SilentBus bus(folder.Path() / "bus");
  ScopedEnvironment environment;
  environment.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
  const auto start = std::chrono::steady_clock::now();
  auto store = MakeDesktopPasswordStore(std::chrono::milliseconds(300));
  ExpectUnusable(*store);
  // Even a full 300 ms wait in each of the four calls, 1.2 s in all, stays below this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // A bus was there, so the keyring library was loaded and asked (and every function found).
  EXPECT_NE(dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace floravin
