#pragma once
// Copies of unsaved work for crash recovery, one folder per running window under the recovery
// folder. A copy is PC memory and the globals as a library file, the Program Buffer and the
// program it was brought in as as native program files, and an info file (time, source slot,
// library file), each written atomically, the info last. A window holds its folder through a lock
// file in it; a folder whose lock no running process holds was left by a run that did not end
// through Close. Each file of a leftover is read on its own: what loads is offered, a file that
// does not is renamed aside ("damaged-NAME") and stays until the user discards it.

#include <QDateTime>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/Library.h"
#include "model/Status.h"

class QLockFile;

namespace ws {

// What a window hands the writer.
struct WorkCopy {
  ProgramMemory memory{};
  GlobalsRecord globals{};
  AStation buffer{};
  BufferOrigin origin;
  std::filesystem::path libraryFile;  // absolute; empty: no library file yet
  QDateTime time;
  std::string stopped;  // what the transfer that the end stopped had done; empty: none ran
};

Status WriteWorkCopy(const std::filesystem::path& folder, const WorkCopy& copy);
// Removes the copy's files; files set aside as damaged stay.
void RemoveWorkCopy(const std::filesystem::path& folder);
// Removes the copy's files and those set aside as damaged.
void RemoveWorkCopyAndDamaged(const std::filesystem::path& folder);

// A file of a copy that did not load, renamed aside.
struct DamagedCopyFile {
  std::string name;   // its name in the copy: "library.asa"
  std::string holds;  // what it held: "PC memory and the globals"
  std::filesystem::path keptAs;
};

// What a copy still holds. A part whose file is damaged or missing is empty.
struct RecoveredWork {
  QDateTime time;                     // invalid: the info file is damaged
  std::filesystem::path libraryFile;  // absolute; empty: no library file, or not known
  std::unique_ptr<ProgramMemory> memory;  // with `globals`
  GlobalsRecord globals{};
  std::optional<AStation> buffer;
  // When its own file is damaged: the source slot's program in `memory`, so that the buffer
  // still counts as edited against what it came from.
  BufferOrigin origin;
  std::vector<DamagedCopyFile> damaged;  // set aside now or by an earlier start
  std::string stopped;  // see WorkCopy

  bool HasWork() const { return memory != nullptr || buffer.has_value(); }
};

// Reads the copy in `folder`, setting aside each file of it that does not load. Nothing when the
// folder holds neither a copy nor damaged files.
std::optional<RecoveredWork> ReadWorkCopy(const std::filesystem::path& folder);

// A folder of copies that this process holds through the lock file in it.
class CopyFolder {
 public:
  CopyFolder(std::filesystem::path folder, std::unique_ptr<QLockFile> lock);
  ~CopyFolder();  // releases it
  CopyFolder(const CopyFolder&) = delete;
  CopyFolder& operator=(const CopyFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }
  // Lets another process take it; an empty folder is removed.
  void Release();

 private:
  std::filesystem::path folder_;
  std::unique_ptr<QLockFile> lock_;
};

// A new folder of this process's own under `root`; nothing when it cannot be made.
std::unique_ptr<CopyFolder> NewCopyFolder(const std::filesystem::path& root);

struct Leftover {
  std::unique_ptr<CopyFolder> folder;  // held until released
  RecoveredWork work;
};
// The copies under `root` (in `root` itself, as an earlier version kept one, and in each folder
// in it) that no running process holds, the latest first; empty folders are removed.
std::vector<Leftover> TakeLeftovers(const std::filesystem::path& root);

}  // namespace ws
