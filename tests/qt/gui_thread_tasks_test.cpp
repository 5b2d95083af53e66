#include "qt/gui_thread_tasks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "gui_test_helpers.h"

namespace floravin {
namespace {

using testing::WaitFor;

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
