#include "transfers/GetAllRun.h"

#include "library/Library.h"
#include "transfers/SlotStates.h"

namespace ws {

GetAllRun::GetAllRun(RunContext& context, PairList list, bool globals, std::optional<PairList>& resumable)
    : Run(context),
      chain_(context, QStringLiteral("Get All"), std::move(list), [this] { return Ended(); },
             [this](const AskedFor& asked, const QString& reason, bool unanswered) { GaveUp(asked, reason, unanswered); }),
      globals_(globals),
      resumable_(resumable) {}

void GetAllRun::Start() {
  c_.reports.StateChanged();
  chain_.Begin(globals_);
}

void GetAllRun::OnReply(Reply reply, int slot) {
  // A reply nobody waits for (a late one after a repeat) is kept where it belongs and moves nothing.
  if (chain_.Arrived(reply, slot) != PairChain::Arrival::Last) return;
  // The editor is filled before the end is announced, so whoever hears of it finds everything in
  // place. An edit that no slot holds stays in the editor: the first program would drop it.
  if (!c_.library.HoldsUnstoredEdit()) c_.library.SetProgramBuffer(c_.library.Slot(0), BufferChange::Replaced, 0);
  End();
  c_.reports.StateChanged();
  c_.reports.ProgressChanged(0);
  c_.reports.GetAllFinished();
}

void GetAllRun::Stall() {
  chain_.Stop();
  resumable_ = chain_.Remaining();
  End();
  c_.reports.StateChanged();
}

void GetAllRun::GaveUp(const AskedFor& asked, const QString& reason, bool unanswered) {
  // A request that could not be sent is an error; one never answered a stall to resume.
  Stall();
  const QString text = asked.reply == Reply::Globals
                           ? QStringLiteral("Get All stopped at the global settings: %1").arg(reason)
                           : QStringLiteral("Get All stopped at program %1: %2").arg(ProgramOfSlot(Cursor())).arg(reason);
  if (unanswered) {
    c_.reports.GetAllStalled(text);
  } else {
    c_.reports.ErrorOccurred(text);
  }
}

void GetAllRun::Cancel() { Stall(); }

RunProgress GetAllRun::Underway() const {
  const int missing = c_.states.Count(SlotState::Missing);
  const QString name = globals_ ? QStringLiteral("Get All") : QStringLiteral("Get Missing");
  return {name, QStringLiteral("reading"),
          missing == 0 ? QStringLiteral("every program has arrived")
                       : QStringLiteral("PC memory holds %1 of the synthesizer's %2 programs, %3 not yet")
                             .arg(kProgramCount - missing)
                             .arg(kProgramCount)
                             .arg(missing)};
}

bool GetAllRun::Interrupt(const QString& reason, bool userAsked) {
  Stall();
  // Nothing is lost and the window shows how to resume; only a port that went is news.
  if (!userAsked) {
    c_.reports.GetAllStalled(QStringLiteral("Get All stopped at program %1: %2").arg(ProgramOfSlot(Cursor())).arg(reason));
  }
  return !userAsked;
}

}  // namespace ws
