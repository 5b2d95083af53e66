/*
 * Runs queued functions on the thread that owns the object; other threads hand them over through
 * the inbox, whose posted event ends in customEvent.
 */
#include "qt/gui_thread_tasks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

namespace floravin {

void WakeOnItsThread(QObject* receiver) {
  // Registered once and shared by every receiver, since the type carries no meaning.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  QCoreApplication::postEvent(receiver, new QEvent(type));
}

GuiThreadTasks::GuiThreadTasks(QObject* parent) : QObject(parent) {}

GuiThreadTasks::~GuiThreadTasks() { inbox_.Close(); }

void GuiThreadTasks::Run(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
  } else {
    Post(std::move(task));
  }
}

void GuiThreadTasks::Post(std::function<void()> task) {
  inbox_.Put([&task](std::vector<std::function<void()>>& tasks) {
    tasks.push_back(std::move(task));
  });
}

void GuiThreadTasks::customEvent(QEvent*) {
  // The inbox is emptied before the first task runs, so a task that posts another causes a fresh
  // wake-up.
  for (auto& task : inbox_.Take()) task();
}

}  // namespace floravin
