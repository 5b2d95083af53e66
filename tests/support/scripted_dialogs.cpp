/*
 * Plays the user in tests: each box is added to one record, and questions are answered from a
 * queue of their kind, oldest first. Answers have to be queued before the code under test asks,
 * since an ask never waits. One mutex guards the queues and the record, and readers get copies.
 */
#include "support/scripted_dialogs.h"

namespace floravin {

void ScriptedDialogs::QueueYesNo(bool yes) {
  std::lock_guard lock(mutex_);
  yesNo_.push_back(yes);
}

void ScriptedDialogs::QueueNumber(std::optional<std::string> answer) {
  std::lock_guard lock(mutex_);
  numbers_.push_back(std::move(answer));
}

std::vector<ScriptedDialogs::Box> ScriptedDialogs::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::vector<std::string> ScriptedDialogs::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& box : shown_) texts.push_back(box.text);
  return texts;
}

void ScriptedDialogs::Message(const std::string& text, const std::string& title, BoxIcon icon) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::Message, title, text, icon, {}});
}

// The box is recorded even when no answer is queued.
bool ScriptedDialogs::AskYesNo(const std::string& text, const std::string& title) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::YesNo, title, text, BoxIcon::Question, {}});
  if (yesNo_.empty()) return true;
  const bool yes = yesNo_.front();
  yesNo_.pop_front();
  return yes;
}

// With initial "5", an empty queue gives "5", while a queued answer without a value gives no
// value, which the caller sees as a cancel.
std::optional<std::string> ScriptedDialogs::AskNumber(const std::string& prompt,
                                                      const std::string& title,
                                                      const std::string& initial) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::Number, title, prompt, BoxIcon::None, initial});
  if (numbers_.empty()) return initial;
  auto answer = std::move(numbers_.front());
  numbers_.pop_front();
  return answer;
}

void ScriptedDialogs::ShowReport(const std::string& title, const std::string& text) {
  std::lock_guard lock(mutex_);
  shown_.push_back({Kind::Report, title, text, BoxIcon::None, {}});
}

}  // namespace floravin
