#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "base/relogin_front_end.h"
#include "qt/gui_thread_tasks.h"
#include "base/user_dialogs.h"

namespace floravin {

// Message, question, number and report boxes as Qt dialogs, modal to a parent window (the
// visible window the user sees when the given one is hidden). A box without a title of its own
// is titled with the program's name, "Floravin"; a message without an icon of its own gets
// the warning icon when its text is a warning (警告, 错误), the information icon otherwise. Create
// it on the GUI thread. Called on the GUI thread, a box runs at once; called on another
// thread, the box runs on the GUI thread and the caller waits for the answer (so the GUI
// thread must never wait for that caller).
class QtUserDialogs : public QObject, public UserDialogs {
  Q_OBJECT
 public:
  explicit QtUserDialogs(QWidget* parentWindow = nullptr);
  // The window the boxes belong to (null: none).
  void SetParentWindow(QWidget* window);

  void Message(const std::string& text, const std::string& title = {},
               BoxIcon icon = BoxIcon::None) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  std::optional<std::string> AskNumber(const std::string& prompt, const std::string& title,
                                       const std::string& initial) override;
  void ShowReport(const std::string& title, const std::string& text) override;

  // The box that says the login lapsed: text, the program's name as title, the buttons 重新登录
  // (object name "重新登录", the default) and 退出 ("退出"; also Escape and closing the box).
  LapseChoice AskLapse(const std::string& text);

 private:
  template <typename Fn>
  void OnGuiThread(Fn&& fn);
  QWidget* BoxParent() const;

  QPointer<QWidget> parentWindow_;
  GuiThreadTasks guiTasks_{this};
};

}  // namespace floravin
