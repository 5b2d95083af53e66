#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class QEvent;

// Handing work to the GUI thread from any thread. Qt's own hand-over (queued calls, posted
// events) orders the two threads with locks the race detector cannot see inside the Qt
// libraries, so a functor queued through Qt looks like a race between the thread that made
// it and the thread that runs it. Here the work waits in a queue of our own under a
// std::mutex, and the GUI thread is only woken by a bare event that our code never reads.
namespace floravin {

// Wakes receiver on its own thread: its customEvent() is called there. For objects that
// keep what is to be done in an inbox of their own. The receiver must not read the event:
// it was made on the waking thread, and only Qt's hidden hand-over orders the two.
void WakeOnItsThread(QObject* receiver);

// What other threads hand to one QObject (the receiver, living on the GUI thread), waiting
// under a std::mutex until the receiver takes it. Pending is what has come since the last
// Take: a queue, or a set of marks that coalesce; Put adds to it and Take hands all of it
// over at once, so the race detector sees every hand-over through the mutex.
//
// The first Put after a Take wakes the receiver (WakeOnItsThread): its customEvent() calls
// Take. Later Puts add to what waits until then, without waking it again, so any number of
// Puts cost one wake-up per pass of the event loop. What one thread puts is taken in the
// order it put it.
//
// The receiver closes the inbox in its destructor. A Put after that does nothing, and what
// was waiting is destroyed untaken; a wake-up already posted goes with the receiver (Qt
// drops the events posted to an object it destroys). An inbox that callbacks on other
// threads may still reach once the receiver is gone is held by a std::shared_ptr that they
// share.
//
// Usage:
//   struct Marks { std::set<std::string> names; };
//   auto inbox = std::make_shared<GuiThreadInbox<Marks>>(this);        // in the receiver
//   inbox->Put([&](Marks& m) { m.names.insert(name); });               // on any thread
//   void Receiver::customEvent(QEvent*) { Draw(inbox_->Take()); }      // on the GUI thread
//   Receiver::~Receiver() { inbox_->Close(); }
template <typename Pending>
class GuiThreadInbox {
 public:
  explicit GuiThreadInbox(QObject* receiver) : receiver_(receiver) {}
  GuiThreadInbox(const GuiThreadInbox&) = delete;
  GuiThreadInbox& operator=(const GuiThreadInbox&) = delete;

  // Any thread: add(Pending&) with the inbox held (it must not wait for the GUI thread),
  // then the wake-up when none is on its way. Once closed, add is not called.
  template <typename Add>
  void Put(Add&& add) {
    std::lock_guard lock(mutex_);
    if (!receiver_) return;
    std::forward<Add>(add)(pending_);
    if (wakeQueued_) return;
    wakeQueued_ = true;
    WakeOnItsThread(receiver_);
  }

  // The receiver's thread: everything put since the last Take, leaving the inbox empty.
  Pending Take() {
    Pending taken{};
    std::lock_guard lock(mutex_);
    std::swap(taken, pending_);
    wakeQueued_ = false;
    return taken;
  }

  // The receiver's thread, from its destructor: later Puts do nothing; what waits is
  // destroyed, outside the lock.
  void Close() {
    Pending dropped{};
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    std::swap(dropped, pending_);
  }

 private:
  std::mutex mutex_;
  Pending pending_{};        // under mutex_
  bool wakeQueued_ = false;  // under mutex_
  QObject* receiver_;        // under mutex_; null once closed
};

// Tasks run on the GUI thread, handed over from any thread through a GuiThreadInbox.
class GuiThreadTasks final : public QObject {
 public:
  explicit GuiThreadTasks(QObject* parent = nullptr);
  // Tasks not yet run are dropped (destroyed unrun).
  ~GuiThreadTasks() override;

  // Runs task on this object's thread: at once when called there, else queued.
  void Run(std::function<void()> task);
  // Queues task for this object's thread, from any thread.
  void Post(std::function<void()> task);

 protected:
  void customEvent(QEvent* event) override;

 private:
  GuiThreadInbox<std::vector<std::function<void()>>> inbox_{this};
};

}  // namespace floravin
