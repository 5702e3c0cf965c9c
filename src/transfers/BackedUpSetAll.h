#pragma once
// Set All that first keeps what the synthesizer holds: its 400 programs and global settings are
// read (a backup run) and saved as a library file, by default a dated one in BackupFolder(), then
// Set All writes, and reads back when asked to verify. A backup that fails or cannot be saved
// stops it before anything is written; PC memory, the Program Buffer and the history never see
// the backup. The window and waystation-cli both set all this way.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

#include "library/Library.h"
#include "model/Status.h"

namespace ws {

class Session;

// "backup 2026-12-16 21-30-05.asa"
QString BackupFileName(const QDateTime& when);

class BackedUpSetAll : public QObject {
  Q_OBJECT

 public:
  explicit BackedUpSetAll(Session& session, QObject* parent = nullptr);
  ~BackedUpSetAll() override;

  // Starts the backup (when asked for) into `backupFile`, a dated file in BackupFolder() when
  // empty, then Set All. A refusal comes back at once.
  Status Start(bool backup, bool verify, const std::filesystem::path& backupFile = {});
  // The file the backup of the Set All that just ended went to; empty when it made none. Its
  // reports (the end and the verify, in the same turn of the event loop) can name it.
  const std::filesystem::path& BackupFile() const { return backupFile_; }
  // What the Set All started last does besides writing: the backup first, the verify after.
  bool BacksUp() const { return backsUp_; }
  bool Verifies() const { return verifies_; }
  // Its backup is running.
  bool BackingUp() const { return backup_ != nullptr; }

 signals:
  // The backup is saved in `file`; an earlier file there was kept as `earlier` (else empty).
  void backedUp(const std::filesystem::path& file, const std::filesystem::path& earlier);
  // The backup stopped (`read`: it was read but not saved), so nothing was written.
  void backupFailed(const QString& reason, bool read);
  // Set All was refused once the backup was saved.
  void refused(const QString& text);

 private:
  void BackupFinished(const Status& completed);

  Session& session_;
  std::unique_ptr<Library> backup_;  // while a backup runs
  std::filesystem::path wanted_;  // where the backup goes; empty for a dated file
  std::filesystem::path backupFile_;
  bool backsUp_ = false;
  bool verifies_ = false;
};

}  // namespace ws
