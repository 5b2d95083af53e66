#include "qt/gui_thread_tasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

namespace floravin {

void WakeOnItsThread(QObject* receiver) {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  QCoreApplication::postEvent(receiver, new QEvent(type));
}

GuiThreadTasks::GuiThreadTasks(QObject* parent) : QObject(parent) {}

GuiThreadTasks::~GuiThreadTasks() {
  std::vector<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

void GuiThreadTasks::Run(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
  } else {
    Post(std::move(task));
  }
}

void GuiThreadTasks::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (wakeQueued_) return;
  wakeQueued_ = true;
  WakeOnItsThread(this);
}

void GuiThreadTasks::customEvent(QEvent*) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    due.swap(tasks_);
    wakeQueued_ = false;
  }
  for (auto& task : due) task();
}

}  // namespace floravin
