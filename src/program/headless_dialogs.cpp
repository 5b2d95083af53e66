/*
 * Stands in for message boxes by printing each as "[title] text -> answer" and returning at once.
 * All four kinds go through Print, which holds the lock for a whole box.
 */
#include "program/headless_dialogs.h"

#include <iostream>

namespace floravin {

HeadlessDialogs::HeadlessDialogs() : HeadlessDialogs(std::cerr) {}

// Only a reference is kept, so the stream must outlive this object.
HeadlessDialogs::HeadlessDialogs(std::ostream& out) : out_(out) {}

void HeadlessDialogs::Print(const std::string& title, const std::string& text,
                            const std::string& answer) {
  // Without the lock, boxes from two threads could mix their pieces within a line.
  std::lock_guard lock(mutex_);
  out_ << "[" << (title.empty() ? "提示" : title) << "] " << text;
  if (!answer.empty()) out_ << " -> " << answer;
  out_ << '\n' << std::flush;
}

void HeadlessDialogs::Message(const std::string& text, const std::string& title, BoxIcon) {
  Print(title, text, {});
}

bool HeadlessDialogs::AskYesNo(const std::string& text, const std::string& title) {
  Print(title, text, "是");
  return true;
}

std::optional<std::string> HeadlessDialogs::AskNumber(const std::string& prompt,
                                                      const std::string& title,
                                                      const std::string& initial) {
  // "(空)" is only printed; the caller gets the empty text itself, not nullopt.
  Print(title, prompt, initial.empty() ? "(空)" : initial);
  return initial;
}

void HeadlessDialogs::ShowReport(const std::string& title, const std::string& text) {
  Print(title, "\n" + text, {});
}

}  // namespace floravin
