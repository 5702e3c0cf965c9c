/*
 * A read-back runs in one of two modes fixed by the constructor: with chain_ set, pairs of
 * programs are asked for one after another; without it, a single request waits in awaited_. Start
 * sends the first request, Divert picks the awaited dump out of the incoming messages, and
 * ComparePair or CompareOne collects mismatches in differs_, from which VerifyReport words the
 * outcome. A finished single read ends the run and reports through the context, while a finished
 * pair read tells only the callbacks in ending_ and leaves the rest to its owner.
 */
#include "transfers/VerifyRun.h"

#include <QStringList>

#include <algorithm>

#include "library/SynthMemory.h"
#include "sysex/Message.h"
#include "transfers/SlotStates.h"

namespace ws {
namespace {

// `compared` matters only when nothing differs, and 0 then stands for the current sound. The -1
// entry comes from CompareOne, which adds at most one entry, so looking at the front is enough.
// {101, 205, 300} gives "programs 101, 205 and 300 differ".
QString VerifyReport(const std::vector<int>& differs, int compared) {
  if (differs.empty()) {
    if (compared == 0) return QStringLiteral("Verify: the current sound matches what was sent");
    if (compared == 1) return QStringLiteral("Verify: the program matches what was sent");
    return QStringLiteral("Verify: all %1 programs match what was sent").arg(compared);
  }
  if (differs.front() < 0) return QStringLiteral("Verify: the current sound differs from what was sent");
  if (differs.size() == 1) return QStringLiteral("Verify: program %1 differs from what was sent").arg(differs.front());
  QStringList names;
  for (int n : differs) names << QString::number(n);
  const QString last = names.takeLast();
  return QStringLiteral("Verify: programs %1 and %2 differ from what was sent").arg(names.join(QStringLiteral(", ")), last);
}

// The length comes from `sent`, so `read` must point at no fewer bytes than sent.params holds.
bool SameParams(const AStation& sent, const Byte* read) {
  return std::equal(sent.params.begin(), sent.params.end(), read);
}

}  // namespace

VerifyRun::VerifyRun(RunContext& context, int programNumber, const AStation& sent)
    : Run(context),
      awaited_(context.midi, context.queue, context.timings,
               [this](const AskedFor& asked, const QString& reason, bool) { GaveUp(asked, reason); }),
      programNumber_(programNumber),
      sent_(sent) {}

// `sent` is kept by address here, not copied as in the other constructor, so it must outlive the
// run. Members initialise in declaration order: pairs_ stands before chain_ in the header, and so
// takes the size before the vector is moved away.
VerifyRun::VerifyRun(RunContext& context, const ProgramMemory& sent, std::vector<int> pairs, Ending ending)
    : Run(context),
      awaited_(context.midi, context.queue, context.timings,
               [this](const AskedFor& asked, const QString& reason, bool) { GaveUp(asked, reason); }),
      memory_(&sent),
      ending_(std::move(ending)),
      pairs_(static_cast<int>(pairs.size())),
      chain_(std::make_unique<PairChain>(
          context, QStringLiteral("Verify"), PairList{std::move(pairs)}, [this] { return stopped_; },
          [this](const AskedFor& asked, const QString& reason, bool) { GaveUp(asked, reason); }, true)) {}

void VerifyRun::Start() {
  if (chain_) {
    chain_->Begin(false);
    return;
  }
  c_.reports.StateChanged();
  // The queue holds the request back until the synthesizer has stored the dump.
  if (programNumber_ >= 0) {
    awaited_.Ask(ProgramRequestMessage(programNumber_, c_.flavour),
                 {Reply::Program, SlotOfProgram(programNumber_), QStringLiteral("Verify")});
  } else {
    awaited_.Ask(CurrentSoundRequestMessage(c_.flavour), {Reply::CurrentSound, -1, QStringLiteral("Verify")});
  }
}

bool VerifyRun::Divert(const SysExMessage& m) {
  // While a verify runs, no program read back may land in the library.
  const std::optional<Answer> answer = AnswerOf(m);
  if (!answer || answer->reply == Reply::Globals) return false;
  const Reply reply = answer->reply;
  // Only the very dump asked for is compared: a pair one slot off holds other programs.
  if (chain_) {
    if (reply == Reply::Pair && chain_->Awaits(reply, m.firstSlot)) ComparePair(m);
    return true;
  }
  // The current sound has no slot to match. While program 100 is awaited, a dump of program 101 is
  // swallowed and the wait goes on.
  if (!awaited_.Waiting() || awaited_.Asked().reply != reply ||
      (reply != Reply::CurrentSound && awaited_.Asked().slot != m.firstSlot)) {
    return true;
  }
  awaited_.Stop();
  CompareOne(reply, m);
  return true;
}

void VerifyRun::ComparePair(const SysExMessage& m) {
  for (int i = 0; i < 2; ++i) {
    const int slot = m.firstSlot + i;
    const bool same = SameParams((*memory_)[static_cast<std::size_t>(slot)], m.Params(i));
    if (!same) differs_.push_back(ProgramOfSlot(slot));
    c_.states.Set(slot, same ? SlotState::Verified : SlotState::Differs);
    if (same) c_.synth.Verified(slot);
  }
  // Both programs are marked and collected before the chain hears of the arrival, so the report
  // after the last pair is complete. Three pairs without a mismatch give "all 6 programs match".
  if (chain_->Arrived(Reply::Pair, m.firstSlot) != PairChain::Arrival::Last) return;
  stopped_ = true;
  ending_.done(differs_.empty(), VerifyReport(differs_, Total()));
}

void VerifyRun::CompareOne(Reply reply, const SysExMessage& m) {
  const bool single = reply == Reply::Program;
  const bool same = SameParams(sent_, m.Params());
  if (!same) differs_.push_back(single ? ProgramOfSlot(m.firstSlot) : -1);
  if (single) c_.states.Set(m.firstSlot, same ? SlotState::Verified : SlotState::Differs);
  if (single && same) c_.synth.Verified(m.firstSlot);
  const QString report = VerifyReport(differs_, single ? 1 : 0);
  End();
  c_.reports.VerifyFinished(differs_.empty(), report);
  c_.reports.StateChanged();
}

// memory_ is set only by the Set All constructor, so it tells who must hear the reason: the owner,
// or the user directly.
void VerifyRun::GaveUp(const AskedFor& asked, const QString& reason) {
  if (memory_) {
    stopped_ = true;
    ending_.stopped(reason);
    return;
  }
  End();
  c_.reports.StateChanged();
  c_.reports.ErrorOccurred(QStringLiteral("%1: %2").arg(asked.what, reason));
}

// Unlike Cancel, this calls neither End nor StateChanged, as the run belongs to the Set All.
void VerifyRun::Stop() {
  stopped_ = true;
  awaited_.Stop();
  if (chain_) chain_->Stop();
}

RunProgress VerifyRun::Underway() const {
  const QString what = programNumber_ < 0 ? QStringLiteral("the current sound") : QStringLiteral("program %1").arg(programNumber_);
  return {QStringLiteral("Verify"), QStringLiteral("reading back ") + what,
          QStringLiteral("%1 is written, whether it arrived whole is not known yet").arg(what)};
}

void VerifyRun::Cancel() {
  awaited_.Stop();
  if (chain_) chain_->Stop();
  End();
  c_.reports.StateChanged();
}

// The result is true exactly when the reason was reported here.
bool VerifyRun::Interrupt(const QString& reason, bool userAsked) {
  awaited_.Stop();
  if (chain_) chain_->Stop();
  End();
  if (!userAsked) c_.reports.ErrorOccurred(QStringLiteral("Verify stopped: %1").arg(reason));
  c_.reports.StateChanged();
  return !userAsked;
}

}  // namespace ws
