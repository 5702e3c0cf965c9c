#include "transfers/BackedUpSetAll.h"

#include <QTimer>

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
  if (!backup) return session_.Transfers().StartSetAll(verify);
  verify_ = verify;
  wanted_ = backupFile;
  backup_ = std::make_unique<Library>();
  Status started = session_.Transfers().StartBackup(
      *backup_, BackupOf::Everything, 0,
      [this](const Status& completed) { BackupFinished(completed); });
  if (!started) backup_.reset();
  return started;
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
  if (Status started = session_.Transfers().StartSetAll(verify_); !started) {
    emit refused(Reason(started));
  }
}

}  // namespace ws
