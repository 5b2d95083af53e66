#include "settings/settings_file.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace floravin {
namespace {

// One lock for every file replacement of the process, so that two writers (two objects for
// one file) never lose each other's keys.
std::mutex& FileMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path folder)
    : path_(std::move(folder) / std::string(kFileName)) {}

SettingsFile::~SettingsFile() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::optional<std::string> SettingsFile::ReadBytes() const {
  std::error_code ec;
  const auto status = std::filesystem::status(path_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  if (ec || status.type() != std::filesystem::file_type::regular) return std::nullopt;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<IniDocument> SettingsFile::LoadOver(const std::vector<Change>& changes) const {
  const auto bytes = ReadBytes();
  if (!bytes) return std::nullopt;
  IniDocument doc = IniDocument::FromBytes(*bytes);
  for (const Change& change : changes) Apply(doc, change);
  return doc;
}

std::optional<IniDocument> SettingsFile::TryLoad() const {
  // The changes are taken before the file is read: one that the writer puts into the file
  // meanwhile is then either still among them or already in what is read.
  std::vector<Change> changes;
  {
    std::lock_guard lock(mutex_);
    changes = unwritten_;
  }
  return LoadOver(changes);
}

IniDocument SettingsFile::Load() const {
  std::vector<Change> changes;
  {
    std::lock_guard lock(mutex_);
    changes = unwritten_;
  }
  if (auto doc = LoadOver(changes)) return std::move(*doc);
  IniDocument doc;
  for (const Change& change : changes) Apply(doc, change);
  return doc;
}

std::optional<std::string> SettingsFile::Find(std::string_view section,
                                              std::string_view key) const {
  return Load().Find(section, key);
}

std::string SettingsFile::Read(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  return Load().Value(section, key, fallback);
}

void SettingsFile::Apply(IniDocument& doc, const Change& change) {
  if (change.removed) {
    doc.Remove(change.section, change.key);
  } else {
    doc.Set(change.section, change.key, change.value);
  }
}

bool SettingsFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  if (!IniDocument::CanStore(section, key, value)) {
    TellFailure();
    return false;
  }
  Note(section, key, value, false);
  return true;
}

bool SettingsFile::Remove(std::string_view section, std::string_view key) {
  if (!IniDocument::CanStore(section, key, {})) return false;
  Note(section, key, {}, true);
  return true;
}

void SettingsFile::Note(std::string_view section, std::string_view key, std::string_view value,
                        bool removed) {
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t number = ++lastChange_;
    bool known = false;
    for (Change& change : unwritten_) {
      if (change.section == section && change.key == key) {
        change.value = value;
        change.removed = removed;
        change.number = number;
        known = true;
        break;
      }
    }
    if (!known) {
      unwritten_.push_back(
          Change{std::string(section), std::string(key), std::string(value), removed, number});
    }
    roundWanted_ = true;
    if (!writer_.joinable()) writer_ = std::thread([this] { RunWriter(); });
  }
  wake_.notify_one();
}

bool SettingsFile::Flush() {
  std::unique_lock lock(mutex_);
  if (unwritten_.empty()) return true;
  const std::uint64_t upTo = lastChange_;
  // A round that starts after this point writes everything made so far.
  const std::uint64_t round = roundsStarted_ + 1;
  roundWanted_ = true;
  wake_.notify_one();
  settled_.wait(lock, [&] { return roundsEnded_ >= round; });
  return writtenThrough_ >= upTo;
}

void SettingsFile::RunWriter() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return roundWanted_ || stopping_; });
    if (!roundWanted_) return;
    roundWanted_ = false;
    ++roundsStarted_;
    const std::vector<Change> changes = unwritten_;
    const std::uint64_t upTo = lastChange_;
    const AtomicWriteFault fault = fault_;
    bool written = true;
    if (!changes.empty()) {
      lock.unlock();
      written = WriteToFile(changes, fault);
      if (!written) TellFailure();
      lock.lock();
    }
    if (written) {
      std::erase_if(unwritten_, [upTo](const Change& change) { return change.number <= upTo; });
      writtenThrough_ = upTo;
    }
    ++roundsEnded_;
    settled_.notify_all();
  }
}

bool SettingsFile::WriteToFile(const std::vector<Change>& changes,
                               const AtomicWriteFault& fault) const {
  std::lock_guard lock(FileMutex());
  std::optional<IniDocument> doc = LoadOver(changes);
  if (!doc) return false;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  return WriteFileAtomically(path_, doc->ToBytes(), fault);
}

int SettingsFile::OnWriteFailure(WriteFailureListener listener) {
  std::lock_guard lock(listenersMutex_);
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void SettingsFile::RemoveWriteFailureListener(int id) {
  std::lock_guard lock(listenersMutex_);
  listeners_.erase(id);
}

void SettingsFile::TellFailure() {
  std::lock_guard lock(listenersMutex_);
  for (auto& [id, listener] : listeners_) listener();
}

void SettingsFile::SetWriteFault(AtomicWriteFault fault) {
  std::lock_guard lock(mutex_);
  fault_ = std::move(fault);
}

}  // namespace floravin
