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
#include <vector>

#include "library/Library.h"
#include "library/SynthMemory.h"
#include "transfers/BackupRun.h"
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
  // Set Changed; with `readFirst` (or `backup`) everything is read before deciding.
  Status StartChanged(bool readFirst, bool backup, bool verify, const std::filesystem::path& backupFile = {});
  // After changedOnSynth: write over them, or write nothing.
  void Proceed();
  void Abandon();
  // The pairs the Set Changed started last writes (first slots); empty for a Set All.
  const std::vector<int>& Pairs() const { return pairs_; }
  // The file the backup of the Set All that just ended went to; empty when it made none. Its
  // reports (setAllFinished, then verifyFinished when it read back) can name it; it is forgotten
  // once they are out.
  const std::filesystem::path& BackupFile() const { return backupFile_; }
  // What the Set All started last does besides writing: the backup first, the verify after.
  bool BacksUp() const { return backsUp_; }
  bool Verifies() const { return verifies_; }
  // It reads everything before writing (a backup, or Set Changed's read first).
  bool ReadsFirst() const { return readsFirst_; }
  bool ChangedOnly() const { return changedOnly_; }
  // Its backup is running.
  bool BackingUp() const { return backup_ != nullptr; }

 signals:
  // The backup is saved in `file`; an earlier file there was kept as `earlier` (else empty).
  void backedUp(const std::filesystem::path& file, const std::filesystem::path& earlier);
  // The backup stopped (`read`: it was read but not saved), so nothing was written.
  void backupFailed(const QString& reason, bool read);
  // Set All was refused once the backup was saved.
  void refused(const QString& text);
  // Set Changed read the synthesizer and found these programs (100..499) changed on it since
  // they were last known, and different from PC memory; it waits for Proceed or Abandon.
  void changedOnSynth(const std::vector<int>& programNumbers);
  // Set Changed found nothing to write: the synthesizer holds every program as PC memory does.
  void nothingToWrite();
  // Set Changed does not take the record of the synthesizer as it is; the text says why and what
  // it does instead (takes the record of another synthesizer seen behind the port, reads
  // everything first, or writes every pair).
  void recordNotTrusted(const QString& text);

 private:
  void BackupFinished(const Status& completed);
  // Reads `of` into backup_; `finished` hears how it ended.
  Status StartBackupRun(BackupOf of, int programNumber, void (BackedUpSetAll::*finished)(const Status&));
  Status StartRead();
  // Before Set Changed trusts the record: is the synthesizer connected the one it describes? Its
  // global settings and the program the record learnt last are read and compared; on a
  // difference the record of another synthesizer seen behind the port may fit, else everything
  // is read first.
  Status CheckRecord();
  void GlobalsChecked(const Status& completed);
  void ProgramChecked(const Status& completed);
  // The check's read failed: nothing is written.
  void NotChecked(const Status& completed);
  // Saves the backup that was read; false when it could not be (reported).
  bool SaveBackup(const Library& backup);
  // Decides what Set Changed writes now and starts it.
  Status WriteChanged();
  Status StartSetAll(std::vector<int> pairs);

  Session& session_;
  std::unique_ptr<Library> backup_;  // while a backup runs
  std::filesystem::path wanted_;  // where the backup goes; empty for a dated file
  std::filesystem::path backupFile_;
  bool backsUp_ = false;
  bool verifies_ = false;
  bool changedOnly_ = false;
  bool readsFirst_ = false;
  std::unique_ptr<KnownPrograms> knownBefore_;  // what was known before a Set Changed read
  // What the record said before the check read the synthesizer.
  struct Fingerprint {
    KnownGlobals globals;
    int slot = -1;
    KnownProgram program;
    GlobalsRecord heardGlobals;  // what the synthesizer connected sent
  };
  Fingerprint fingerprint_;
  bool waiting_ = false;  // for Proceed or Abandon
  bool leaving_ = false;  // destroyed while its backup runs
  std::vector<int> pairs_;
};

}  // namespace ws
