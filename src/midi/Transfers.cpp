/*
 * Runs the exchanges with the synthesizer as chains of callbacks, in which the end of one step
 * starts the next. Get All moves on when the dispatcher reports the awaited pair, with a timer
 * watching for silence; Set All moves on when the queue reports a pair as sent. getAllState_ and
 * the presence of setAllSnapshot_ tell which of the two runs, and Refusal consults them before a
 * command may start. Receivers of the signals can cancel in the middle of a step, so the state is
 * checked again after progress is reported.
 */
#include "midi/Transfers.h"

#include <random>

#include "midi/Dispatcher.h"
#include "midi/MidiControls.h"
#include "midi/MidiService.h"
#include "model/Flavour.h"

namespace ws {
namespace {

// Single shot, because the handlers decide themselves whether to wait again. Precise, because Qt's
// default coarse timers may be off by about 5 percent.
void MakeTimer(QTimer& timer) {
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
}

constexpr int kPairCount = kProgramCount / 2;

}  // namespace

Transfers::Transfers(MidiService& midi, OutgoingQueue& queue, Library& library, Dispatcher& dispatcher,
                     QObject* parent)
    : QObject(parent), midi_(midi), queue_(queue), library_(library), flavour_(EditorFlavour()) {
  MakeTimer(getAllPauseTimer_);
  MakeTimer(stallTimer_);
  MakeTimer(setAllEndTimer_);
  queue_.SetStoreTime(timings_.storeTime);
  connect(&getAllPauseTimer_, &QTimer::timeout, this, [this] {
    if (getAllState_ == GetAllState::Running) RequestPairAtCursor();
  });
  connect(&stallTimer_, &QTimer::timeout, this, &Transfers::CheckStall);
  connect(&setAllEndTimer_, &QTimer::timeout, this, [this] { FinishSetAll(true); });
  connect(&dispatcher, &Dispatcher::pairArrived, this, &Transfers::OnPairArrived);
}

Transfers::~Transfers() = default;

void Transfers::SetTimings(const TransferTimings& timings) {
  timings_ = timings;
  queue_.SetStoreTime(timings.storeTime);
}

BulkTransfer Transfers::Running() const {
  // A stalled Get All counts as not running, so single commands and Set All are allowed while it
  // waits to be resumed.
  if (setAllSnapshot_) return BulkTransfer::SetAll;
  if (getAllState_ == GetAllState::Running) return BulkTransfer::GetAll;
  return BulkTransfer::None;
}

QString Transfers::BusyReason() const {
  switch (Running()) {
    case BulkTransfer::GetAll:
      return QStringLiteral("Get All is running: sending, loading and changing programs wait until it ends or is cancelled.");
    case BulkTransfer::SetAll:
      return QStringLiteral("Set All is running: sending, loading and changing programs wait until it ends or is cancelled.");
    case BulkTransfer::None: break;
  }
  return {};
}

// Requests ask for the input as well, since the answer comes back through it; plain sends need
// only the output. A running bulk transfer is named before a missing port.
Status Transfers::Refusal(const char* what, bool needsInput) const {
  const std::string command(what);
  switch (Running()) {
    case BulkTransfer::GetAll: return Status::Fail(command + " has to wait: Get All is running");
    case BulkTransfer::SetAll: return Status::Fail(command + " has to wait: Set All is running");
    case BulkTransfer::None: break;
  }
  if (!midi_.IsOutputOpen()) return Status::Fail(command + " needs an open MIDI output");
  if (needsInput && !midi_.IsInputOpen()) return Status::Fail(command + " needs an open MIDI input");
  return Status::Ok();
}

// The command has its Status before the outcome of the send is known, so a failure can only be
// reported through the signal.
void Transfers::SendRequest(Bytes message) {
  queue_.Send(std::move(message), [this](const QString& error) {
    if (!error.isEmpty()) emit errorOccurred(error);
  });
}

Status Transfers::RequestCurrentSound() {
  if (Status s = Refusal("Get Curr Sound", true); !s) return s;
  SendRequest(CurrentSoundRequestMessage(flavour_));
  return Status::Ok();
}

Status Transfers::RequestProgram(int programNumber) {
  if (Status s = Refusal("Get Program nr", true); !s) return s;
  SendRequest(ProgramRequestMessage(programNumber, flavour_));
  return Status::Ok();
}

Status Transfers::RequestGlobals() {
  if (Status s = Refusal("Get Globals", true); !s) return s;
  SendRequest(GlobalsRequestMessage(flavour_));
  return Status::Ok();
}

Status Transfers::SendCurrentSound(const AStation& record) {
  if (Status s = Refusal("Set Curr Sound", false); !s) return s;
  SendRequest(CurrentSoundDumpMessage(record, flavour_));
  return Status::Ok();
}

Status Transfers::SendProgram(int programNumber, const AStation& record) {
  if (Status s = Refusal("Set Program nr", false); !s) return s;
  SendRequest(ProgramDumpMessage(record, programNumber, flavour_));
  return Status::Ok();
}

Status Transfers::SendGlobals(const GlobalsRecord& globals) {
  if (Status s = Refusal("Set Globals", false); !s) return s;
  SendRequest(GlobalsDumpMessage(globals, flavour_));
  return Status::Ok();
}

// Get All -------------------------------------------------------------------------------------

Status Transfers::StartGetAll() {
  if (Status s = Refusal("Get All", true); !s) return s;
  // After a stalled run this clears what is left of it and gives up its position; the new run
  // begins at slot 0.
  StopGetAll(GetAllState::Idle);
  getAllCursor_ = 0;
  getAllState_ = GetAllState::Running;
  emit stateChanged();
  getAllRequest_ = queue_.Send(GlobalsRequestMessage(flavour_), [this](const QString& error) {
    // The ticket is finished, so it is cleared before StopGetAll could try to cancel it.
    getAllRequest_ = 0;
    if (!error.isEmpty()) {
      StopGetAll(GetAllState::Stalled);
      emit errorOccurred(QStringLiteral("Get All stopped before program 100: %1").arg(error));
      return;
    }
    // The globals reply is not awaited: the first pair request follows after the pause whether or
    // not that reply came.
    StartTimerAt(getAllPauseTimer_, midi_.WireIdleAt() + timings_.getAllPause);
  });
  return Status::Ok();
}

Status Transfers::ResumeGetAll() {
  if (getAllState_ != GetAllState::Stalled) return Status::Fail("Get All has nothing to resume");
  if (Status s = Refusal("Get All", true); !s) return s;
  getAllState_ = GetAllState::Running;
  emit stateChanged();
  // The cursor still stands on the first missing pair, so the globals request and the pause are
  // not repeated.
  RequestPairAtCursor();
  return Status::Ok();
}

// The cursor stays put until the pair has arrived. A failed send or a silence therefore leaves it
// on the pair that Resume has to ask for.
void Transfers::RequestPairAtCursor() {
  const ProgramAddress a = AddressOfSlot(getAllCursor_);
  getAllRequest_ = queue_.Send(ProgramPairRequestMessage(a.number, a.bank, flavour_), [this](const QString& error) {
    getAllRequest_ = 0;
    if (getAllState_ != GetAllState::Running) return;
    if (error.isEmpty()) {
      ArmStallWatch();
      return;
    }
    StopGetAll(GetAllState::Stalled);
    emit errorOccurred(QStringLiteral("Get All stopped at program %1: %2").arg(ProgramOfSlot(getAllCursor_)).arg(error));
  });
}

void Transfers::OnPairArrived(int firstSlot) {
  // Only the awaited pair moves the chain: a reply for another program is kept where it belongs,
  // but following it would skip programs and still end as if all had arrived.
  if (getAllState_ != GetAllState::Running || getAllCursor_ < firstSlot || getAllCursor_ > firstSlot + 1) {
    return;
  }
  // Taken from firstSlot, not from the cursor: a pair starting at slot 6 fills 6 and 7, so the
  // next request is for 8. The last pair starts at 398 and gives 400, which ends the chain.
  getAllCursor_ = firstSlot + 2;
  emit progressChanged(getAllCursor_);
  if (getAllState_ != GetAllState::Running) return;  // stopped by a receiver of the signal
  if (getAllCursor_ < kProgramCount) {
    RequestPairAtCursor();
    return;
  }
  // Set back before StopGetAll emits stateChanged, so that its receivers already see a finished
  // run at 0.
  getAllCursor_ = 0;
  StopGetAll(GetAllState::Idle);
  library_.SetProgramBuffer(library_.Slot(0));
  emit progressChanged(0);
  emit getAllFinished();
}

// Shared by the ways a run ends: Idle when it is complete or begins anew, Stalled when it can be
// resumed. The cursor is left alone because ResumeGetAll continues from it. The new state is in
// place before stateChanged goes out, and no signal is sent when the state stays the same.
void Transfers::StopGetAll(GetAllState state) {
  getAllPauseTimer_.stop();
  stallTimer_.stop();
  if (getAllRequest_ != 0) queue_.Cancel(getAllRequest_);
  getAllRequest_ = 0;
  const bool changed = getAllState_ != state;
  getAllState_ = state;
  if (changed) emit stateChanged();
}

void Transfers::ArmStallWatch() {
  // Silence is counted from when the request has left the cable or the last byte arrived.
  const MidiTime since = std::max(midi_.WireIdleAt(), midi_.LastInputActivity());
  StartTimerAt(stallTimer_, since + timings_.stallTimeout);
}

// The timer is not restarted for each byte that arrives. It fires at the earliest possible moment
// and is set again if there was activity since: with a timeout of 2000 ms, a byte at 1500 makes
// the check at 2000 move on to 3500.
void Transfers::CheckStall() {
  if (getAllState_ != GetAllState::Running) return;
  const MidiTime since = std::max(midi_.WireIdleAt(), midi_.LastInputActivity());
  if (MidiClock::now() < since + timings_.stallTimeout) {
    StartTimerAt(stallTimer_, since + timings_.stallTimeout);
    return;
  }
  StopGetAll(GetAllState::Stalled);
  emit getAllStalled(QStringLiteral("Get All stopped at program %1: no reply from the synthesizer")
                         .arg(ProgramOfSlot(getAllCursor_)));
}

// Set All -------------------------------------------------------------------------------------

Status Transfers::StartSetAll() {
  if (Status s = Refusal("Set All", false); !s) return s;
  // The snapshot also marks Set All as running, so it has to exist before stateChanged is emitted
  // and before the first pair goes out.
  setAllSnapshot_ = std::make_unique<ProgramMemory>(library_.Slots());
  setAllNext_ = 0;
  emit stateChanged();
  SendNextSetAllPair();
  return Status::Ok();
}

// Queues one pair at a time and lets its callback queue the next, so a cancel has at most one
// message to take back. Pair index 3 stands for slots 6 and 7, programs 106 and 107.
void Transfers::SendNextSetAllPair() {
  const int slot = 2 * setAllNext_;
  emit progressChanged(slot);
  if (!setAllSnapshot_) return;  // cancelled by a receiver of the signal
  const ProgramAddress a = AddressOfSlot(slot);
  const ProgramMemory& memory = *setAllSnapshot_;
  setAllPair_ = queue_.Send(
      ProgramPairDumpMessage(memory[static_cast<std::size_t>(slot)], memory[static_cast<std::size_t>(slot + 1)],
                             a.number, a.bank, flavour_),
      [this, slot](const QString& error) {
        setAllPair_ = 0;
        // The run may have ended since the pair was queued, and without the snapshot there is
        // nothing left to send.
        if (!setAllSnapshot_) return;
        if (!error.isEmpty()) {
          emit errorOccurred(QStringLiteral("Set All stopped at programs %1 and %2: %3")
                                 .arg(ProgramOfSlot(slot))
                                 .arg(ProgramOfSlot(slot + 1))
                                 .arg(error));
          FinishSetAll(false);
          return;
        }
        if (++setAllNext_ < kPairCount) {
          SendNextSetAllPair();
        } else {
          // Done once the synthesizer has had the time to store the last pair.
          StartTimerAt(setAllEndTimer_, midi_.WireIdleAt() + timings_.storeTime);
        }
      });
}

void Transfers::FinishSetAll(bool completed) {
  // A second call does nothing, for example when a receiver of errorOccurred has already
  // cancelled, so setAllFinished comes once per run.
  if (!setAllSnapshot_) return;
  setAllEndTimer_.stop();
  if (setAllPair_ != 0) queue_.Cancel(setAllPair_);
  setAllPair_ = 0;
  // Released before the signals, so that Running no longer reports Set All to their receivers.
  setAllSnapshot_.reset();
  emit progressChanged(0);
  emit setAllFinished(completed);
  emit stateChanged();
}

void Transfers::Cancel() {
  if (setAllSnapshot_) FinishSetAll(false);
  // Stalled and not Idle, because ResumeGetAll accepts only a stalled run.
  if (getAllState_ == GetAllState::Running) StopGetAll(GetAllState::Stalled);
}

void Transfers::Interrupt(const QString& reason, bool userAsked) {
  if (setAllSnapshot_) {
    const int slot = 2 * setAllNext_;
    // With three pairs sent, slot is 6 and the text names programs 100–105; before the first pair
    // is through there is no range to name.
    const QString sent = slot == 0 ? QString()
                                   : QStringLiteral("; programs %1–%2 were sent").arg(kFirstProgram).arg(ProgramOfSlot(slot - 1));
    emit errorOccurred(QStringLiteral("Set All stopped at programs %1 and %2: %3%4")
                           .arg(ProgramOfSlot(slot))
                           .arg(ProgramOfSlot(slot + 1))
                           .arg(reason, sent));
    FinishSetAll(false);
  }
  if (getAllState_ == GetAllState::Running) {
    StopGetAll(GetAllState::Stalled);
    // Nothing is lost and the window shows how to resume; only a port that went is news.
    if (!userAsked) emit getAllStalled(QStringLiteral("Get All stopped at program %1: %2").arg(ProgramOfSlot(getAllCursor_)).arg(reason));
  }
}

// Test notes ----------------------------------------------------------------------------------

void Transfers::PlayTestNotes(int button, int channel) {
  // One generator for all calls, seeded at the first, so that pressing a button again draws new
  // notes.
  static std::minstd_rand random(std::random_device{}());
  const auto events = TestNotePattern(button, channel, [] { return static_cast<unsigned>(random()); });
  for (const TestNoteEvent& e : events) {
    auto* timer = new QTimer(this);
    MakeTimer(*timer);
    // The event is captured by value, because the list is gone when the timers fire.
    connect(timer, &QTimer::timeout, this, [this, timer, e] {
      queue_.Send(Bytes{e.status, e.note, e.velocity});
      // Taken off the list first, so that StopTestNotes cannot delete this timer a second time. It
      // is still emitting the signal that runs this code, hence deleteLater instead of delete.
      std::erase(noteTimers_, timer);
      timer->deleteLater();
    });
    timer->start(e.atMs);
    noteTimers_.push_back(timer);
  }
}

void Transfers::StopTestNotes() {
  // Deleting the timers also discards the pending note-off messages, so notes already sounding
  // have to be released through the queue.
  for (QTimer* timer : std::exchange(noteTimers_, {})) delete timer;
  queue_.ReleaseNotes();
}

}  // namespace ws
