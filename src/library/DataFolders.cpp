#include "library/DataFolders.h"
#include "library/PathText.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace ws {

// An absolute XDG_DATA_HOME counts on every system, as it does on Linux: Qt reads it there only,
// and on Windows it keeps the files of a run from a Unix-like shell (and of the tests) apart.
std::filesystem::path DataFolder() {
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(home)) {
    // Whole and in the system's form (on Windows "/data" names a folder on the current drive).
    std::error_code error;
    const std::filesystem::path folder = PathOfText(home) / PathOfText(QCoreApplication::applicationName());
    std::filesystem::path whole = std::filesystem::absolute(folder, error);
    if (error) whole = folder;
    return whole.make_preferred();
  }
  return PathOfText(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

std::filesystem::path RecoveryFolder() { return DataFolder() / "recovery"; }

std::filesystem::path BackupFolder() { return DataFolder() / "backups"; }

std::filesystem::path OverwrittenFolder() { return DataFolder() / "overwritten"; }

std::filesystem::path SoundDatabasePath() { return DataFolder() / "sounds.sqlite"; }

}  // namespace ws
