/*
 * Runs Set All and Set Changed as a chain of steps, each started from the callback that ends the
 * one before. With a backup or a read first, a full read fills backup_, BackupFinished saves it
 * when asked, and the write follows. Set Changed without that read has CheckRecord compare the
 * global settings and one program with the record before WriteChanged picks the pairs. A set
 * backup_ marks a running read and waiting_ an open question; either makes a new start fail. A
 * refusal of the first step is returned to the caller, while later ones go out as the refused
 * signal.
 */
#include "transfers/BackedUpSetAll.h"

#include <QPointer>

#include <utility>

#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "transfers/PairChain.h"
#include "transfers/Session.h"

namespace ws {

// Quoted parts are literal text to Qt; unquoted, the a and s of .asa would be read as format
// codes. A colon in the time would make the name invalid on Windows.
QString BackupFileName(const QDateTime& when) {
  return when.toString(QStringLiteral("'backup 'yyyy-MM-dd HH-mm-ss'.asa'"));
}

BackedUpSetAll::BackedUpSetAll(Session& session, QObject* parent) : QObject(parent), session_(session) {}

BackedUpSetAll::~BackedUpSetAll() {
  // A backup or a check reads into backup_ and reports to this: it ends here, unheard, not later
  // into what is gone.
  if (!backup_) return;
  // The run writes through a reference to this Library, so the local keeps it alive until Cancel
  // has returned. leaving_ has to be set before that, as a cancelled run still calls its callback,
  // which would emit signals from an object being destroyed.
  const std::unique_ptr<Library> reading = std::move(backup_);
  leaving_ = true;
  session_.Transfers().Cancel();
}

Status BackedUpSetAll::Start(bool backup, bool verify, const std::filesystem::path& backupFile) {
  // The running backup reads into backup_: a second start must not replace it under the run.
  if (backup_) return Status::Fail("Set All has to wait: the backup is running");
  if (waiting_) return Status::Fail("Set All has to wait: Set Changed waits for an answer");
  backupFile_.clear();
  changedOnly_ = false;
  readsFirst_ = backup;
  pairs_.clear();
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
  if (!backup) return restoreIfRefused(StartSetAll({}));
  wanted_ = backupFile;
  return restoreIfRefused(StartRead());
}

Status BackedUpSetAll::StartChanged(bool readFirst, bool backup, bool verify, const std::filesystem::path& backupFile) {
  if (backup_) return Status::Fail("Set Changed has to wait: the backup is running");
  if (waiting_) return Status::Fail("Set Changed has to wait: it waits for an answer");
  backupFile_.clear();
  pairs_.clear();
  backsUp_ = backup;
  verifies_ = verify;
  changedOnly_ = true;
  readsFirst_ = readFirst || backup;
  wanted_ = backupFile;
  if (!readFirst && !backup) {
    knownBefore_.reset();
    return CheckRecord();
  }
  // Copied before the read starts, because BackupFinished compares it with the record as it stands
  // afterwards. With a backup but no readFirst it stays null, and the write then follows without a
  // question.
  knownBefore_ = readFirst ? std::make_unique<KnownPrograms>(session_.Transfers().Synth().Programs()) : nullptr;
  return StartRead();
}

// backup_ is also the busy flag, so a refused start must clear it or later starts would fail. Each
// handler moves backup_ out first, which lets it start the next run from inside the callback.
// programNumber matters for BackupOf::Program alone.
Status BackedUpSetAll::StartBackupRun(BackupOf of, int programNumber, void (BackedUpSetAll::*finished)(const Status&)) {
  backup_ = std::make_unique<Library>();
  Status started = session_.Transfers().StartBackup(*backup_, of, programNumber,
                                                    [this, finished](const Status& completed) {
                                                      if (!leaving_) (this->*finished)(completed);
                                                    });
  if (!started) backup_.reset();
  return started;
}

Status BackedUpSetAll::StartRead() { return StartBackupRun(BackupOf::Everything, 0, &BackedUpSetAll::BackupFinished); }

Status BackedUpSetAll::CheckRecord() {
  const SynthMemory& record = session_.Transfers().Synth();
  // The program learnt last is the least likely to be a factory sound that any synthesizer holds.
  int slot = -1;
  for (int s = 0; s < kProgramCount; ++s) {
    const KnownProgram& p = record.Program(s);
    // With >= a tie goes to the higher slot: if slots 3 and 7 were learnt at the same time, 7 is
    // taken.
    if (p.Known() && (slot < 0 || p.at >= record.Program(slot).at)) slot = s;
  }
  if (slot < 0) return WriteChanged();  // nothing known: every pair is written anyway
  if (!session_.Midi().IsInputOpen()) {
    emit recordNotTrusted(QStringLiteral(
        "No MIDI input is open to tell whether this is the synthesizer the record describes: every pair is written"));
    pairs_ = PairList::Whole().pairs;
    return StartSetAll(pairs_);
  }
  fingerprint_ = {record.Globals(), slot, record.Program(slot), {}};
  return StartBackupRun(BackupOf::Globals, 0, &BackedUpSetAll::GlobalsChecked);
}

void BackedUpSetAll::GlobalsChecked(const Status& completed) {
  const std::unique_ptr<Library> read = std::move(backup_);
  if (!completed) {
    NotChecked(completed);
    return;
  }
  // Copied out because this Library is gone when the method returns, while ProgramChecked still
  // needs the globals after a second read into a new one.
  fingerprint_.heardGlobals = read->Globals();
  if (Status started = StartBackupRun(BackupOf::Program, ProgramOfSlot(fingerprint_.slot), &BackedUpSetAll::ProgramChecked);
      !started) {
    emit refused(Reason(started));
  }
}

void BackedUpSetAll::ProgramChecked(const Status& completed) {
  const std::unique_ptr<Library> read = std::move(backup_);
  if (!completed) {
    NotChecked(completed);
    return;
  }
  const Fingerprint& f = fingerprint_;
  const ProgramParams& heard = read->Slot(f.slot).params;
  const int number = ProgramOfSlot(f.slot);
  // Globals the record never learnt cannot contradict it, so they count as equal and the program
  // alone decides.
  const bool sameGlobals = !f.globals.Known() || f.heardGlobals == f.globals.globals;
  if (sameGlobals && heard == f.program.params) {
    if (Status started = WriteChanged(); !started) emit refused(Reason(started));
    return;
  }
  const QString why = sameGlobals ? QStringLiteral("its program %1 differs from the record's").arg(number)
                                  : QStringLiteral("its global settings differ from the record's");
  // Found writes against the record just taken, Started has nothing to compare with and reads
  // everything first, NotKept stops before any write.
  switch (session_.Transfers().Synth().TakeRecordOf(f.globals, f.slot, f.program, f.heardGlobals, heard)) {
    case SynthMemory::OtherRecord::Found:
      emit recordNotTrusted(
          QStringLiteral("The synthesizer connected is not the one last known on this port (%1): its own record is taken").arg(why));
      if (Status started = WriteChanged(); !started) emit refused(Reason(started));
      return;
    case SynthMemory::OtherRecord::Started:
      emit recordNotTrusted(
          QStringLiteral("The synthesizer connected is not the one its record describes (%1): it is read first").arg(why));
      // Set before the run starts, since a run announces itself at once. backsUp_ is false and
      // knownBefore_ null on this path, so BackupFinished neither saves a file nor asks, but goes
      // on to WriteChanged.
      readsFirst_ = true;
      if (Status started = StartRead(); !started) emit refused(Reason(started));
      return;
    case SynthMemory::OtherRecord::NotKept:
      emit refused(QStringLiteral("Set Changed wrote nothing: the synthesizer connected is not the one its record "
                                  "describes (%1), and that record could not be kept aside")
                       .arg(why));
      return;
  }
}

void BackedUpSetAll::NotChecked(const Status& completed) {
  emit refused(QStringLiteral("Set Changed wrote nothing: the synthesizer did not tell whether it is the one its record "
                              "describes: %1")
                   .arg(Reason(completed)));
}

bool BackedUpSetAll::SaveBackup(const Library& backup) {
  std::filesystem::path file = wanted_;
  if (file.empty()) {
    // The error code keeps a failure here from throwing; it is not looked at, as the save below
    // reports its own result.
    std::error_code error;
    std::filesystem::create_directories(BackupFolder(), error);
    file = BackupFolder() / BackupFileName(QDateTime::currentDateTime()).toStdString();
  }
  std::filesystem::path earlier;
  if (Status saved = SaveLibraryFileKeepingEarlier(file, backup.Globals(), backup.Memory(), earlier); !saved) {
    emit backupFailed(Reason(saved), true);
    return false;
  }
  // Set before the signal, so that a receiver can already ask BackupFile().
  backupFile_ = file;
  emit backedUp(file, earlier);
  return true;
}

Status BackedUpSetAll::WriteChanged() {
  const Library& library = session_.Library();
  pairs_ = PairsToWrite(library.Memory(), session_.Transfers().Synth().Programs());
  // An empty list must not reach StartSetAll: there it means a full Set All, as Start uses it.
  if (pairs_.empty()) {
    emit nothingToWrite();
    return Status::Ok();
  }
  return StartSetAll(pairs_);
}

// Takes the list by value, so pairs_ keeps its copy for Pairs() during the run. The QPointer
// covers a callback that comes after this object is gone.
Status BackedUpSetAll::StartSetAll(std::vector<int> pairs) {
  // The backup's file is named in the Set All's reports and forgotten once they are out.
  return session_.Transfers().StartSetAll(verifies_, std::move(pairs), [self = QPointer(this)] {
    if (self) self->backupFile_.clear();
  });
}

// Without an open question this does nothing, so a second call cannot start a second write. The
// pairs are worked out now, from PC memory as it is after the wait.
void BackedUpSetAll::Proceed() {
  if (!std::exchange(waiting_, false)) return;
  if (Status started = WriteChanged(); !started) emit refused(Reason(started));
}

void BackedUpSetAll::Abandon() { waiting_ = false; }

void BackedUpSetAll::BackupFinished(const Status& completed) {
  const std::unique_ptr<Library> backup = std::move(backup_);
  if (!completed) {
    emit backupFailed(Reason(completed), false);
    return;
  }
  if (backsUp_ && !SaveBackup(*backup)) return;
  if (!changedOnly_) {
    if (Status started = StartSetAll({}); !started) emit refused(Reason(started));
    return;
  }
  if (knownBefore_) {
    const std::unique_ptr<KnownPrograms> before = std::move(knownBefore_);
    std::vector<int> changed = ChangedOnSynth(*before, session_.Transfers().Synth().Programs(), session_.Library().Memory());
    if (!changed.empty()) {
      // Slots become program numbers in place for the signal: slot 0 is program 100.
      for (int& slot : changed) slot = ProgramOfSlot(slot);
      // Set before the signal, because a directly connected receiver may call Proceed or Abandon
      // before emit returns.
      waiting_ = true;
      emit changedOnSynth(changed);
      return;
    }
  }
  if (Status started = WriteChanged(); !started) emit refused(Reason(started));
}

}  // namespace ws
