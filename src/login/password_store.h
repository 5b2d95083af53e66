#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace floravin {

// A password with the account number it belongs to.
struct KeptPassword {
  std::string number;
  std::string password;
  friend bool operator==(const KeptPassword&, const KeptPassword&) = default;
};

// Where the login window remembers a password: never in the settings file, only in a store
// made for secrets (the desktop's keyring). It keeps at most one password, filed under the
// account number it belongs to. Calls may block (a keyring may ask the user to unlock it):
// never call them on the GUI thread. Any thread may call them.
class PasswordStore {
 public:
  virtual ~PasswordStore() = default;
  // Whether passwords can be kept at all. The first call may take a moment (it looks for the
  // keyring, within a time limit); the answer holds for the rest of the run.
  virtual bool Available() = 0;
  // The password kept; nothing when there is none or the store is unavailable.
  virtual std::optional<KeptPassword> Load() = 0;
  // Keeps password for number in place of any password kept before; false when it could not.
  virtual bool Save(std::string_view number, std::string_view password) = 0;
  // Forgets every password this program kept; false when the store could not be reached.
  virtual bool Clear() = 0;
};

// A store in memory, for tests: available unless told otherwise.
class MemoryPasswordStore final : public PasswordStore {
 public:
  explicit MemoryPasswordStore(bool available = true) : available_(available) {}

  bool Available() override;
  std::optional<KeptPassword> Load() override;
  bool Save(std::string_view number, std::string_view password) override;
  bool Clear() override;

  // What the store holds, for tests to look at.
  std::optional<KeptPassword> Contents() const;

 private:
  mutable std::mutex mutex_;
  bool available_;
  std::optional<KeptPassword> kept_;
};

// The desktop's secret store through libsecret (the Secret Service on the D-Bus session
// bus, as GNOME Keyring and KWallet offer it), under a schema of this program keyed by
// account number. Without a session bus it is unavailable at once, without starting one;
// a keyring that does not answer within probeLimit counts as unavailable for the run.
std::unique_ptr<PasswordStore> MakeDesktopPasswordStore(
    std::chrono::milliseconds probeLimit = std::chrono::seconds(3));

}  // namespace floravin
