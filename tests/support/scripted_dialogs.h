#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/user_dialogs.h"

namespace floravin {

// Dialogs for tests: answers come from a queue, and every box shown is recorded. A box whose
// kind has no queued answer takes the default answer (Yes; the initial text). Any thread may
// call it.
class ScriptedDialogs final : public UserDialogs {
 public:
  enum class Kind { Message, YesNo, Number, Report };
  struct Box {
    Kind kind;
    std::string title;
    std::string text;  // message, question, prompt or report text
    BoxIcon icon = BoxIcon::None;
    std::string initial;  // number boxes
  };

  void QueueYesNo(bool yes);
  // No value: the user cancels the box.
  void QueueNumber(std::optional<std::string> answer);

  std::vector<Box> Shown() const;
  // Texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;

  void Message(const std::string& text, const std::string& title = {},
               BoxIcon icon = BoxIcon::None) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  std::optional<std::string> AskNumber(const std::string& prompt, const std::string& title,
                                       const std::string& initial) override;
  void ShowReport(const std::string& title, const std::string& text) override;

 private:
  mutable std::mutex mutex_;
  std::deque<bool> yesNo_;
  std::deque<std::optional<std::string>> numbers_;
  std::vector<Box> shown_;
};

}  // namespace floravin
