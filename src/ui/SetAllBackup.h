#pragma once
// Set All from the window: the question's two remembered choices, and a run that first keeps
// what the synthesizer holds (its 400 programs and globals) as a dated library file in the data
// folder, then writes. A backup that fails or cannot be saved stops the run before anything is
// written; PC memory, the Program Buffer and the history never see the backup.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

#include "library/Library.h"
#include "model/Status.h"

class QCheckBox;
class QMessageBox;

namespace ws {
class Session;
}

namespace ws::ui {

inline constexpr const char* kBackupBeforeSetAllKey = "transfers/backupBeforeSetAll";
inline constexpr const char* kVerifyAfterSetAllKey = "transfers/verifyAfterSetAll";

// The choices under the Set All question, checked as last time (both on at first).
void AddSetAllChoices(QMessageBox& question);
QCheckBox* BackupChoice(const QMessageBox& question);
QCheckBox* VerifyChoice(const QMessageBox& question);
void RememberSetAllChoices(const QMessageBox& question);

// "backup 2026-12-16 21-30-05.asa"
QString BackupFileName(const QDateTime& when);

class SetAllRun : public QObject {
  Q_OBJECT

 public:
  explicit SetAllRun(Session& session, QObject* parent = nullptr);
  ~SetAllRun() override;

  // Starts the backup (when asked for), then Set All. A refusal comes back at once.
  Status Start(bool backup, bool verify);
  // The file the backup of the Set All that just ended went to; empty when it made none. Its
  // reports (the end and the verify, in the same turn of the event loop) can name it.
  const std::filesystem::path& BackupFile() const { return backupFile_; }

 signals:
  // The backup failed or was not saved, so nothing was written.
  void stopped(const QString& text);

 private:
  void BackupFinished(bool completed, const QString& reason);

  Session& session_;
  std::unique_ptr<Library> backup_;  // while a backup runs
  bool verify_ = false;
  std::filesystem::path backupFile_;
};

}  // namespace ws::ui
