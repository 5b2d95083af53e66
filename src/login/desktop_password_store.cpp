// The password store on the desktop's Secret Service (libsecret).
#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "login/password_store.h"

namespace floravin {
namespace {

constexpr const char* kNumberAttribute = "number";

const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.floravin.LoginPassword",
                                      SECRET_SCHEMA_NONE,
                                      {{kNumberAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Whether a session bus can be reached without starting one: GLib would otherwise try to
// launch a bus of its own when no address is known.
bool SessionBusKnown() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// Asks the Secret Service for a session, giving up after limit. True when it answered.
// The probe runs on a thread of its own that is cancelled, not waited for, once the limit
// has passed: a bus that never answers holds up nothing.
bool ProbeSecretService(std::chrono::milliseconds limit) {
  struct Probe {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool reachable = false;
    GCancellable* cancellable = g_cancellable_new();
    ~Probe() { g_object_unref(cancellable); }
  };
  auto probe = std::make_shared<Probe>();
  std::thread([probe] {
    GError* error = nullptr;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, probe->cancellable, &error);
    const bool ok = service != nullptr && error == nullptr;
    if (error != nullptr) g_error_free(error);
    if (service != nullptr) g_object_unref(service);
    std::lock_guard lock(probe->mutex);
    probe->reachable = ok;
    probe->done = true;
    probe->finished.notify_all();
  }).detach();
  std::unique_lock lock(probe->mutex);
  if (!probe->finished.wait_for(lock, limit, [&] { return probe->done; })) {
    g_cancellable_cancel(probe->cancellable);
    return false;
  }
  return probe->reachable;
}

void Forget(GError* error) {
  if (error != nullptr) g_error_free(error);
}

class DesktopPasswordStore final : public PasswordStore {
 public:
  explicit DesktopPasswordStore(std::chrono::milliseconds probeLimit) : probeLimit_(probeLimit) {}

  bool Available() override {
    std::lock_guard lock(mutex_);
    if (!probed_) {
      available_ = SessionBusKnown() && ProbeSecretService(probeLimit_);
      probed_ = true;
    }
    return available_;
  }

  std::optional<KeptPassword> Load() override {
    if (!Available()) return std::nullopt;
    GError* error = nullptr;
    // No attributes: any item of this program's schema (there is at most one).
    GList* found = secret_password_search_sync(
        Schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error, nullptr);
    Forget(error);
    std::optional<KeptPassword> kept;
    if (found != nullptr) {
      auto* item = static_cast<SecretRetrievable*>(found->data);
      GError* secretError = nullptr;
      SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &secretError);
      Forget(secretError);
      if (value != nullptr) {
        const gchar* text = secret_value_get_text(value);
        if (text != nullptr) {
          kept = KeptPassword{};
          kept->password = text;
          GHashTable* attributes = secret_retrievable_get_attributes(item);
          if (attributes != nullptr) {
            const auto* number =
                static_cast<const gchar*>(g_hash_table_lookup(attributes, kNumberAttribute));
            if (number != nullptr) kept->number = number;
            g_hash_table_unref(attributes);
          }
        }
        secret_value_unref(value);
      }
    }
    g_list_free_full(found, g_object_unref);
    return kept;
  }

  bool Save(std::string_view number, std::string_view password) override {
    if (!Available() || !Clear()) return false;
    const std::string key(number);
    const std::string secret(password);
    const std::string label = "Floravin 登陆密码 (QQ号码 " + key + ")";
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
        kNumberAttribute, key.c_str(), nullptr);
    Forget(error);
    return stored;
  }

  bool Clear() override {
    if (!Available()) return false;
    GError* error = nullptr;
    // No attributes: every item of this program's schema.
    secret_password_clear_sync(Schema(), nullptr, &error, nullptr);
    const bool ok = error == nullptr;
    Forget(error);
    return ok;
  }

 private:
  std::chrono::milliseconds probeLimit_;
  std::mutex mutex_;
  bool probed_ = false;
  bool available_ = false;
};

}  // namespace

std::unique_ptr<PasswordStore> MakeDesktopPasswordStore(std::chrono::milliseconds probeLimit) {
  return std::make_unique<DesktopPasswordStore>(probeLimit);
}

}  // namespace floravin
