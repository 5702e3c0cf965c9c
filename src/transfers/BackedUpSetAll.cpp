#include "transfers/BackedUpSetAll.h"

#include <QTimer>

#include <utility>

#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "transfers/Session.h"

namespace ws {

QString BackupFileName(const QDateTime& when) {
  return when.toString(QStringLiteral("'backup 'yyyy-MM-dd HH-mm-ss'.asa'"));
}

BackedUpSetAll::BackedUpSetAll(Session& session, QObject* parent) : QObject(parent), session_(session) {
  connect(&session_.Transfers(), &Transfers::setAllFinished, this, [this] {
    QTimer::singleShot(0, this, [this] { backupFile_.clear(); });
  });
}

BackedUpSetAll::~BackedUpSetAll() = default;

Status BackedUpSetAll::Start(bool backup, bool verify, const std::filesystem::path& backupFile) {
  // The running backup reads into backup_: a second start must not replace it under the run.
  if (backup_) return Status::Fail("Set All has to wait: the backup is running");
  backupFile_.clear();
  // Known before the run starts, which announces itself at once; a refusal leaves the steps of
  // the Set All that may be running.
  const bool backedUp = std::exchange(backsUp_, backup);
  const bool verified = std::exchange(verifies_, verify);
  const auto restoreIfRefused = [&](Status started) {
    if (!started) {
      backsUp_ = backedUp;
      verifies_ = verified;
    }
    return started;
  };
  if (!backup) return restoreIfRefused(session_.Transfers().StartSetAll(verify));
  wanted_ = backupFile;
  backup_ = std::make_unique<Library>();
  Status started = session_.Transfers().StartBackup(
      *backup_, BackupOf::Everything, 0,
      [this](const Status& completed) { BackupFinished(completed); });
  if (!started) backup_.reset();
  return restoreIfRefused(std::move(started));
}

void BackedUpSetAll::BackupFinished(const Status& completed) {
  const std::unique_ptr<Library> backup = std::move(backup_);
  if (!completed) {
    emit backupFailed(Reason(completed), false);
    return;
  }
  std::filesystem::path file = wanted_;
  if (file.empty()) {
    std::error_code error;
    std::filesystem::create_directories(BackupFolder(), error);
    file = BackupFolder() / BackupFileName(QDateTime::currentDateTime()).toStdString();
  }
  std::filesystem::path earlier;
  if (Status saved = SaveLibraryFileKeepingEarlier(file, backup->Globals(), backup->Memory(), earlier); !saved) {
    emit backupFailed(Reason(saved), true);
    return;
  }
  backupFile_ = file;
  emit backedUp(file, earlier);
  if (Status started = session_.Transfers().StartSetAll(verifies_); !started) {
    emit refused(Reason(started));
  }
}

}  // namespace ws
