/*
 * Replaces a file's content through a temporary neighbour and a rename, and clears away
 * temporaries that interrupted writes left behind. Both entry points build on TemporaryPrefix, so
 * the cleanup recognises the names the writer creates. A write has a fixed order: resolve the
 * link, create the temporary, write, flush, close, rename, then flush the folder. No state is kept
 * between calls.
 */
#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace floravin {
namespace {

// write() may take fewer bytes than offered, so the loop drops what was taken and offers the rest.
// A signal before any byte was taken (EINTR) just repeats the call.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A rename changes the folder, so the folder needs its own flush to survive a power cut. Errors
// are ignored because the file has already been replaced by then.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A temporary file's name is this prefix followed by six letters or digits (mkostemp).
std::string TemporaryPrefix(const std::filesystem::path& path) {
  return "." + path.filename().string() + ".";
}
constexpr std::size_t kTemporarySuffixLength = 6;

// For "a.ini" the prefix ".a.ini." has 7 characters, so ".a.ini.Xy12Zk" (13) matches and
// ".a.ini.bak" (10) fails on length.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix))
    return false;
  for (const char c : name.substr(prefix.size())) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// Renaming onto a link would replace the link itself, so the write goes to its target.
std::filesystem::path ResolveLink(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  auto target = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : target;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& requested, std::string_view bytes,
                         const AtomicWriteFault& fault) {
  const std::filesystem::path path = ResolveLink(requested);
  // Rename asks permission of the folder, not of the file, so without this check a read-only file
  // would be replaced. A missing file passes and is created.
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return false;

  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / (TemporaryPrefix(path) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const std::string temporary(name.data());

  bool ok = !fault || fault(AtomicWriteStep::kTemporaryCreated);
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close() stands before "&& ok" so the descriptor is released even after a failed step, and its
  // own error still counts.
  ok = ::close(fd) == 0 && ok;
  ok = ok && (!fault || fault(AtomicWriteStep::kDataWritten));
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

int RemoveLeftoverTemporaries(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const std::string prefix = TemporaryPrefix(path);
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return 0;
  // Names are collected first because removing files during the iteration may or may not affect
  // what the iterator returns.
  std::vector<std::filesystem::path> leftovers;
  for (const auto& entry : entries) {
    if (!IsTemporaryName(entry.path().filename().string(), prefix)) continue;
    // symlink_status: a link of that name is not ours, whatever it points to.
    if (std::filesystem::is_regular_file(entry.symlink_status(ec)) && !ec)
      leftovers.push_back(entry.path());
  }
  int removed = 0;
  for (const auto& leftover : leftovers)
    if (std::filesystem::remove(leftover, ec) && !ec) ++removed;
  return removed;
}

}  // namespace floravin
