/*
 * Puts a read of the synthesizer in front of each single write, so that what is about to be
 * overwritten is saved first. A start call stores its request in write_ and begins a backup into
 * read_; when that completes, the copy is saved and the write sent. With no input open, or when
 * the read or the save fails, writeAnyway_ decides instead. A non-null read_ marks a read under
 * way and turns away a second start, so write_ stays unchanged until the read reports.
 */
#include "transfers/SingleWrite.h"

#include <QDateTime>
#include <QPointer>

#include "library/OverwrittenPrograms.h"
#include "transfers/Session.h"

namespace ws {

bool SingleWrite::Write::OfGlobals() const { return number == kOverwrittenGlobals; }

SingleWrite::SingleWrite(Session& session, WriteAnyway writeAnyway, QObject* parent)
    : QObject(parent), session_(session), writeAnyway_(std::move(writeAnyway)) {}

SingleWrite::~SingleWrite() {
  // The read fills read_ and reports to this: it ends here, unheard, not later into what is gone.
  if (!read_) return;
  // The local keeps the library alive until Cancel returns. leaving_ is set before that call so
  // that a report arriving during it stops at the top of ReadFinished.
  const std::unique_ptr<Library> reading = std::move(read_);
  leaving_ = true;
  session_.Transfers().Cancel();
}

Status SingleWrite::Busy(const char* command) const {
  return Status::Fail(std::string(command) + " has to wait: " +
                      (write_.OfGlobals() ? "Set Globals" : "Set Program nr") + " is running");
}

Status SingleWrite::Start(int number, const AStation& record, bool verify) {
  if (read_) return Busy("Set Program nr");
  write_ = Write{.number = number, .record = record, .verify = verify};
  return StartRead();
}

Status SingleWrite::StartGlobals(const GlobalsRecord& globals) {
  if (read_) return Busy("Set Globals");
  write_ = Write{.number = kOverwrittenGlobals, .globals = globals};
  return StartRead();
}

Status SingleWrite::StartRead() {
  const MidiService& midi = session_.Midi();
  if (session_.Transfers().Running() == BulkTransfer::None && midi.IsOutputOpen() && !midi.IsInputOpen()) {
    Ask(NotKept::Cause::NoInput, QStringLiteral("no MIDI input is open to read it"));
    // Ok here means only that the question was put; the outcome follows through the answer and the
    // signals.
    return Status::Ok();
  }
  read_ = std::make_unique<Library>();
  Status started = session_.Transfers().StartBackup(
      *read_, write_.OfGlobals() ? BackupOf::Globals : BackupOf::Program, write_.number,
      [this](const Status& completed) { ReadFinished(completed); });
  // Left set after a refusal, read_ would make every later start report busy.
  if (!started) read_.reset();
  return started;
}

void SingleWrite::ReadFinished(const Status& completed) {
  if (leaving_) return;
  // Emptying read_ first lets a new start through from here on, while the local holds the data
  // until it is saved.
  const std::unique_ptr<Library> read = std::move(read_);
  if (!completed) {
    Ask(NotKept::Cause::ReadFailed, Reason(completed));
    return;
  }
  const QDateTime now = QDateTime::currentDateTime();
  std::filesystem::path kept;
  const Status saved = write_.OfGlobals()
                           ? KeepOverwrittenGlobals(read->Globals(), session_.ServedFlavour(), now, &kept)
                           : KeepOverwritten(read->Slot(SlotOfProgram(write_.number)), write_.number, now, &kept);
  if (!saved) {
    Ask(NotKept::Cause::NotSaved, Reason(saved));
    return;
  }
  if (Send(write_)) emit written(write_.number, kept);
}

void SingleWrite::Ask(NotKept::Cause cause, const QString& reason) {
  // The answer is about this write, whatever started since.
  writeAnyway_(NotKept{cause, write_.number, reason}, [self = QPointer<SingleWrite>(this), write = write_](bool yes) {
    // self is null once the object is gone, so a late yes then does nothing.
    if (yes && self && self->Send(write)) emit self->written(write.number, {});
  });
}

bool SingleWrite::Send(const Write& write) {
  Transfers& transfers = session_.Transfers();
  const Status sent = write.OfGlobals() ? transfers.SendGlobals(write.globals)
                                        : transfers.SendProgram(write.number, write.record, write.verify);
  if (!sent) emit failed(Reason(sent));
  return static_cast<bool>(sent);
}

}  // namespace ws
