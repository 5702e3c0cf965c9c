#include "library/DataFolders.h"
#include "library/PathText.h"

#include <QFile>
#include <QStandardPaths>

namespace ws {

std::filesystem::path DataFolder() {
  return PathOfText(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

std::filesystem::path RecoveryFolder() { return DataFolder() / "recovery"; }

std::filesystem::path BackupFolder() { return DataFolder() / "backups"; }

std::filesystem::path OverwrittenFolder() { return DataFolder() / "overwritten"; }

std::filesystem::path SoundDatabasePath() { return DataFolder() / "sounds.sqlite"; }

}  // namespace ws
