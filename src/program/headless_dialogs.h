#pragma once

#include <iosfwd>
#include <mutex>

#include "base/user_dialogs.h"

namespace floravin {

// Dialogs for running without a display: every box is written to a stream (standard error
// by default) and takes its default answer at once: Yes for questions, the initial text for
// number boxes. Any thread may call it.
class HeadlessDialogs final : public UserDialogs {
 public:
  HeadlessDialogs();
  explicit HeadlessDialogs(std::ostream& out);

  void Message(const std::string& text, const std::string& title = {},
               BoxIcon icon = BoxIcon::None) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  std::optional<std::string> AskNumber(const std::string& prompt, const std::string& title,
                                       const std::string& initial) override;
  void ShowReport(const std::string& title, const std::string& text) override;

 private:
  void Print(const std::string& title, const std::string& text, const std::string& answer);

  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace floravin
