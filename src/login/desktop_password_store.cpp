// The password store on the desktop's Secret Service (libsecret).
#include <dlfcn.h>
#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "login/password_store.h"

namespace floravin {
namespace {

constexpr const char* kNumberAttribute = "number";

// libsecret and the GLib libraries under it (GIO, GObject, libmount, libblkid, SELinux, ...)
// are loaded the first time a session bus is known to be there, not at start: a run without a
// keyring (a server, a container, the tests) never maps them. The header gives the types; each
// entry is looked up by the name of the function it stands for.
struct SecretLibrary {
  decltype(&g_cancellable_new) cancellableNew;
  decltype(&g_cancellable_cancel) cancellableCancel;
  decltype(&g_object_unref) objectUnref;
  decltype(&g_error_free) errorFree;
  decltype(&g_hash_table_lookup) hashTableLookup;
  decltype(&g_hash_table_unref) hashTableUnref;
  decltype(&g_list_free_full) listFreeFull;
  decltype(&secret_service_get_sync) serviceGetSync;
  decltype(&secret_password_search_sync) passwordSearchSync;
  decltype(&secret_password_store_sync) passwordStoreSync;
  decltype(&secret_password_clear_sync) passwordClearSync;
  decltype(&secret_retrievable_retrieve_secret_sync) retrieveSecretSync;
  decltype(&secret_retrievable_get_attributes) retrievableGetAttributes;
  decltype(&secret_value_get_text) valueGetText;
  decltype(&secret_value_unref) valueUnref;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loads libsecret once for the process (it is never unloaded: GLib cannot be); null when it is
// not installed or lacks a function.
const SecretLibrary* LoadSecretLibrary() {
  static const std::optional<SecretLibrary> loaded = []() -> std::optional<SecretLibrary> {
    void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    // dlsym on the library's handle also finds what its own dependencies (GLib) define.
    SecretLibrary l{};
    const bool found =
        Find(library, "g_cancellable_new", l.cancellableNew) &&
        Find(library, "g_cancellable_cancel", l.cancellableCancel) &&
        Find(library, "g_object_unref", l.objectUnref) &&
        Find(library, "g_error_free", l.errorFree) &&
        Find(library, "g_hash_table_lookup", l.hashTableLookup) &&
        Find(library, "g_hash_table_unref", l.hashTableUnref) &&
        Find(library, "g_list_free_full", l.listFreeFull) &&
        Find(library, "secret_service_get_sync", l.serviceGetSync) &&
        Find(library, "secret_password_search_sync", l.passwordSearchSync) &&
        Find(library, "secret_password_store_sync", l.passwordStoreSync) &&
        Find(library, "secret_password_clear_sync", l.passwordClearSync) &&
        Find(library, "secret_retrievable_retrieve_secret_sync", l.retrieveSecretSync) &&
        Find(library, "secret_retrievable_get_attributes", l.retrievableGetAttributes) &&
        Find(library, "secret_value_get_text", l.valueGetText) &&
        Find(library, "secret_value_unref", l.valueUnref);
    if (!found) return std::nullopt;
    return l;
  }();
  return loaded ? &*loaded : nullptr;
}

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
bool ProbeSecretService(const SecretLibrary& secret, std::chrono::milliseconds limit) {
  struct Probe {
    explicit Probe(const SecretLibrary& library) : secret(library) {}
    const SecretLibrary& secret;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool reachable = false;
    GCancellable* cancellable = secret.cancellableNew();
    ~Probe() { secret.objectUnref(cancellable); }
  };
  auto probe = std::make_shared<Probe>(secret);
  std::thread([probe] {
    const SecretLibrary& secret = probe->secret;
    GError* error = nullptr;
    SecretService* service =
        secret.serviceGetSync(SECRET_SERVICE_OPEN_SESSION, probe->cancellable, &error);
    const bool ok = service != nullptr && error == nullptr;
    if (error != nullptr) secret.errorFree(error);
    if (service != nullptr) secret.objectUnref(service);
    std::lock_guard lock(probe->mutex);
    probe->reachable = ok;
    probe->done = true;
    probe->finished.notify_all();
  }).detach();
  std::unique_lock lock(probe->mutex);
  if (!probe->finished.wait_for(lock, limit, [&] { return probe->done; })) {
    secret.cancellableCancel(probe->cancellable);
    return false;
  }
  return probe->reachable;
}

class DesktopPasswordStore final : public PasswordStore {
 public:
  explicit DesktopPasswordStore(std::chrono::milliseconds probeLimit) : probeLimit_(probeLimit) {}

  bool Available() override {
    std::lock_guard lock(mutex_);
    if (!probed_) {
      if (SessionBusKnown()) secret_ = LoadSecretLibrary();
      available_ = secret_ != nullptr && ProbeSecretService(*secret_, probeLimit_);
      probed_ = true;
    }
    return available_;
  }

  std::optional<KeptPassword> Load() override {
    if (!Available()) return std::nullopt;
    GError* error = nullptr;
    // No attributes: any item of this program's schema (there is at most one).
    GList* found = secret_->passwordSearchSync(
        Schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error, nullptr);
    Forget(error);
    std::optional<KeptPassword> kept;
    if (found != nullptr) {
      auto* item = static_cast<SecretRetrievable*>(found->data);
      GError* secretError = nullptr;
      SecretValue* value = secret_->retrieveSecretSync(item, nullptr, &secretError);
      Forget(secretError);
      if (value != nullptr) {
        const gchar* text = secret_->valueGetText(value);
        if (text != nullptr) {
          kept = KeptPassword{};
          kept->password = text;
          GHashTable* attributes = secret_->retrievableGetAttributes(item);
          if (attributes != nullptr) {
            const auto* number =
                static_cast<const gchar*>(secret_->hashTableLookup(attributes, kNumberAttribute));
            if (number != nullptr) kept->number = number;
            secret_->hashTableUnref(attributes);
          }
        }
        secret_->valueUnref(value);
      }
    }
    secret_->listFreeFull(found, secret_->objectUnref);
    return kept;
  }

  bool Save(std::string_view number, std::string_view password) override {
    if (!Available() || !Clear()) return false;
    const std::string key(number);
    const std::string secret(password);
    const std::string label = "Floravin 登陆密码 (QQ号码 " + key + ")";
    GError* error = nullptr;
    const gboolean stored = secret_->passwordStoreSync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
        kNumberAttribute, key.c_str(), nullptr);
    Forget(error);
    return stored;
  }

  bool Clear() override {
    if (!Available()) return false;
    GError* error = nullptr;
    // No attributes: every item of this program's schema.
    secret_->passwordClearSync(Schema(), nullptr, &error, nullptr);
    const bool ok = error == nullptr;
    Forget(error);
    return ok;
  }

 private:
  void Forget(GError* error) const {
    if (error != nullptr) secret_->errorFree(error);
  }

  std::chrono::milliseconds probeLimit_;
  std::mutex mutex_;
  bool probed_ = false;
  bool available_ = false;
  // Set by the first Available(); only read once it said yes.
  const SecretLibrary* secret_ = nullptr;
};

}  // namespace

std::unique_ptr<PasswordStore> MakeDesktopPasswordStore(std::chrono::milliseconds probeLimit) {
  return std::make_unique<DesktopPasswordStore>(probeLimit);
}

}  // namespace floravin
