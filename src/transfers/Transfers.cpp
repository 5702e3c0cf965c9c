#include "transfers/Transfers.h"

#include <algorithm>
#include <random>

#include "midi/Dispatcher.h"
#include "midi/MidiControls.h"
#include "midi/MidiService.h"
#include "model/Flavour.h"
#include "sysex/Message.h"

namespace ws {
namespace {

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
  MakeTimer(replyTimer_);
  MakeTimer(setAllEndTimer_);
  queue_.SetStoreTime(timings_.storeTime);
  connect(&getAllPauseTimer_, &QTimer::timeout, this, [this] {
    if (getAllState_ == GetAllState::Running) RequestPairAtCursor();
  });
  connect(&replyTimer_, &QTimer::timeout, this, &Transfers::CheckReply);
  connect(&setAllEndTimer_, &QTimer::timeout, this, [this] {
    if (setAllVerify_) {
      StartSetAllVerify();
    } else {
      FinishSetAll(true);
    }
  });
  connect(&dispatcher, &Dispatcher::slotReceived, &slotStates_, &SlotStates::Received);
  connect(&library, &Library::slotsReset, &slotStates_, [this] {
    // Other programs in PC memory: what a transfer did to the old ones says nothing about them.
    if (getAllState_ != GetAllState::Running) slotStates_.SetAll(SlotState::None);
  });
  connect(&dispatcher, &Dispatcher::currentSoundArrived, this, [this] { OnReply(Reply::CurrentSound, -1); });
  connect(&dispatcher, &Dispatcher::programArrived, this, [this](int slot) { OnReply(Reply::Program, slot); });
  connect(&dispatcher, &Dispatcher::pairArrived, this, [this](int slot) { OnReply(Reply::Pair, slot); });
  connect(&dispatcher, &Dispatcher::globalsArrived, this, [this] { OnReply(Reply::Globals, -1); });
  dispatcher.SetDivert([this](const SysExMessage& m) { return DivertReadBack(m); });
}

Transfers::~Transfers() = default;

void Transfers::SetTimings(const TransferTimings& timings) {
  timings_ = timings;
  queue_.SetStoreTime(timings.storeTime);
}

BulkTransfer Transfers::Running() const {
  if (backupInto_) return BulkTransfer::Backup;
  if (setAllSnapshot_) return BulkTransfer::SetAll;
  if (getAllState_ == GetAllState::Running) return BulkTransfer::GetAll;
  if (verifyDiffers_) return BulkTransfer::Verify;
  return BulkTransfer::None;
}

QString Transfers::BusyReason() const {
  switch (Running()) {
    case BulkTransfer::GetAll:
      return QStringLiteral("Get All is running: sending, loading and changing programs wait until it ends or is cancelled.");
    case BulkTransfer::SetAll:
      return QStringLiteral("Set All is running: sending, loading and changing programs wait until it ends or is cancelled.");
    case BulkTransfer::Verify:
      return QStringLiteral("Verify is running: sending, loading and changing programs wait until it ends or is cancelled.");
    case BulkTransfer::Backup:
      return QStringLiteral("Backup: reading what the synthesizer holds before it is written over.");
    case BulkTransfer::None: break;
  }
  return {};
}

Status Transfers::Refusal(const char* what, bool needsInput) const {
  const std::string command(what);
  switch (Running()) {
    case BulkTransfer::GetAll: return Status::Fail(command + " has to wait: Get All is running");
    case BulkTransfer::SetAll: return Status::Fail(command + " has to wait: Set All is running");
    case BulkTransfer::Verify: return Status::Fail(command + " has to wait: Verify is running");
    case BulkTransfer::Backup: return Status::Fail(command + " has to wait: the backup is running");
    case BulkTransfer::None: break;
  }
  if (!midi_.IsOutputOpen()) return Status::Fail(command + " needs an open MIDI output");
  if (needsInput && !midi_.IsInputOpen()) return Status::Fail(command + " needs an open MIDI input");
  return Status::Ok();
}

void Transfers::SendRequest(Bytes message, std::function<void()> sent) {
  queue_.Send(std::move(message), [this, sent = std::move(sent)](const QString& error) {
    if (!error.isEmpty()) {
      emit errorOccurred(error);
    } else if (sent) {
      sent();
    }
  });
}

Status Transfers::RequestCurrentSound() {
  if (Status s = Refusal("Get Curr Sound", true); !s) return s;
  Ask(CurrentSoundRequestMessage(flavour_), Reply::CurrentSound, -1, QStringLiteral("Get Curr Sound"));
  return Status::Ok();
}

Status Transfers::RequestProgram(int programNumber) {
  if (Status s = Refusal("Get Program nr", true); !s) return s;
  slotStates_.Set(programNumber - kFirstProgram, SlotState::Missing);
  Ask(ProgramRequestMessage(programNumber, flavour_), Reply::Program, programNumber - kFirstProgram,
      QStringLiteral("Get Program nr"));
  return Status::Ok();
}

Status Transfers::RequestGlobals() {
  if (Status s = Refusal("Get Globals", true); !s) return s;
  Ask(GlobalsRequestMessage(flavour_), Reply::Globals, -1, QStringLiteral("Get Globals"));
  return Status::Ok();
}

Status Transfers::SendCurrentSound(const AStation& record, bool verify) {
  if (Status s = Refusal("Set Curr Sound", verify); !s) return s;
  SendRequest(CurrentSoundDumpMessage(record, flavour_));
  if (verify) {
    verifyDiffers_.emplace();
    verifySent_ = record;
    emit stateChanged();
    Ask(CurrentSoundRequestMessage(flavour_), Reply::CurrentSound, -1, QStringLiteral("Verify"));
  }
  return Status::Ok();
}

Status Transfers::SendProgram(int programNumber, const AStation& record, bool verify) {
  if (Status s = Refusal("Set Program nr", verify); !s) return s;
  const int slot = programNumber - kFirstProgram;
  SendRequest(ProgramDumpMessage(record, programNumber, flavour_), [this, slot] { slotStates_.Set(slot, SlotState::Sent); });
  if (verify) {
    verifyDiffers_.emplace();
    verifySent_ = record;
    emit stateChanged();
    // The queue holds the request back until the synthesizer has stored the dump.
    Ask(ProgramRequestMessage(programNumber, flavour_), Reply::Program, slot, QStringLiteral("Verify"));
  }
  return Status::Ok();
}

Status Transfers::SendGlobals(const GlobalsRecord& globals) {
  if (Status s = Refusal("Set Globals", false); !s) return s;
  SendRequest(GlobalsDumpMessage(globals, flavour_));
  return Status::Ok();
}

// Awaited replies -----------------------------------------------------------------------------

void Transfers::Ask(Bytes request, Reply reply, int slot, QString what) {
  StopAwaiting();
  awaited_ = AwaitedReply{std::move(request), reply, slot, 0, std::move(what)};
  SendAwaited();
}

void Transfers::SendAwaited() {
  ++awaited_->asks;
  // The watch is armed once the request has left; a message that leaves at once runs `done`
  // inside Send, so the ticket may name one that has gone, which Cancel shrugs off.
  awaitedTicket_ = queue_.Send(awaited_->request, [this](const QString& error) {
    awaitedTicket_ = 0;
    if (!awaited_) return;
    if (error.isEmpty()) {
      ArmReplyWatch();
    } else {
      GiveUp(error, false);
    }
  });
}

MidiTime Transfers::SilenceSince() const {
  // Silence is counted from when the request has left the cable or the last byte arrived.
  return std::max(midi_.WireIdleAt(), midi_.LastInputActivity());
}

std::chrono::milliseconds Transfers::ReplyWait() const {
  if (awaited_->asks <= kRepeats) return timings_.retryInterval;
  // The repeats count towards the stall time: silence for stallTimeout in all ends the wait, so a
  // command's --timeout holds with the repeats inside it.
  return std::max(timings_.stallTimeout - kRepeats * timings_.retryInterval, timings_.retryInterval);
}

void Transfers::ArmReplyWatch() { StartTimerAt(replyTimer_, SilenceSince() + ReplyWait()); }

void Transfers::CheckReply() {
  if (!awaited_) return;
  if (MidiClock::now() < SilenceSince() + ReplyWait()) {
    ArmReplyWatch();
    return;
  }
  if (awaited_->asks <= kRepeats) {
    SendAwaited();
    return;
  }
  GiveUp(QStringLiteral("no reply from the synthesizer after asking %1 times").arg(awaited_->asks), true);
}

void Transfers::StopAwaiting() {
  replyTimer_.stop();
  if (awaitedTicket_ != 0) queue_.Cancel(awaitedTicket_);
  awaitedTicket_ = 0;
  awaited_.reset();
}

bool Transfers::Awaits(Reply reply, int slot) const {
  if (!awaited_ || awaited_->reply != reply) return false;
  switch (reply) {
    case Reply::Program: return awaited_->slot == slot;
    // A pair answers for the slot it was asked for whichever of its two programs that is.
    case Reply::Pair: return awaited_->slot == slot || awaited_->slot == slot + 1;
    case Reply::CurrentSound:
    case Reply::Globals: break;
  }
  return true;
}

void Transfers::OnReply(Reply reply, int slot) {
  // A reply nobody waits for (a late one after a repeat) is kept where it belongs and moves nothing.
  if (!Awaits(reply, slot)) return;
  StopAwaiting();
  // A backup of one program or of the globals alone ends with its one reply.
  if (backupInto_ && (reply == Reply::Program || (reply == Reply::Globals && getAllState_ != GetAllState::Running))) {
    EndBackup(true, {});
    return;
  }
  if (getAllState_ != GetAllState::Running) return;
  if (reply == Reply::Globals) {
    StartTimerAt(getAllPauseTimer_, midi_.WireIdleAt() + timings_.getAllPause);
    return;
  }
  // A pair that starts one slot early fills only the first slot of the pair asked for, which is
  // then asked for again.
  const bool whole = slot == GetAllCursor();
  if (whole) ++getAllNext_;
  const std::size_t programs = 2 * getAllNext_ + (whole ? 0 : 1);
  emit progressChanged(static_cast<int>(programs * kProgramCount / (2 * getAllPairs_.size())));
  if (getAllState_ != GetAllState::Running) return;  // stopped by a receiver of the signal
  if (getAllNext_ < getAllPairs_.size()) {
    RequestPairAtCursor();
    return;
  }
  getAllPairs_.clear();
  getAllNext_ = 0;
  if (backupInto_) {
    EndBackup(true, {});
    return;
  }
  StopGetAll(GetAllState::Idle);
  library_.SetProgramBuffer(library_.Slot(0), BufferChange::Replaced, 0);
  emit progressChanged(0);
  emit getAllFinished();
}

void Transfers::GiveUp(const QString& reason, bool unanswered) {
  // A request that could not be sent and one never answered end the same way; only a Get All
  // tells them apart, as a stall (resumable) or an error.
  const QString what = awaited_->what;
  const bool globals = awaited_->reply == Reply::Globals;
  const int slot = awaited_->slot;
  StopAwaiting();
  if (backupInto_) {
    EndBackup(false, globals ? QStringLiteral("%1 for the global settings").arg(reason)
                             : QStringLiteral("%1 for program %2").arg(reason).arg(ProgramOfSlot(slot)));
  } else if (getAllState_ == GetAllState::Running) {
    StopGetAll(GetAllState::Stalled);
    const QString text = globals ? QStringLiteral("Get All stopped at the global settings: %1").arg(reason)
                                 : QStringLiteral("Get All stopped at program %1: %2").arg(ProgramOfSlot(GetAllCursor())).arg(reason);
    if (unanswered) {
      emit getAllStalled(text);
    } else {
      emit errorOccurred(text);
    }
  } else if (setAllSnapshot_) {
    emit errorOccurred(QStringLiteral("Verify stopped at program %1: %2").arg(ProgramOfSlot(2 * verifyCursor_)).arg(reason));
    FinishSetAll(false);
  } else {
    if (verifyDiffers_) {
      verifyDiffers_.reset();
      emit stateChanged();
    }
    emit errorOccurred(QStringLiteral("%1: %2").arg(what, reason));
  }
}

// Verify --------------------------------------------------------------------------------------

namespace {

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

bool SameParams(const AStation& sent, const Byte* read) {
  return std::equal(sent.params.begin(), sent.params.end(), read);
}

}  // namespace

bool Transfers::DivertReadBack(const SysExMessage& m) {
  if (backupInto_ && TakeBackupDump(m)) return true;
  // While a verify runs, no program read back may land in the library.
  if (!verifyDiffers_) return false;
  Reply reply{};
  switch (m.kind) {
    case MessageKind::CurrentSoundDump: reply = Reply::CurrentSound; break;
    case MessageKind::ProgramDump: reply = Reply::Program; break;
    case MessageKind::ProgramPairDump: reply = Reply::Pair; break;
    default: return false;
  }
  if (!awaited_ || awaited_->reply != reply || (reply != Reply::CurrentSound && awaited_->slot != m.firstSlot)) {
    return true;
  }
  StopAwaiting();
  std::vector<int>& differs = *verifyDiffers_;
  if (setAllSnapshot_) {
    const ProgramMemory& sent = *setAllSnapshot_;
    for (int i = 0; i < 2; ++i) {
      const int slot = m.firstSlot + i;
      const bool same = SameParams(sent[static_cast<std::size_t>(slot)], m.Params(i));
      if (!same) differs.push_back(ProgramOfSlot(slot));
      slotStates_.Set(slot, same ? SlotState::Verified : SlotState::Differs);
    }
    ++verifyCursor_;
    emit progressChanged(2 * verifyCursor_);
    if (!setAllSnapshot_) return true;  // cancelled by a receiver of the signal
    if (verifyCursor_ < kPairCount) {
      RequestVerifyPair();
      return true;
    }
    const QString report = VerifyReport(differs, kProgramCount);
    const bool matches = differs.empty();
    verifyDiffers_.reset();
    FinishSetAll(true);
    emit verifyFinished(matches, report);
    return true;
  }
  const bool single = reply == Reply::Program;
  const bool same = SameParams(verifySent_, m.Params());
  if (!same) differs.push_back(single ? ProgramOfSlot(m.firstSlot) : -1);
  if (single) slotStates_.Set(m.firstSlot, same ? SlotState::Verified : SlotState::Differs);
  const QString report = VerifyReport(differs, single ? 1 : 0);
  const bool matches = differs.empty();
  verifyDiffers_.reset();
  emit verifyFinished(matches, report);
  emit stateChanged();
  return true;
}

void Transfers::StartSetAllVerify() {
  verifyDiffers_.emplace();
  verifyCursor_ = 0;
  RequestVerifyPair();
}

void Transfers::RequestVerifyPair() {
  const int slot = 2 * verifyCursor_;
  const ProgramAddress a = AddressOfSlot(slot);
  Ask(ProgramPairRequestMessage(a.number, a.bank, flavour_), Reply::Pair, slot, QStringLiteral("Verify"));
}

// Get All -------------------------------------------------------------------------------------

Status Transfers::StartGetAll() {
  if (Status s = Refusal("Get All", true); !s) return s;
  std::vector<int> pairs;
  for (int slot = 0; slot < kProgramCount; slot += 2) pairs.push_back(slot);
  slotStates_.SetAll(SlotState::Missing);
  RunGetAll(std::move(pairs), true);
  return Status::Ok();
}

Status Transfers::StartGetMissing() {
  if (Status s = Refusal("Get Missing", true); !s) return s;
  std::vector<int> pairs = slotStates_.MissingPairs();
  if (pairs.empty()) return Status::Fail("Get Missing: no program is missing");
  RunGetAll(std::move(pairs), false);
  return Status::Ok();
}

void Transfers::RunGetAll(std::vector<int> pairs, bool globals) {
  StopGetAll(GetAllState::Idle);
  getAllPairs_ = std::move(pairs);
  getAllNext_ = 0;
  getAllState_ = GetAllState::Running;
  emit stateChanged();
  if (globals) {
    Ask(GlobalsRequestMessage(flavour_), Reply::Globals, -1, QStringLiteral("Get All"));
  } else {
    RequestPairAtCursor();
  }
}

int Transfers::GetAllCursor() const {
  return getAllNext_ < getAllPairs_.size() ? getAllPairs_[getAllNext_] : 0;
}

Status Transfers::ResumeGetAll() {
  if (getAllState_ != GetAllState::Stalled) return Status::Fail("Get All has nothing to resume");
  if (Status s = Refusal("Get All", true); !s) return s;
  getAllState_ = GetAllState::Running;
  emit stateChanged();
  RequestPairAtCursor();
  return Status::Ok();
}

void Transfers::RequestPairAtCursor() {
  const int slot = GetAllCursor();
  const ProgramAddress a = AddressOfSlot(slot);
  Ask(ProgramPairRequestMessage(a.number, a.bank, flavour_), Reply::Pair, slot, QStringLiteral("Get All"));
}

void Transfers::StopGetAll(GetAllState state) {
  getAllPauseTimer_.stop();
  if (getAllState_ == GetAllState::Running) StopAwaiting();
  const bool changed = getAllState_ != state;
  getAllState_ = state;
  if (changed) emit stateChanged();
}

// Backup --------------------------------------------------------------------------------------

Status Transfers::StartBackup(Library& into, int programNumber) {
  if (Status s = Refusal("Backup", true); !s) return s;
  if (programNumber >= 0) {
    // A stopped Get All stays resumable.
    backupInto_ = &into;
    emit stateChanged();
    Ask(ProgramRequestMessage(programNumber, flavour_), Reply::Program, programNumber - kFirstProgram,
        QStringLiteral("Backup"));
    return Status::Ok();
  }
  std::vector<int> pairs;
  for (int slot = 0; slot < kProgramCount; slot += 2) pairs.push_back(slot);
  backupInto_ = &into;
  RunGetAll(std::move(pairs), true);
  return Status::Ok();
}

Status Transfers::StartGlobalsBackup(Library& into) {
  if (Status s = Refusal("Backup", true); !s) return s;
  backupInto_ = &into;
  emit stateChanged();
  Ask(GlobalsRequestMessage(flavour_), Reply::Globals, -1, QStringLiteral("Backup"));
  return Status::Ok();
}

bool Transfers::TakeBackupDump(const SysExMessage& m) {
  // Only the replies the backup asks for; anything else the synthesizer sends is as usual.
  if (m.kind == MessageKind::ProgramDump && getAllState_ != GetAllState::Running) {
    backupInto_->SetSlotParams(m.firstSlot, m.Params());
    OnReply(Reply::Program, m.firstSlot);
    return true;
  }
  if (m.kind == MessageKind::ProgramPairDump) {
    backupInto_->SetSlotParams(m.firstSlot, m.Params(0));
    backupInto_->SetSlotParams(m.firstSlot + 1, m.Params(1));
    OnReply(Reply::Pair, m.firstSlot);
    return true;
  }
  if (m.kind == MessageKind::GlobalsDump) {
    GlobalsRecord globals;
    std::copy_n(m.data.begin(), kGlobalsSize, globals.bytes.begin());
    backupInto_->SetGlobals(globals);
    OnReply(Reply::Globals, -1);
    return true;
  }
  return false;
}

void Transfers::EndBackup(bool completed, const QString& reason) {
  backupInto_ = nullptr;
  if (getAllState_ == GetAllState::Running) {
    getAllPairs_.clear();
    getAllNext_ = 0;
    StopGetAll(GetAllState::Idle);
    emit progressChanged(0);
  } else {
    StopAwaiting();
    emit stateChanged();
  }
  emit backupFinished(completed, reason);
}

// Set All -------------------------------------------------------------------------------------

Status Transfers::StartSetAll(bool verify) {
  if (Status s = Refusal("Set All", verify); !s) return s;
  setAllSnapshot_ = std::make_unique<ProgramMemory>(library_.Slots());
  slotStates_.SetAll(SlotState::None);
  setAllVerify_ = verify;
  setAllNext_ = 0;
  emit stateChanged();
  SendNextSetAllPair();
  return Status::Ok();
}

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
        if (!setAllSnapshot_) return;
        if (!error.isEmpty()) {
          emit errorOccurred(QStringLiteral("Set All stopped at programs %1 and %2: %3")
                                 .arg(ProgramOfSlot(slot))
                                 .arg(ProgramOfSlot(slot + 1))
                                 .arg(error));
          FinishSetAll(false);
          return;
        }
        slotStates_.Set(slot, SlotState::Sent);
        slotStates_.Set(slot + 1, SlotState::Sent);
        if (++setAllNext_ < kPairCount) {
          SendNextSetAllPair();
        } else {
          // Done once the synthesizer has had the time to store the last pair.
          StartTimerAt(setAllEndTimer_, queue_.StoredUntil());
        }
      });
}

void Transfers::FinishSetAll(bool completed) {
  if (!setAllSnapshot_) return;
  setAllEndTimer_.stop();
  if (verifyDiffers_) {
    StopAwaiting();
    verifyDiffers_.reset();
  }
  setAllVerify_ = false;
  if (setAllPair_ != 0) queue_.Cancel(setAllPair_);
  setAllPair_ = 0;
  setAllSnapshot_.reset();
  emit progressChanged(0);
  emit setAllFinished(completed);
  emit stateChanged();
}

void Transfers::Cancel() {
  if (backupInto_) EndBackup(false, QStringLiteral("cancelled"));
  if (setAllSnapshot_) FinishSetAll(false);
  if (getAllState_ == GetAllState::Running) StopGetAll(GetAllState::Stalled);
  if (verifyDiffers_) {
    StopAwaiting();
    verifyDiffers_.reset();
    emit stateChanged();
  }
}

bool Transfers::Interrupt(const QString& reason, bool userAsked) {
  bool reported = false;
  if (backupInto_) {
    EndBackup(false, reason);  // its report names the reason
    reported = true;
  }
  if (setAllSnapshot_) {
    reported = true;
    const int slot = 2 * setAllNext_;
    const QString sent = slot == 0 ? QString()
                                   : QStringLiteral("; programs %1–%2 were sent").arg(kFirstProgram).arg(ProgramOfSlot(slot - 1));
    emit errorOccurred(verifyDiffers_ ? QStringLiteral("Verify stopped at program %1: %2").arg(ProgramOfSlot(2 * verifyCursor_)).arg(reason)
                                      : QStringLiteral("Set All stopped at programs %1 and %2: %3%4")
                                            .arg(ProgramOfSlot(slot))
                                            .arg(ProgramOfSlot(slot + 1))
                                            .arg(reason, sent));
    FinishSetAll(false);
  }
  if (getAllState_ == GetAllState::Running) {
    StopGetAll(GetAllState::Stalled);
    // Nothing is lost and the window shows how to resume; only a port that went is news.
    reported = reported || !userAsked;
    if (!userAsked) emit getAllStalled(QStringLiteral("Get All stopped at program %1: %2").arg(ProgramOfSlot(GetAllCursor())).arg(reason));
  }
  if (verifyDiffers_) {
    verifyDiffers_.reset();
    reported = reported || !userAsked;
    if (!userAsked) emit errorOccurred(QStringLiteral("Verify stopped: %1").arg(reason));
    emit stateChanged();
  }
  StopAwaiting();  // a single request waits in vain once the port has gone
  return reported;
}

// Test notes ----------------------------------------------------------------------------------

void Transfers::PlayTestNotes(int button, int channel) {
  static std::minstd_rand random(std::random_device{}());
  const auto events = TestNotePattern(button, channel, [] { return static_cast<unsigned>(random()); });
  for (const TestNoteEvent& e : events) {
    auto* timer = new QTimer(this);
    MakeTimer(*timer);
    connect(timer, &QTimer::timeout, this, [this, timer, e] {
      queue_.Send(Bytes{e.status, e.note, e.velocity});
      std::erase(noteTimers_, timer);
      timer->deleteLater();
    });
    timer->start(e.atMs);
    noteTimers_.push_back(timer);
  }
}

void Transfers::StopTestNotes() {
  for (QTimer* timer : std::exchange(noteTimers_, {})) delete timer;
  queue_.ReleaseNotes();
}

}  // namespace ws
