#include "transfers/SetAllRun.h"

#include "library/Library.h"
#include "sysex/Message.h"
#include "transfers/Transfers.h"

namespace ws {
namespace {

constexpr int kPairCount = kProgramCount / 2;

}  // namespace

SetAllRun::SetAllRun(RunContext& context, bool verify) : Run(context), verifyAfter_(verify) {
  endTimer_.setSingleShot(true);
  endTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&endTimer_, &QTimer::timeout, [this] { Stored(); });
}

SetAllRun::~SetAllRun() = default;

void SetAllRun::Start() {
  snapshot_ = std::make_unique<ProgramMemory>(c_.library.Memory());
  c_.states.SetAll(SlotState::None);
  emit c_.transfers.stateChanged();
  SendNextPair();
}

void SetAllRun::SendNextPair() {
  const int slot = 2 * next_;
  emit c_.transfers.progressChanged(slot);
  if (Ended()) return;  // cancelled by a receiver of the signal
  const ProgramAddress a = AddressOfSlot(slot);
  const ProgramMemory& memory = *snapshot_;
  // A pair counts as sent once it went out (over JACK: once the echo heard it).
  pair_ = c_.queue.Send(
      ProgramPairDumpMessage(memory[static_cast<std::size_t>(slot)], memory[static_cast<std::size_t>(slot + 1)],
                             a.number, a.bank, c_.flavour),
      {}, [this, slot](const Status& wentOut) {
        pair_ = 0;
        if (Ended()) return;
        if (!wentOut) {
          emit c_.transfers.errorOccurred(StoppedAt(Reason(wentOut)));
          Finish(false);
          return;
        }
        c_.states.Set(slot, SlotState::Sent);
        c_.states.Set(slot + 1, SlotState::Sent);
        if (++next_ < kPairCount) {
          SendNextPair();
        } else {
          // Done once the synthesizer has had the time to store the last pair.
          StartTimerAt(endTimer_, c_.queue.StoredUntil());
        }
      });
}

QString SetAllRun::StoppedAt(const QString& reason) const {
  const int slot = 2 * next_;
  const QString sent = slot == 0 ? QString()
                                 : QStringLiteral("; programs %1–%2 were sent").arg(kFirstProgram).arg(ProgramOfSlot(slot - 1));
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
      c_, *snapshot_,
      VerifyRun::Ending{[this](bool matches, const QString& report) {
                          Finish(true);
                          emit c_.transfers.verifyFinished(matches, report);
                        },
                        [this](const QString& reason) {
                          emit c_.transfers.errorOccurred(VerifyStopped(reason));
                          Finish(false);
                        }});
  verify_->Start();
}

bool SetAllRun::Divert(const SysExMessage& m) { return verify_ && verify_->Divert(m); }

QString SetAllRun::VerifyStopped(const QString& reason) const {
  return QStringLiteral("Verify stopped at program %1: %2").arg(ProgramOfSlot(verify_->Cursor())).arg(reason);
}

void SetAllRun::Finish(bool completed) {
  if (Ended()) return;
  endTimer_.stop();
  if (verify_) verify_->Stop();
  if (pair_ != 0) c_.queue.Cancel(pair_);
  pair_ = 0;
  End();
  emit c_.transfers.progressChanged(0);
  emit c_.transfers.setAllFinished(completed);
  emit c_.transfers.stateChanged();
}

void SetAllRun::Cancel() { Finish(false); }

bool SetAllRun::Interrupt(const QString& reason, bool) {
  emit c_.transfers.errorOccurred(verify_ ? VerifyStopped(reason) : StoppedAt(reason));
  Finish(false);
  return true;
}

}  // namespace ws
