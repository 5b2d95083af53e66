#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace floravin {

class SettingsFile;

// A debug trace for fault reports, separate from the activity log: off unless the user
// switches it on (the program's --trace flag, or 跟踪=真 in section [诊断] of the settings
// file). When on, each entry is appended to a file in the data folder:
//
//   [2024-5-1 8:0:0] profile answer: not signed in
//   {"result":-1,"resultstr":"您还没有登录"}
//
// Any thread may write; entries never mix. Writing to a trace that is off does nothing.
class DiagnosticTrace {
 public:
  static constexpr std::string_view kFileName = "floravin-trace.log";
  static constexpr std::string_view kSettingsSection = "诊断";
  static constexpr std::string_view kSettingsKey = "跟踪";

  explicit DiagnosticTrace(const Clock& clock = SystemClock::Instance());

  // Switches the trace on, appending to file (created when missing, folders included).
  // False, and the trace stays off, when the file cannot be opened for writing.
  bool Enable(const std::filesystem::path& file);
  void Disable();
  bool Enabled() const;
  std::filesystem::path File() const;

  // Appends "[" + timestamp + "] " + topic, a line break, text and a line break.
  void Write(std::string_view topic, std::string_view text);

 private:
  const Clock& clock_;
  mutable std::mutex mutex_;
  std::filesystem::path file_;
};

// The program's trace. It starts off.
DiagnosticTrace& ProgramTrace();

// ProgramTrace().Write(topic, text).
void Trace(std::string_view topic, std::string_view text);

// Switches the program's trace on when the settings file says 跟踪=真 in section [诊断],
// writing to kFileName beside the settings file. Returns whether the trace is on.
bool EnableTraceFromSettings(const SettingsFile& settings);

}  // namespace floravin
