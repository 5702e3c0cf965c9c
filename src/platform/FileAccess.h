#pragma once
// Whole-file reads and writes for every file kind: reads take regular files only, writes replace
// the file atomically through a temporary file beside it. POSIX calls: posix/FileAccess.cpp;
// Windows calls: windows/FileAccess.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "model/Status.h"

namespace ws {

// Reads at most maxBytes; sets totalSize to the file's whole size. A folder, FIFO, device or
// socket is refused with a reason, without waiting on it.
Status ReadFilePrefix(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                      std::uintmax_t& totalSize);

// Replaces the file's content atomically: the bytes go to a new temporary file in the target's
// folder, which is then renamed over the target. A failed or killed save leaves the old content
// as it was; of two saves at once, one whole file remains.
//  - A symbolic link is followed: the file it ends at gets the content and the link stays.
//  - An existing file keeps its permissions (and its owner, where the system lets us).
//  - A file without write permission, or anything but a regular file, is refused.
//  - A file with more than one hard link is refused: renaming over one name would part it from
//    the others, and writing in place cannot be atomic.
//  - The temporary file has no name while it is written where the file system allows it
//    (O_TMPFILE on Linux; Windows has no such file), so a killed save leaves nothing. Elsewhere it is named
//    ".waystation-XXXXXXXX.saving" (eight random hex digits) and locked while in use; such files
//    that a killed save left behind are removed by the next save into that folder.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The same for a copy of `original`: the copy has the original's permissions, whatever it had,
// so a copy of a private file is as private.
Status WriteCopyAtomically(const std::filesystem::path& path, std::string_view bytes,
                           const std::filesystem::path& original);

// Whether this process may create files in `folder`, and write the existing `file`: asked before
// work whose result would be lost if it could not be saved afterwards.
bool MayCreateIn(const std::filesystem::path& folder);
bool MayWrite(const std::filesystem::path& file);
// Whether the file system holding `path` (a file or a folder) has next to no room left for this
// process: what tells a full disk from other write failures where the error does not say.
bool NoRoomLeftAt(const std::filesystem::path& path);

// How the temporary file is made: tests choose the names to plant links at them.
struct TemporaryFileChoice {
  bool unnamedFirst = true;               // try O_TMPFILE before a named file
  std::function<std::string()> nextName;  // the next name to try; each is created exclusively
};
TemporaryFileChoice DefaultTemporaryFileChoice();
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           const TemporaryFileChoice& choice);

}  // namespace ws
