#include "net/curl_share.h"

#include <array>
#include <mutex>
#include <vector>

namespace floravin::curl_share {
namespace {

// Idle handles kept for reuse; more than this many idle at once are closed. A sweep reading
// up to 8 gardens ahead, its own actions, the tracker and the buttons may all hold one at
// once, and each handle given back keeps its connection alive for the next.
constexpr std::size_t kMaxIdleHandles = 16;

// One process-wide instance, created on first use (thread-safe) and never destroyed:
// exchanges on worker threads may still be running while the process exits.
class CurlShare {
 public:
  static CurlShare& Instance() {
    static CurlShare* const session = new CurlShare;
    return *session;
  }

  CURL* Acquire() {
    CURL* handle = nullptr;
    {
      std::lock_guard lock(poolMutex_);
      if (!idle_.empty()) {
        handle = idle_.back();
        idle_.pop_back();
      }
    }
    if (!handle) handle = curl_easy_init();
    if (handle) curl_easy_setopt(handle, CURLOPT_SHARE, share_);
    return handle;
  }

  void Release(CURL* handle) {
    // Reset clears every option and callback of the last exchange; the idle connections
    // stay. libcurl 7.88 loses (leaks) a cookie-file list on reset, so that list is let go
    // first; this also detaches the handle from the jar until Acquire attaches it again.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
    curl_easy_reset(handle);
    {
      std::lock_guard lock(poolMutex_);
      if (idle_.size() < kMaxIdleHandles) {
        idle_.push_back(handle);
        return;
      }
    }
    curl_easy_cleanup(handle);
  }

 private:
  CurlShare() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    // Only the cookie jar and the DNS cache are shared. libcurl does not support a
    // connection cache shared by concurrent threads; each pooled handle keeps its own.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CurlShare*>(self)->MutexFor(data).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CurlShare*>(self)->MutexFor(data).unlock();
  }
  std::mutex& MutexFor(curl_lock_data data) {
    const auto index = static_cast<std::size_t>(data);
    return shareMutexes_[index < shareMutexes_.size() ? index : 0];
  }

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> shareMutexes_;  // one per kind of data
  std::mutex poolMutex_;
  std::vector<CURL*> idle_;
};

}  // namespace

Lease::Lease() : handle_(CurlShare::Instance().Acquire()) {}

Lease::~Lease() {
  if (handle_) CurlShare::Instance().Release(handle_);
}

}  // namespace floravin::curl_share
