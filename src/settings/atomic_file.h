#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace floravin {

// Steps of WriteFileAtomically, for tests that make one of them fail.
enum class AtomicWriteStep {
  kTemporaryCreated,  // the temporary file exists, nothing written yet
  kDataWritten,       // all bytes written and flushed to disk, not yet renamed
};
// Called at each step; returning false makes the write fail there.
using AtomicWriteFault = std::function<bool(AtomicWriteStep)>;

// Replaces the file at path with bytes so that the file is always either the old one or the
// new one, whole: the bytes go to a temporary file in the same folder, which is flushed to
// disk and then renamed over the old file. The new file is readable by its owner only. A
// symbolic link is followed and its target replaced. Refuses (false) when the existing file
// is not writable. On any failure the old file is untouched and the temporary file removed.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteFault& fault = {});

// Removes the temporary files that writes of path (WriteFileAtomically) cut short by a kill or
// a crash left beside it: regular files in path's folder named "." + path's name + "." and six
// letters or digits. Nothing else is touched. Call it when no write of path is running.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const std::filesystem::path& path);

}  // namespace floravin
