#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "settings/atomic_file.h"
#include "settings/ini_document.h"

namespace floravin {

// The settings file 配置信息.Ini in the program's data folder.
//
// A write never waits for the disk: the change is kept in memory at once and a writer thread
// of this object puts it into the file, replacing the file atomically, so a crash, a kill or
// a full disk never leaves a half-written file. Changes that come while the writer is busy
// go into its next replacement together, so a burst of keystrokes costs a few file writes
// and the file always ends with the last value. Flush (the program calls it when it ends,
// and the destructor does) waits until every change is in the file.
//
// Every read looks at the file afresh and lays the changes not yet written over it, so a
// read always sees the latest write. A missing file, section or key reads as absent; a file
// that cannot be read is never overwritten. File replacements of all SettingsFile objects of
// the process take turns, so two objects for one file never lose each other's keys.
class SettingsFile {
 public:
  static constexpr std::string_view kFileName = "配置信息.Ini";

  // The file kFileName in folder (created with the first write if missing).
  explicit SettingsFile(std::filesystem::path folder);
  // Flushes, then stops the writer.
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // The file's content with the changes not yet written; only those when the file is missing
  // or unreadable.
  IniDocument Load() const;
  // The same, but nothing when the file is there and cannot be read.
  std::optional<IniDocument> TryLoad() const;

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;

  // Sets one key (the file, folder and section are created as needed; every other line stays
  // as it was) and returns at once; the writer puts it into the file. False, and nothing
  // changes, when the section, key or value cannot be stored in an INI file.
  bool Write(std::string_view section, std::string_view key, std::string_view value);

  // Removes one key (every line of it in sections of that name), the same way: at once in
  // memory, in the file by the writer. False when no such key could be stored.
  bool Remove(std::string_view section, std::string_view key);

  // Writes every change not yet in the file (also those whose write failed before) and waits
  // until that is done. True when every change made before the call is in the file.
  bool Flush();

  // Called each time changes could not be written (on the writer's thread) or a Write was
  // refused (on the writing thread). The changes stay in memory, are read back as written and
  // are tried again with the next write or Flush. A listener must not call back into this
  // object.
  using WriteFailureListener = std::function<void()>;
  int OnWriteFailure(WriteFailureListener listener);
  // After it returns the listener is not called any more (a call under way is waited for).
  void RemoveWriteFailureListener(int id);

  // Makes file replacements fail at a chosen step, or wait there (tests). Called on the
  // writer's thread.
  void SetWriteFault(AtomicWriteFault fault);

 private:
  // A key's newest value (or its removal) that is not yet in the file.
  struct Change {
    std::string section;
    std::string key;
    std::string value;
    bool removed = false;
    std::uint64_t number = 0;  // the number of the Write that set value, counting from 1
  };

  // The file's bytes: empty when the file does not exist, nothing when it cannot be read.
  std::optional<std::string> ReadBytes() const;
  // Keeps the change in memory and wakes the writer.
  void Note(std::string_view section, std::string_view key, std::string_view value,
            bool removed);
  static void Apply(IniDocument& doc, const Change& change);
  std::optional<IniDocument> LoadOver(const std::vector<Change>& changes) const;
  bool WriteToFile(const std::vector<Change>& changes, const AtomicWriteFault& fault) const;
  void RunWriter();
  void TellFailure();

  const std::filesystem::path path_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;     // the writer waits here for work
  std::condition_variable settled_;  // Flush waits here for a round of the writer to end
  std::vector<Change> unwritten_;    // in the order their keys were first changed
  std::uint64_t lastChange_ = 0;     // the number of the newest Write
  std::uint64_t writtenThrough_ = 0; // every Write up to this number is in the file
  std::uint64_t roundsStarted_ = 0;  // the writer's rounds: each writes all unwritten changes
  std::uint64_t roundsEnded_ = 0;
  bool roundWanted_ = false;
  bool stopping_ = false;
  AtomicWriteFault fault_;
  std::thread writer_;  // started by the first Write

  std::mutex listenersMutex_;  // held while listeners are called
  std::map<int, WriteFailureListener> listeners_;
  int nextListener_ = 1;
};

}  // namespace floravin
