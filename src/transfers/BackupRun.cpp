/*
 * Reads everything, one program or the global settings alone from the synthesizer into a Library
 * the caller owns. chain_ exists for the full read and awaited_ carries the single requests.
 * Divert stores an arriving dump and hands it to OnReply, which calls Finish once the last awaited
 * reply is in; silence, Cancel and Interrupt end in Finish too.
 */
#include "transfers/BackupRun.h"

#include "library/Library.h"
#include "sysex/Message.h"

namespace ws {

BackupRun::BackupRun(RunContext& context, Library& into, BackupOf of, int programNumber, Done done)
    : Run(context),
      into_(into),
      of_(of),
      programNumber_(programNumber),
      done_(std::move(done)),
      awaited_(context.midi, context.queue, context.timings,
               [this](const AskedFor& asked, const QString& reason, bool) { GaveUp(asked, reason); }) {
  if (of == BackupOf::Everything) {
    chain_ = std::make_unique<PairChain>(
        context, QStringLiteral("Backup"), PairList::Whole(), [this] { return Ended(); },
        [this](const AskedFor& asked, const QString& reason, bool) { GaveUp(asked, reason); });
  }
}

// A pair is named by its first program: silence for slot 2 gives "no reply from the synthesizer
// after asking 3 times for program 102".
void BackupRun::GaveUp(const AskedFor& asked, const QString& reason) {
  Finish(Failure(asked.reply == Reply::Globals
                     ? QStringLiteral("%1 for the global settings").arg(reason)
                     : QStringLiteral("%1 for program %2").arg(reason).arg(ProgramOfSlot(asked.slot))));
}

void BackupRun::Start() {
  c_.reports.StateChanged();
  switch (of_) {
    case BackupOf::Everything: chain_->Begin(true); break;
    case BackupOf::Program:
      awaited_.Ask(ProgramRequestMessage(programNumber_, c_.flavour),
                   {Reply::Program, SlotOfProgram(programNumber_), QStringLiteral("Backup")});
      break;
    case BackupOf::Globals:
      awaited_.Ask(GlobalsRequestMessage(c_.flavour), {Reply::Globals, -1, QStringLiteral("Backup")});
      break;
  }
}

bool BackupRun::Divert(const SysExMessage& m) {
  // Only the replies the backup asks for; anything else the synthesizer sends is as usual.
  if (m.kind == MessageKind::ProgramDump && of_ != BackupOf::Everything) {
    // Stored before OnReply, which may finish the run: the callback then reads the Library and may
    // destroy it, so into_ must not be touched afterwards.
    into_.SetSlotParams(m.firstSlot, m.Params());
    OnReply(Reply::Program, m.firstSlot);
    return true;
  }
  if (m.kind == MessageKind::ProgramPairDump) {
    into_.SetSlotParams(m.firstSlot, m.Params(0));
    into_.SetSlotParams(m.firstSlot + 1, m.Params(1));
    OnReply(Reply::Pair, m.firstSlot);
    return true;
  }
  if (m.kind == MessageKind::GlobalsDump) {
    into_.SetGlobals(m.Globals());
    OnReply(Reply::Globals, -1);
    return true;
  }
  return false;
}

void BackupRun::OnReply(Reply reply, int slot) {
  if (Ended()) return;
  if (chain_) {
    if (chain_->Arrived(reply, slot) == PairChain::Arrival::Last) Finish(Status::Ok());
    return;
  }
  // A backup of one program or of the globals alone ends with its one reply.
  if (awaited_.Take(reply, slot)) Finish(Status::Ok());
}

// Both waits stop first so that no timer repeats a request. done_ comes last, after End, because
// its receiver may start another run from inside it, as GlobalsChecked does.
void BackupRun::Finish(const Status& completed) {
  if (chain_) chain_->Stop();
  awaited_.Stop();
  End();
  c_.reports.StateChanged();
  if (chain_) c_.reports.ProgressChanged(0);
  done_(completed);
}

RunProgress BackupRun::Underway() const {
  return {QStringLiteral("The backup"), QStringLiteral("reading what the synthesizer holds"),
          QStringLiteral("nothing is written yet")};
}

void BackupRun::Cancel() { Finish(Status::Fail("cancelled")); }

bool BackupRun::Interrupt(const QString& reason, bool) {
  Finish(Failure(reason));  // its report names the reason
  return true;
}

}  // namespace ws
