/*
 * Keeps a local copy of the synthesizer's programs and globals and exchanges it over MIDI, paced
 * by Qt timers on the event loop. Incoming messages pass the length and content checks in
 * DispatchSysEx before being stored. Get All is driven by replies: storing the awaited pair
 * requests the next one, while a stall timer watches for silence. Set All expects no replies, so
 * its timer callback sends a pair and arms itself again. Each transfer refuses to start while the
 * other runs, and receivers of a signal may stop one, so state is rechecked after some emits.
 */
#include "midi/Session.h"

#include <algorithm>
#include <random>

#include "model/Flavour.h"

namespace ws {
namespace {

// Arms a single-shot timer to fire no earlier than `at` (Qt counts whole milliseconds).
void StartAt(QTimer& timer, MidiTime at) {
  // Rounding up matters: 79.2 ms left becomes 80, where truncation to 79 would fire before the
  // deadline.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(at - MidiClock::now());
  // A deadline already past gives a negative wait, which becomes 0 and fires on the next pass of
  // the event loop.
  timer.start(std::max(ms, std::chrono::milliseconds(0)));
}

// Single-shot because each callback decides itself whether to arm again. Qt's default coarse
// timers may be off by about 5 percent, so an 80 ms pause could end 4 ms early.
void MakeTimer(QTimer& timer) {
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
}

// Any other type, requests included, gives 0. DispatchSysEx has already refused such short
// messages, so 0 matches no length and the message is dropped.
std::size_t ExpectedLength(Byte type) {
  switch (type) {
    case CurrentSoundDump:
    case ProgramDump: return kProgramDumpSize;
    case ProgramPairDump:
    case GlobalsDump: return kPairDumpSize;
    default: return 0;
  }
}

}  // namespace

Session::Session(MidiService& midi, QObject* parent)
    : QObject(parent), midi_(midi), flavour_(EditorFlavour()) {
  for (AStation& slot : slots_) InitProgram(slot);
  InitProgram(programBuffer_);
  SetGlobalsDefaults(globals_);
  MakeTimer(getAllPauseTimer_);
  MakeTimer(stallTimer_);
  MakeTimer(setAllTimer_);
  // A failed request has already set the state to Stalled, so the stall watch is armed only after
  // a successful one.
  connect(&getAllPauseTimer_, &QTimer::timeout, this, [this] {
    if (getAllState_ == GetAllState::Running && RequestPairAtCursor()) ArmStallWatch();
  });
  connect(&stallTimer_, &QTimer::timeout, this, &Session::CheckStall);
  connect(&setAllTimer_, &QTimer::timeout, this, &Session::SendNextSetAllPair);
  connect(&midi_, &MidiService::sysExReceived, this, [this](const QByteArray& m) {
    DispatchSysEx(reinterpret_cast<const Byte*>(m.constData()), static_cast<std::size_t>(m.size()));
  });
  connect(&midi_, &MidiService::outputLost, this, &Session::OnOutputLost);
}

Session::~Session() = default;

void Session::SetSelectedSlotProvider(std::function<int()> provider) {
  selectedSlot_ = std::move(provider);
}

QString Session::Connect(const QString& inputName, const QString& outputName) {
  QStringList reasons;
  // The two opens are independent: a failed input does not keep the output from being tried.
  if (!inputName.isEmpty()) {
    if (QString e = midi_.OpenInput(inputName); !e.isEmpty()) reasons << e;
  }
  if (!outputName.isEmpty()) {
    if (QString e = midi_.OpenOutput(outputName); !e.isEmpty()) reasons << e;
  }
  emit midiControlsChanged();
  return reasons.join(QLatin1Char('\n'));
}

void Session::Disconnect() {
  // Transfers end before the ports close, so no timer is left to send on a closed port. Get All
  // becomes Stalled, not Idle, and keeps its cursor, so ResumeGetAll can continue after a new
  // Connect.
  if (IsSetAllRunning()) FinishSetAll(false);
  if (getAllState_ == GetAllState::Running) StopGetAll(GetAllState::Stalled);
  midi_.CloseInput();
  midi_.CloseOutput();
  emit midiControlsChanged();
}

MidiControlsState Session::MidiControls() const {
  return UpdateMidiControls(midi_.IsInputOpen(), midi_.IsOutputOpen());
}

// An empty string from the service means success. The error signal is emitted here, so callers
// need only pass the result on.
bool Session::Send(const Bytes& message) {
  const QString error = midi_.SendSysEx(message);
  if (error.isEmpty()) return true;
  emit errorOccurred(error);
  return false;
}

bool Session::RequestCurrentSound() { return Send(CurrentSoundRequestMessage(flavour_)); }

bool Session::RequestProgram(int programNumber) {
  return Send(ProgramRequestMessage(programNumber, flavour_));
}

bool Session::RequestGlobals() { return Send(GlobalsRequestMessage(flavour_)); }

bool Session::SendCurrentSound() { return Send(CurrentSoundDumpMessage(programBuffer_, flavour_)); }

bool Session::SendProgram(int programNumber) {
  return Send(ProgramDumpMessage(programBuffer_, programNumber, flavour_));
}

bool Session::SendGlobals() { return Send(GlobalsDumpMessage(globals_, flavour_)); }

// Get All -------------------------------------------------------------------------------------

bool Session::StartGetAll() {
  if (IsSetAllRunning() || !midi_.IsInputOpen()) return false;
  // Clears the timers and state of an earlier run, so calling this during a running Get All starts
  // it over.
  StopGetAll(GetAllState::Idle);
  if (!RequestGlobals()) return false;
  getAllCursor_ = 0;
  getAllState_ = GetAllState::Running;
  emit transferStateChanged();
  // The pause counts from the end of the globals request on the cable. The first pair request then
  // goes out whether or not the globals have arrived.
  StartAt(getAllPauseTimer_, midi_.WireIdleAt() + timings_.getAllPause);
  return true;
}

bool Session::ResumeGetAll() {
  if (getAllState_ != GetAllState::Stalled || IsSetAllRunning() || !midi_.IsInputOpen()) {
    return false;
  }
  getAllState_ = GetAllState::Running;
  emit transferStateChanged();
  // The cursor is unchanged, so a stall at slot 120 asks for program 220 again. If the send fails,
  // the state is back at Stalled and another resume is possible.
  if (!RequestPairAtCursor()) return false;
  ArmStallWatch();
  return true;
}

bool Session::RequestPairAtCursor() {
  const ProgramAddress a = AddressOfSlot(getAllCursor_);
  if (Send(ProgramPairRequestMessage(a.number, a.bank, flavour_))) return true;
  StopGetAll(GetAllState::Stalled);
  return false;
}

// Leaves the cursor alone for a later resume. The timers stop before the signal, so a receiver
// that starts a new transfer keeps the timers it has armed.
void Session::StopGetAll(GetAllState state) {
  getAllPauseTimer_.stop();
  stallTimer_.stop();
  const bool changed = getAllState_ != state;
  getAllState_ = state;
  if (changed) emit transferStateChanged();
}

void Session::ArmStallWatch() {
  // Silence is counted from when the request has left the cable or the last byte arrived.
  const MidiTime since = std::max(midi_.WireIdleAt(), midi_.LastInputActivity());
  StartAt(stallTimer_, since + timings_.stallTimeout);
}

void Session::CheckStall() {
  if (getAllState_ != GetAllState::Running) return;
  // Arriving bytes do not restart the timer; the deadline is worked out afresh when it fires. With
  // a 2000 ms timeout, a check at 2000 that finds the last byte at 1500 waits on until 3500, so a
  // long dump is not taken for silence.
  const MidiTime since = std::max(midi_.WireIdleAt(), midi_.LastInputActivity());
  if (MidiClock::now() < since + timings_.stallTimeout) {
    StartAt(stallTimer_, since + timings_.stallTimeout);
    return;
  }
  // The state is Stalled before the signal goes out, so a receiver can call ResumeGetAll directly.
  StopGetAll(GetAllState::Stalled);
  emit getAllStalled(QStringLiteral("Get All stopped at program %1: no reply from the synthesizer")
                         .arg(ProgramOfSlot(getAllCursor_)));
}

// Set All -------------------------------------------------------------------------------------

bool Session::StartSetAll() {
  if (IsSetAllRunning() || getAllState_ == GetAllState::Running || !midi_.IsOutputOpen()) {
    return false;
  }
  // This makes IsSetAllRunning() true, which both the signal's receivers and SendNextSetAllPair
  // rely on.
  setAllNext_ = 0;
  emit transferStateChanged();
  SendNextSetAllPair();
  return true;
}

void Session::CancelSetAll() {
  if (IsSetAllRunning()) FinishSetAll(false);
}

void Session::SendNextSetAllPair() {
  if (!IsSetAllRunning()) return;
  // Another message may have been sent since the timer was armed, moving the idle time later, so
  // the pause is checked again here.
  if (MidiClock::now() < midi_.WireIdleAt() + timings_.setAllPause) {
    StartAt(setAllTimer_, midi_.WireIdleAt() + timings_.setAllPause);
    return;
  }
  // Tested after the pause, so success is reported once the last pair has left the cable, not when
  // it was queued.
  if (setAllNext_ == kSlotCount / 2) {
    FinishSetAll(true);
    return;
  }
  // Index 3 covers slots 6 and 7, which are programs 106 and 107.
  const int slot = 2 * setAllNext_;
  emit progressChanged(slot);
  if (!IsSetAllRunning()) return;  // cancelled by a receiver of the signal
  const ProgramAddress a = AddressOfSlot(slot);
  const QString error = midi_.SendSysEx(
      ProgramPairDumpMessage(slots_[slot], slots_[slot + 1], a.number, a.bank, flavour_));
  if (!error.isEmpty()) {
    // The transfer ends before the error is announced, so a receiver that opens a message box
    // finds nothing still running.
    FinishSetAll(false);
    emit errorOccurred(QStringLiteral("Set All stopped at programs %1 and %2: %3")
                           .arg(ProgramOfSlot(slot))
                           .arg(ProgramOfSlot(slot + 1))
                           .arg(error));
    return;
  }
  ++setAllNext_;
  StartAt(setAllTimer_, midi_.WireIdleAt() + timings_.setAllPause);
}

void Session::FinishSetAll(bool completed) {
  setAllTimer_.stop();
  // Reset before the signals, so receivers already see IsSetAllRunning() as false.
  setAllNext_ = -1;
  emit progressChanged(0);
  emit setAllFinished(completed);
  emit transferStateChanged();
}

void Session::OnOutputLost(const QString&) {
  // The failed send reports the text itself; here only the buttons change.
  emit midiControlsChanged();
}

// Test notes ----------------------------------------------------------------------------------

void Session::PlayTestNotes(int button, int channel) {
  // One generator serves every call and is seeded at the first.
  static std::minstd_rand random(std::random_device{}());
  const auto events = TestNotePattern(button, channel, [] { return static_cast<unsigned>(random()); });
  for (const TestNoteEvent& e : events) {
    // All delays count from the button press, not from the previous note. Each callback holds its
    // own copy of the event, and with this as context, notes still pending are dropped when the
    // session is destroyed.
    QTimer::singleShot(e.atMs, Qt::PreciseTimer, this, [this, e] {
      // The port may have closed between the press and the moment the note is due.
      if (midi_.IsOutputOpen()) midi_.SendShortMessage(e.status, e.note, e.velocity);
    });
  }
}

// Received messages ---------------------------------------------------------------------------

void Session::DispatchSysEx(const Byte* data, std::size_t length) {
  // The length test comes first because the type byte and the parameters are read by fixed offset.
  if (length <= kSysExDataOffset || !CheckSysEx(data, length, flavour_)) return;
  // Exactly the length of its type, and nothing but data bytes between the header and F7: a
  // cut or damaged dump would otherwise be stored as sound data.
  if (length != ExpectedLength(data[7])) return;
  if (!std::all_of(data + kSysExHeaderSize, data + length - 1, [](Byte b) { return b < 0x80; })) {
    return;
  }
  const Byte* params = data + kSysExDataOffset;
  switch (data[7]) {
    case CurrentSoundDump: {
      SetParams(programBuffer_, params);
      // This dump names no program, so the selected row decides. Without a provider or a selection
      // the slot is -1 and only the Program Buffer changes.
      const int slot = selectedSlot_ ? selectedSlot_() : -1;
      if (IsValidSlot(slot)) {
        slots_[slot] = programBuffer_;
        emit updateProgramRow(slot);
      }
      emit programBufferToControls();
      break;
    }
    case ProgramDump:
      StoreProgramDump(data);
      break;
    case ProgramPairDump:
      StorePairDump(data);
      break;
    case GlobalsDump:
      std::copy_n(params, kGlobalsSize, globals_.bytes.begin());
      emit globalsToControls();
      break;
    default:
      break;
  }
}

// Does not touch the Get All cursor, so a single program arriving during a Get All is stored
// without advancing the chain.
void Session::StoreProgramDump(const Byte* data) {
  const int slot = SlotOfAddress(data[11], data[12]);
  if (!IsValidSlot(slot)) return;  // names no program 100..499
  SetParams(slots_[slot], data + kSysExDataOffset);
  programBuffer_ = slots_[slot];
  emit progressChanged(slot);
  emit updateProgramRow(slot);
  emit programBufferToControls();
}

void Session::StorePairDump(const Byte* data) {
  const int slot = SlotOfAddress(data[11], data[12]);
  if (!IsValidSlot(slot) || !IsValidSlot(slot + 1)) return;  // names no pair 100..498
  SetParams(slots_[slot], data + kSysExDataOffset);
  // The second program's parameters follow the first's directly, kParamCount bytes further on.
  SetParams(slots_[slot + 1], data + kSysExDataOffset + kParamCount);
  emit updateProgramRow(slot);
  emit updateProgramRow(slot + 1);
  // Only the awaited pair moves the chain: a reply for another program is kept where it belongs,
  // but following it would skip programs and still end as if all had arrived.
  if (getAllState_ != GetAllState::Running || getAllCursor_ < slot || getAllCursor_ > slot + 1) {
    return;
  }
  // With the cursor at 120, a dump of slots 120 and 121 moves it to 122. A dump of 122 and 123 was
  // stored but returned above, leaving the cursor at 120.
  getAllCursor_ = slot + 2;
  emit progressChanged(getAllCursor_);
  if (getAllState_ != GetAllState::Running) return;  // stopped by a receiver of the signal
  if (getAllCursor_ < kSlotCount) {
    // Arming again replaces the old deadline, so each pair gets the full timeout.
    if (RequestPairAtCursor()) ArmStallWatch();
    return;
  }
  getAllCursor_ = 0;
  programBuffer_ = slots_[0];
  // Idle is set before getAllFinished, so a receiver of that signal may start the next transfer.
  StopGetAll(GetAllState::Idle);
  emit progressChanged(0);
  emit programBufferToControls();
  emit rebuildProgramList();
  emit getAllFinished();
}

}  // namespace ws
