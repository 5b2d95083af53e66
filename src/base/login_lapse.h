#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace floravin {

// Whether the game server has said the login lapsed ("您还没有登录"), and who deals with it.
// Every piece of game work that meets the lapsed answer reports it here; only the first
// report after a sign-in starts the handling, however many lanes meet the answer. While the
// login is lapsed, work sends nothing new: timers post nothing, a sweep stops after the
// friend under way, the tracker holds its due rows. Any thread may call it.
class LoginLapse {
 public:
  // Called by the first report after a sign-in, on the reporting thread, with what was
  // being done and the answer's text. It must return at once (it posts the handling).
  using Handler = std::function<void(const std::string& what, const std::string& answer)>;

  void SetHandler(Handler handler);

  // The game server said the login lapsed. True for the first report since the last
  // sign-in (the handler was called), false when the lapse is already known.
  bool Report(const std::string& what, const std::string& answer);
  bool Lapsed() const;
  // Signed in again: work may send again, and the next lapse is handled afresh.
  void SignedInAgain();

 private:
  mutable std::mutex mutex_;
  Handler handler_;
  bool lapsed_ = false;
};

}  // namespace floravin
