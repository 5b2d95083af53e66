#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

class QEvent;

// Handing work to the GUI thread from any thread. Qt's own hand-over (queued calls, posted
// events) orders the two threads with locks the race detector cannot see inside the Qt
// libraries, so a functor queued through Qt looks like a race between the thread that made
// it and the thread that runs it. Here the work waits in a queue of our own under a
// std::mutex, and the GUI thread is only woken by a bare event that our code never reads.
namespace floravin {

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
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;  // under mutex_
  bool wakeQueued_ = false;                   // under mutex_
};

// Wakes receiver on its own thread: its customEvent() is called there. For objects that
// keep what is to be done in an inbox of their own. The receiver must not read the event:
// it was made on the waking thread, and only Qt's hidden hand-over orders the two.
void WakeOnItsThread(QObject* receiver);

}  // namespace floravin
