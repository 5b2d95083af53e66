/*
 * Appends timestamped entries to a trace file while tracing is switched on. The path in file_
 * doubles as the switch, empty meaning off, and mutex_ guards it. Trace and
 * EnableTraceFromSettings work on the one shared instance from ProgramTrace.
 */
#include "log/diagnostic_trace.h"

#include <fstream>
#include <system_error>

#include "log/activity_log.h"
#include "settings/settings_file.h"

namespace floravin {

DiagnosticTrace::DiagnosticTrace(const Clock& clock) : clock_(clock) {}

bool DiagnosticTrace::Enable(const std::filesystem::path& file) {
  // A failure to create folders is not reported here, since opening the file below decides the
  // outcome.
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // Append mode creates a missing file and keeps the content of an existing one. If opening fails,
  // file_ keeps its previous value.
  std::ofstream probe(file, std::ios::binary | std::ios::app);
  if (!probe) return false;
  std::lock_guard lock(mutex_);
  file_ = file;
  return true;
}

void DiagnosticTrace::Disable() {
  std::lock_guard lock(mutex_);
  file_.clear();
}

bool DiagnosticTrace::Enabled() const {
  std::lock_guard lock(mutex_);
  return !file_.empty();
}

std::filesystem::path DiagnosticTrace::File() const {
  std::lock_guard lock(mutex_);
  return file_;
}

void DiagnosticTrace::Write(std::string_view topic, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (file_.empty()) return;
  std::string entry = "[" + LogTimestamp(clock_) + "] ";
  entry.append(topic);
  entry += '\n';
  entry.append(text);
  entry += '\n';
  // Opened and closed for each entry, so the text is handed to the system before Write returns and
  // no handle stays open between entries.
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
}

DiagnosticTrace& ProgramTrace() {
  static DiagnosticTrace trace;
  return trace;
}

void Trace(std::string_view topic, std::string_view text) { ProgramTrace().Write(topic, text); }

bool EnableTraceFromSettings(const SettingsFile& settings) {
  const std::string value =
      settings.Read(DiagnosticTrace::kSettingsSection, DiagnosticTrace::kSettingsKey, "假");
  // Another value does not switch the trace off; one enabled earlier stays on and is reported as
  // such.
  if (value != "真") return ProgramTrace().Enabled();
  return ProgramTrace().Enable(settings.Path().parent_path() / DiagnosticTrace::kFileName);
}

}  // namespace floravin
