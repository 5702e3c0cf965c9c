/*
 * Keeps copies of unsaved work on disk and brings back what an ended run left behind.
 * WriteWorkCopy writes four files into a folder, the info last; ReadWorkCopy loads them one by
 * one, so that a file that fails costs only its own part. Ownership rests on a lock file in the
 * folder: NewCopyFolder makes and locks a folder, while TakeLeftovers tries the same lock on the
 * root and its subfolders and reads just those it gets. CopyFolder owns that lock and, on release,
 * removes the folder if nothing else is in it.
 */
#include "library/RecoveryCopies.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string_view>
#include <system_error>

#include "files/ProgramFiles.h"
#include "library/PathText.h"
#include "model/PathUtf8.h"
#include "platform/FileAccess.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryName = "library.asa";
constexpr const char* kBufferName = "buffer.vxp";
constexpr const char* kOriginName = "origin.vxp";
constexpr const char* kInfoName = "info.txt";  // written last: the copy is whole once it is there
constexpr const char* kLockName = "lock";
constexpr std::string_view kDamagedPrefix = "damaged-";

struct CopyFileName {
  const char* name;
  const char* holds;
};
constexpr std::array<CopyFileName, 4> kCopyFiles{{
    {kLibraryName, "PC memory and the globals"},
    {kBufferName, "the Program Buffer"},
    {kOriginName, "the program the Program Buffer was brought in as"},
    {kInfoName, "the time and the library file"},
}};

std::string ProgramBytes(const AStation& record) {
  std::string bytes;
  WriteProgramRecord(record, bytes);
  return bytes;
}

// The fallback is for names that come from the disk: "damaged-notes.txt" gives "notes.txt", which
// is not in kCopyFiles.
std::string Holds(std::string_view name) {
  for (const CopyFileName& file : kCopyFiles) {
    if (name == file.name) return file.holds;
  }
  return "part of the copy";
}

// The copy file a damaged one was: "damaged-library.asa" and "damaged-2-library.asa" were
// "library.asa".
std::optional<std::string> DamagedOriginal(const std::string& fileName) {
  if (!fileName.starts_with(kDamagedPrefix)) return std::nullopt;
  std::string rest = fileName.substr(kDamagedPrefix.size());
  const std::size_t dash = rest.find('-');
  // Digits before the first dash are a counter that SetAside put there: "2-library.asa" has its
  // dash at 1 and becomes "library.asa". Without dash > 0 an empty run of digits would pass the
  // test and a leading dash would be cut off.
  if (dash != std::string::npos && dash > 0 &&
      std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash), [](char c) { return c >= '0' && c <= '9'; })) {
    rest = rest.substr(dash + 1);
  }
  return rest;
}

// Renames a file that did not load out of the way of the next copies; one set aside earlier
// keeps its name.
DamagedCopyFile SetAside(const fs::path& folder, const char* name) {
  DamagedCopyFile damaged{name, Holds(name), {}};
  std::error_code error;
  // The first free name wins: "damaged-library.asa" for n = 1, "damaged-2-library.asa" for n = 2.
  for (int n = 1; n < 1000; ++n) {
    const std::string prefix = std::string(kDamagedPrefix) + (n == 1 ? "" : std::to_string(n) + "-");
    const fs::path target = folder / (prefix + name);
    if (fs::exists(target, error)) continue;
    fs::rename(folder / name, target, error);
    // If the rename fails, the file is still where it was, and keptAs must name a path that
    // exists.
    damaged.keptAs = error ? folder / name : target;
    return damaged;
  }
  // With the 999 names taken the file stays under its own name, and the next read tries it again.
  damaged.keptAs = folder / name;
  return damaged;
}

// ReadInfo splits at newlines, so one inside the text would start a new entry: "a\nslot=3" would
// set the slot.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The info file: one "key=value" a line, the library file the rest of its line. Whole when it
// ends with its last line's newline and has a valid time.
bool ReadInfo(const fs::path& file, RecoveredWork& work) {
  std::string info;
  std::uintmax_t size = 0;
  // At most 64 KiB are read, so a longer file differs from its reported size and is refused, as is
  // an empty one. The newline at the end also guarantees that the find below has a hit for the
  // last line.
  if (!ReadFilePrefix(file, 64 * 1024, info, size) || info.size() != size || !info.ends_with('\n')) return false;
  bool hasLibrary = false;
  std::size_t start = 0;
  while (start < info.size()) {
    const std::size_t end = info.find('\n', start);
    const std::string line = info.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // Cut at the first "=", so a library path with "=" in it stays whole.
    const std::string value = line.substr(equals + 1);
    if (key == "time") work.time = QDateTime::fromString(QString::fromStdString(value), Qt::ISODateWithMs);
    if (key == "slot") {
      const int slot = std::atoi(value.c_str());
      // Comparing with the number written back refuses what atoi lets through: "07" and "7x" both
      // give 7, but neither equals "7", so the slot becomes -1.
      work.origin.slot = IsValidSlot(slot) && value == std::to_string(slot) ? slot : -1;
    }
    if (key == "stopped") work.stopped = value;
    if (key == "library") {
      // An empty value counts too: "library=" is what a window without a library file writes.
      hasLibrary = true;
      // Only an absolute path still names the same file at another start.
      const fs::path path = PathOfUtf8(value);
      work.libraryFile = path.is_absolute() ? path : fs::path();
    }
  }
  return work.time.isValid() && hasLibrary;
}

}  // namespace

// Stops at the first failure and returns its status, so the info file is written only after the
// three data files have succeeded.
Status WriteWorkCopy(const fs::path& folder, const WorkCopy& copy) {
  if (Status r = WriteFileAtomically(folder / kLibraryName, SerializeLibrary(copy.globals, copy.memory)); !r) return r;
  if (Status r = WriteFileAtomically(folder / kBufferName, ProgramBytes(copy.buffer)); !r) return r;
  if (Status r = WriteFileAtomically(folder / kOriginName, ProgramBytes(copy.origin.program)); !r) return r;
  // The library line is written even with an empty path, because ReadInfo refuses a file without
  // it; the stopped line is left out when there is nothing to tell.
  const std::string info = "time=" + copy.time.toString(Qt::ISODateWithMs).toStdString() + "\n" +
                           "slot=" + std::to_string(copy.origin.slot) + "\n" +
                           (copy.stopped.empty() ? std::string() : "stopped=" + OneLine(copy.stopped) + "\n") +
                           "library=" + Utf8Path(copy.libraryFile) + "\n";
  return WriteFileAtomically(folder / kInfoName, info);
}

void RemoveWorkCopy(const fs::path& folder) {
  // Errors are dropped here; a file that is not there is no error to fs::remove.
  std::error_code error;
  // The info first: a copy without it is no longer whole.
  for (const char* name : {kInfoName, kLibraryName, kBufferName, kOriginName}) fs::remove(folder / name, error);
}

void RemoveWorkCopyAndDamaged(const fs::path& folder) {
  RemoveWorkCopy(folder);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Only names with the damaged prefix go; others, such as the lock file, stay. A failed removal
    // does not end the loop, since a successful increment clears the error.
    if (DamagedOriginal(Utf8Path(it->path().filename()))) fs::remove(it->path(), error);
  }
}

std::optional<RecoveredWork> ReadWorkCopy(const fs::path& folder) {
  RecoveredWork work;
  std::error_code error;
  // Set aside by an earlier start and not discarded yet.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string fileName = Utf8Path(it->path().filename());
    if (const auto original = DamagedOriginal(fileName)) work.damaged.push_back({*original, Holds(*original), it->path()});
  }
  // Directory order is not defined; sorting by path gives the same list at each start.
  std::sort(work.damaged.begin(), work.damaged.end(),
            [](const DamagedCopyFile& a, const DamagedCopyFile& b) { return a.keptAs < b.keptAs; });
  const auto there = [&](const char* name) { return fs::exists(folder / name, error); };
  // A folder with just a lock file in it holds no copy and ends here with nothing.
  const bool copyThere = there(kInfoName) || there(kLibraryName) || there(kBufferName) || there(kOriginName);
  if (!copyThere && work.damaged.empty()) return std::nullopt;

  if (there(kInfoName) && !ReadInfo(folder / kInfoName, work)) {
    // ReadInfo fills fields as it goes, so a file that fails late can leave a valid time or slot
    // behind. Slot -1 also keeps the origin below from being taken from the wrong program.
    work.time = {};
    work.libraryFile.clear();
    work.origin.slot = -1;
    work.damaged.push_back(SetAside(folder, kInfoName));
  }
  if (there(kLibraryName)) {
    auto memory = std::make_unique<ProgramMemory>();
    if (LoadLibraryFile(folder / kLibraryName, work.globals, *memory)) {
      work.memory = std::move(memory);
    } else {
      // The globals count only together with the memory, so they go back to their defaults.
      work.globals = {};
      work.damaged.push_back(SetAside(folder, kLibraryName));
    }
  }
  if (there(kBufferName)) {
    // Loaded into a local first, so that work.buffer stays empty when the file fails.
    AStation buffer;
    if (LoadNativeProgramFile(folder / kBufferName, buffer)) {
      work.buffer = buffer;
    } else {
      work.damaged.push_back(SetAside(folder, kBufferName));
    }
  }
  // Must come after the library, which supplies the substitute: with slot 5 and a loaded library
  // the origin is memory[5], otherwise a default record. A missing file takes the same path but is
  // not listed as damaged.
  if (!there(kOriginName) || !LoadNativeProgramFile(folder / kOriginName, work.origin.program)) {
    if (there(kOriginName)) work.damaged.push_back(SetAside(folder, kOriginName));
    work.origin.program = work.memory && IsValidSlot(work.origin.slot)
                              ? (*work.memory)[static_cast<std::size_t>(work.origin.slot)]
                              : AStation{};
  }
  return work;
}

// The lock must already be held; nothing here locks it.
CopyFolder::CopyFolder(fs::path folder, std::unique_ptr<QLockFile> lock)
    : folder_(std::move(folder)), lock_(std::move(lock)) {}

CopyFolder::~CopyFolder() { Release(); }

void CopyFolder::Release() {
  // Makes a second call harmless, as when the destructor follows an explicit Release.
  if (!lock_) return;
  // Unlocking comes first because it deletes the lock file, which would otherwise keep the folder
  // from being empty.
  lock_->unlock();
  lock_.reset();
  std::error_code error;
  fs::remove(folder_, error);  // only when nothing is left in it
}

namespace {

std::unique_ptr<QLockFile> TryLock(const fs::path& folder) {
  const QString file = PathText(folder / kLockName);
  auto lock = std::make_unique<QLockFile>(file);
  // A lock left by a process that is gone is taken over; one held by a running window is not.
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

}  // namespace

std::unique_ptr<CopyFolder> NewCopyFolder(const fs::path& root) {
  std::error_code error;
  fs::create_directories(root, error);
  if (error) return nullptr;
  // The process number keeps running windows apart; a folder left by an ended process with the
  // same number is skipped as taken.
  const std::string stem = "window-" + std::to_string(QCoreApplication::applicationPid()) + "-";
  for (int n = 1; n < 1000; ++n) {
    const fs::path folder = root / (stem + std::to_string(n));
    // False without an error means the folder exists already; a real error would repeat for the
    // next names, so it ends the search.
    if (!fs::create_directory(folder, error)) {
      if (error) return nullptr;
      continue;  // taken
    }
    // Another window starting now may have removed it as an empty leftover: then the next name.
    if (auto lock = TryLock(folder)) return std::make_unique<CopyFolder>(folder, std::move(lock));
  }
  return nullptr;
}

std::vector<Leftover> TakeLeftovers(const fs::path& root) {
  std::vector<fs::path> candidates{root};
  std::error_code error;
  // The folders are collected before any is locked, since releasing empty ones below removes them
  // from the directory being listed.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error)) candidates.push_back(it->path());
  }
  std::vector<Leftover> leftovers;
  for (const fs::path& folder : candidates) {
    auto lock = TryLock(folder);
    if (!lock) continue;  // a running window's
    // The lock is held before ReadWorkCopy runs, because reading may rename files in the folder.
    auto held = std::make_unique<CopyFolder>(folder, std::move(lock));
    std::optional<RecoveredWork> work = ReadWorkCopy(folder);
    if (!work) continue;  // released, and removed when empty
    leftovers.push_back({std::move(held), std::move(*work)});
  }
  // The latest first; a copy of unknown time last.
  std::stable_sort(leftovers.begin(), leftovers.end(), [](const Leftover& a, const Leftover& b) {
    // Validity decides before the time does: 10:00, unknown, 12:00 becomes 12:00, 10:00, unknown.
    if (a.work.time.isValid() != b.work.time.isValid()) return a.work.time.isValid();
    return a.work.time > b.work.time;
  });
  return leftovers;
}

}  // namespace ws
