/*
 * Checks how work reaches the GUI thread from other threads, through GuiThreadInbox and through
 * GuiThreadTasks. Plain std::threads put entries or post tasks while the test's own thread, which
 * is the GUI thread, pumps events in WaitFor so that they can arrive. The inbox tests go through
 * InboxReceiver, a small QObject that turns a wake-up event into one batch for a callback. Both
 * halves look at thread, order and loss, and at what becomes of queued work once its receiver or
 * owner is gone.
 */
#include "qt/gui_thread_tasks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "gui_test_helpers.h"

namespace floravin {
namespace {

using testing::WaitFor;

// A receiver as the window's objects have one: it takes its inbox when woken and closes the
// inbox when it goes; what it takes goes to taken.
template <typename Pending>
class InboxReceiver final : public QObject {
 public:
  explicit InboxReceiver(std::function<void(Pending)> taken)
      : inbox(std::make_shared<GuiThreadInbox<Pending>>(this)), taken_(std::move(taken)) {}
  // The inbox was given this object's address and, being shared, can outlive it, so it has to be
  // closed before the object goes.
  ~InboxReceiver() override { inbox->Close(); }

  const std::shared_ptr<GuiThreadInbox<Pending>> inbox;

 protected:
  // One event hands over everything gathered so far, so a batch may hold many puts.
  void customEvent(QEvent*) override { taken_(inbox->Take()); }

 private:
  std::function<void(Pending)> taken_;
};

TEST(GuiThreadInbox, PutsFromManyThreadsAreTakenOnTheGuiThreadEachThreadsInOrderAndNoneLost) {
  constexpr int kThreads = 4;
  constexpr int kPutsEach = 500;
  using Marks = std::vector<std::pair<int, int>>;  // the putting thread, its count
  std::vector<std::vector<int>> seen(kThreads);    // only touched on the GUI thread
  int wakeUps = 0, emptyWakeUps = 0, offTheGuiThread = 0, taken = 0;
  QThread* const gui = QThread::currentThread();
  InboxReceiver<Marks> receiver([&](Marks marks) {
    ++wakeUps;
    if (marks.empty()) ++emptyWakeUps;
    if (QThread::currentThread() != gui) ++offTheGuiThread;
    for (const auto& [t, i] : marks) seen[t].push_back(i);
    taken += static_cast<int>(marks.size());
  });
  std::vector<std::thread> putters;
  for (int t = 0; t < kThreads; ++t) {
    putters.emplace_back([&receiver, t] {
      for (int i = 0; i < kPutsEach; ++i)
        receiver.inbox->Put([t, i](Marks& marks) { marks.emplace_back(t, i); });
    });
  }
  // EXPECT rather than ASSERT: after a timeout the test must still reach the joins, since
  // destroying a joinable std::thread ends the process.
  EXPECT_TRUE(WaitFor([&] { return taken == kThreads * kPutsEach; }));
  for (auto& putter : putters) putter.join();
  // Delivers a wake-up that may still be queued after the last entry was taken, so that an empty
  // one would be counted below.
  QApplication::processEvents();
  EXPECT_EQ(taken, kThreads * kPutsEach);
  EXPECT_EQ(offTheGuiThread, 0);
  // Puts that come while a wake-up is on its way ride on it: none wakes the receiver to an
  // empty inbox.
  EXPECT_EQ(emptyWakeUps, 0);
  EXPECT_LE(wakeUps, kThreads * kPutsEach);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPutsEach)) << "thread " << t;
    // With the size known to be 500, finding i at index i rules out loss, repeats and reordering
    // together.
    for (int i = 0; i < kPutsEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(GuiThreadInbox, PutsRacingTheReceiversEndAreDroppedAndNothingIsTakenAfterIt) {
  // Each put holds the token; what the inbox drops lets go of it.
  using Tokens = std::vector<std::shared_ptr<const int>>;
  auto token = std::make_shared<const int>(0);
  std::atomic<bool> closed{false}, stop{false};
  std::atomic<int> puts{0}, addedAfterClose{0};
  int taken = 0;
  bool ended = false;
  int takenAfterEnd = 0;
  auto receiver = std::make_unique<InboxReceiver<Tokens>>([&](Tokens tokens) {
    if (ended) ++takenAfterEnd;
    taken += static_cast<int>(tokens.size());
  });
  // Held the way a subscription holds it: it outlives the receiver.
  const std::shared_ptr<GuiThreadInbox<Tokens>> inbox = receiver->inbox;
  std::vector<std::thread> putters;
  for (int t = 0; t < 3; ++t) {
    // Each thread owns a copy of the token, released when the thread ends, so after the joins only
    // the inbox could hold more than the test's own reference.
    putters.emplace_back([&, held = token] {
      while (!stop) {
        inbox->Put([&](Tokens& tokens) {
          if (closed) ++addedAfterClose;
          tokens.push_back(held);
        });
        ++puts;
      }
    });
  }
  EXPECT_TRUE(WaitFor([&] { return taken > 1000; }));
  receiver.reset();  // closes the inbox while the putters go on
  // Set after the reset has returned, so a put that got in during the closing is not counted as
  // late.
  closed = true;
  ended = true;
  const int putsAtTheEnd = puts;
  // Over a thousand further puts must return, which shows that putting into a closed inbox does
  // not block.
  EXPECT_TRUE(WaitFor([&] { return puts > putsAtTheEnd + 1000; }));
  stop = true;
  for (auto& putter : putters) putter.join();
  QApplication::processEvents();
  EXPECT_EQ(addedAfterClose.load(), 0);
  EXPECT_EQ(takenAfterEnd, 0);
  EXPECT_EQ(token.use_count(), 1) << "the inbox still holds what was put before its end";
}

TEST(GuiThreadTasks, TasksFromManyThreadsRunOnTheGuiThreadEachThreadsInOrder) {
  GuiThreadTasks tasks;
  constexpr int kThreads = 4;
  constexpr int kTasksEach = 200;
  std::vector<std::vector<int>> seen(kThreads);  // only touched on the GUI thread
  std::atomic<int> offTheGuiThread{0};
  std::atomic<int> ran{0};
  QThread* const gui = QThread::currentThread();
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kTasksEach; ++i) {
        // t and i are copied because the task may run after the loop has moved on.
        tasks.Post([&, t, i] {
          if (QThread::currentThread() != gui) ++offTheGuiThread;
          seen[t].push_back(i);
          ++ran;
        });
      }
    });
  }
  ASSERT_TRUE(WaitFor([&] { return ran.load() == kThreads * kTasksEach; }));
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(offTheGuiThread.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kTasksEach));
    for (int i = 0; i < kTasksEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(GuiThreadTasks, RunOnTheGuiThreadRunsAtOnceAndPostWaitsForTheEventLoop) {
  GuiThreadTasks tasks;
  int order = 0, ranAtOnce = 0, posted = 0;
  // Posted first but run second: Run takes order to 1 at once, and the event loop later brings the
  // posted task to 2.
  tasks.Post([&] { posted = ++order; });
  tasks.Run([&] { ranAtOnce = ++order; });
  EXPECT_EQ(ranAtOnce, 1);
  EXPECT_EQ(posted, 0);
  ASSERT_TRUE(WaitFor([&] { return posted != 0; }));
  EXPECT_EQ(posted, 2);
}

TEST(GuiThreadTasks, TasksLeftWhenTheObjectGoesAreDroppedUnrun) {
  bool ran = false;
  auto dropped = std::make_shared<int>(0);
  std::weak_ptr<int> watch = dropped;
  {
    GuiThreadTasks tasks;
    // The thread's own copy is gone after the join, leaving the queued task as the sole owner, so
    // the watch expires only if destroying tasks frees that task.
    std::thread([&tasks, &ran, held = std::move(dropped)] {
      tasks.Post([&ran, held] { ran = true; });
    }).join();
  }
  EXPECT_TRUE(watch.expired()) << "the queued task still holds what it captured";
  QApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace floravin
