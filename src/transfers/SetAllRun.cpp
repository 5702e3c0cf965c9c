#include "transfers/SetAllRun.h"

#include <algorithm>

#include "library/Library.h"
#include "library/SynthMemory.h"
#include "transfers/PairChain.h"
#include "sysex/Message.h"
#include "transfers/SlotStates.h"

namespace ws {

SetAllRun::SetAllRun(RunContext& context, bool verify, std::vector<int> pairs, std::function<void()> reported)
    : Run(context),
      verifyAfter_(verify),
      pairs_(pairs.empty() ? PairList::Whole().pairs : std::move(pairs)),
      endTimer_(context.midi.Clock(), [this] { Stored(); }),
      reported_(std::move(reported)) {}

SetAllRun::~SetAllRun() = default;

void SetAllRun::Start() {
  snapshot_ = std::make_unique<ProgramMemory>(c_.library.Memory());
  c_.states.SetAll(SlotState::None);
  for (int slot : pairs_) {
    c_.states.Set(slot, SlotState::Queued);
    c_.states.Set(slot + 1, SlotState::Queued);
  }
  c_.reports.StateChanged();
  SendNextPair();
}

void SetAllRun::SendNextPair() {
  const int slot = pairs_[next_];
  // On the scale of all 400, as every run reports; Total() says how many it writes.
  c_.reports.ProgressChanged(static_cast<int>(next_ * kProgramCount / pairs_.size()));
  if (Ended()) return;  // cancelled by a receiver of the signal
  const ProgramAddress a = AddressOfSlot(slot);
  const ProgramMemory& memory = *snapshot_;
  // A pair counts as sent once it went out (over JACK: once the echo heard it).
  const std::size_t sending = next_;
  const OutgoingQueue::Ticket ticket = c_.queue.Send(
      ProgramPairDumpMessage(memory[static_cast<std::size_t>(slot)], memory[static_cast<std::size_t>(slot + 1)],
                             a.number, a.bank, c_.flavour),
      {}, [this, slot](const Status& wentOut) {
        pair_ = 0;
        if (Ended()) return;
        if (!wentOut) {
          // Given up unheard, or dropped with the port: whether it arrived is not known, nor
          // whether the synthesizer was still there for the pairs before it.
          c_.synth.Forget(slot);
          c_.synth.Forget(slot + 1);
          c_.synth.Lost(c_.timings.lossNotice, c_.timings.storeTime);
          c_.reports.ErrorOccurred(StoppedAt(Reason(wentOut)));
          Finish(false);
          return;
        }
        c_.states.Set(slot, SlotState::Sent);
        c_.states.Set(slot + 1, SlotState::Sent);
        const ProgramMemory& sent = *snapshot_;
        c_.synth.Written(slot, sent[static_cast<std::size_t>(slot)].params.data());
        c_.synth.Written(slot + 1, sent[static_cast<std::size_t>(slot + 1)].params.data());
        if (++next_ < pairs_.size()) {
          SendNextPair();
        } else {
          // Done once the synthesizer has had the time to store the last pair.
          endTimer_.StartAt(c_.queue.StoredUntil());
        }
      });
  // Nothing held it back and it went out at once: the run has moved past it already.
  if (next_ == sending && !Ended()) pair_ = ticket;
}

QString SetAllRun::StoppedAt(const QString& reason) const {
  const int slot = pairs_[std::min(next_, pairs_.size() - 1)];
  const bool whole = pairs_.size() == kProgramCount / 2;
  QString sent;
  if (next_ > 0 && whole) {
    sent = QStringLiteral("; programs %1–%2 were sent").arg(kFirstProgram).arg(ProgramOfSlot(slot - 1));
  } else if (next_ > 0) {
    sent = QStringLiteral("; %1 of its %2 pairs were sent").arg(next_).arg(pairs_.size());
  }
  return QStringLiteral("Set All stopped at programs %1 and %2: %3%4")
      .arg(ProgramOfSlot(slot))
      .arg(ProgramOfSlot(slot + 1))
      .arg(reason, sent);
}

void SetAllRun::Stored() {
  if (!verifyAfter_) {
    Finish(true);
    return;
  }
  verify_ = std::make_unique<VerifyRun>(
      c_, *snapshot_, pairs_,
      VerifyRun::Ending{[this](bool matches, const QString& report) { Finish(true, Verified{matches, report}); },
                        [this](const QString& reason) {
                          c_.reports.ErrorOccurred(VerifyStopped(reason));
                          Finish(false);
                        }});
  verify_->Start();
}

bool SetAllRun::Divert(const SysExMessage& m) { return verify_ && verify_->Divert(m); }

QString SetAllRun::VerifyStopped(const QString& reason) const {
  return QStringLiteral("Verify stopped at program %1: %2").arg(ProgramOfSlot(verify_->Cursor())).arg(reason);
}

void SetAllRun::Finish(bool completed, std::optional<Verified> verified, const QString& cancelled) {
  if (Ended()) return;
  endTimer_.Stop();
  if (verify_) verify_->Stop();
  // A pair already handed over goes out or not, unseen now: its programs on the synthesizer
  // are no longer known.
  if (pair_ != 0 && !c_.queue.Cancel(pair_)) {
    c_.synth.Forget(pairs_[next_]);
    c_.synth.Forget(pairs_[next_] + 1);
  }
  pair_ = 0;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    if (c_.states.State(slot) == SlotState::Queued) c_.states.Set(slot, SlotState::None);
  }
  End();
  c_.reports.ProgressChanged(0);
  c_.reports.SetAllFinished(completed);
  c_.reports.StateChanged();
  if (verified) c_.reports.VerifyFinished(verified->matches, verified->report);
  if (!cancelled.isEmpty()) c_.reports.Stopped(cancelled);
  if (reported_) reported_();
}

RunProgress SetAllRun::Underway() const {
  const bool whole = pairs_.size() == kProgramCount / 2;
  const QString name = whole ? QStringLiteral("Set All") : QStringLiteral("Set Changed");
  if (verify_) {
    return {name, QStringLiteral("reading back what it wrote"),
            QStringLiteral("all %1 programs are written, the read back is at program %2")
                .arg(Total())
                .arg(ProgramOfSlot(verify_->Cursor()))};
  }
  // What went out as far as the port can tell; the pair on its way counts as not yet.
  QString done;
  if (next_ == 0) {
    done = QStringLiteral("no program is written yet");
  } else if (next_ == pairs_.size()) {
    done = QStringLiteral("every program is written, the synthesizer is storing the last");
  } else if (whole) {
    const int first = ProgramOfSlot(pairs_[next_]);
    done = QStringLiteral("programs %1–%2 are written, %3–%4 not yet")
               .arg(kFirstProgram)
               .arg(first - 1)
               .arg(first)
               .arg(kLastProgram);
  } else {
    done = QStringLiteral("%1 of its %2 pairs are written, %3 not yet")
               .arg(next_)
               .arg(pairs_.size())
               .arg(pairs_.size() - next_);
  }
  return {name, QStringLiteral("writing"), done};
}

void SetAllRun::Cancel() {
  const RunProgress progress = Underway();
  Finish(false, std::nullopt, QStringLiteral("%1 cancelled: %2.").arg(progress.name, progress.done));
}

bool SetAllRun::Interrupt(const QString& reason, bool) {
  c_.reports.ErrorOccurred(verify_ ? VerifyStopped(reason) : StoppedAt(reason));
  Finish(false);
  return true;
}

}  // namespace ws
