#pragma once

#include <optional>
#include <string>

namespace floravin {

enum class BoxIcon { None, Information, Warning, Question };

// The message and input boxes the core asks for. The window shows them modally on the GUI
// thread (a caller on another thread waits for the answer); headless mode prints them and
// takes each box's default answer; tests script the answers.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // A box with an OK button. An empty title leaves the box without a title of its own.
  virtual void Message(const std::string& text, const std::string& title = {},
                       BoxIcon icon = BoxIcon::None) = 0;
  // A box with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
  // An input box in number mode; no value when cancelled.
  virtual std::optional<std::string> AskNumber(const std::string& prompt, const std::string& title,
                                               const std::string& initial) = 0;
  // A text offered to the user to copy, for a fault report.
  virtual void ShowReport(const std::string& title, const std::string& text) = 0;
};

}  // namespace floravin
