#include "transfers/Transfers.h"

#include <algorithm>
#include <random>

#include "midi/Dispatcher.h"
#include "midi/TestNotes.h"
#include "midi/MidiService.h"
#include "model/Flavour.h"
#include "sysex/Message.h"
#include "transfers/GetAllRun.h"
#include "transfers/SetAllRun.h"
#include "transfers/VerifyRun.h"

namespace ws {

Transfers::Transfers(MidiService& midi, OutgoingQueue& queue, Library& library, Dispatcher& dispatcher,
                     QObject* parent)
    : QObject(parent),
      midi_(midi),
      queue_(queue),
      library_(library),
      dispatcher_(dispatcher),
      flavour_(EngineFlavour()),
      marks_(library, synth_, slotStates_),
      context_{midi, queue, library, slotStates_, synth_, timings_, flavour_, *this, [this](Run& run) { Retire(run); }},
      single_(midi, queue, timings_, [this](const AskedFor& asked, const QString& reason, bool) {
        emit errorOccurred(QStringLiteral("%1: %2").arg(asked.what, reason));
      }),
      noteTimer_(midi.Clock(), [this] { PlayDueNotes(); }) {
  queue_.SetStoreTime(timings_.storeTime);
  queue_.SetGiveUpAfter(timings_.replyTimeout);
  connect(&dispatcher, &Dispatcher::slotReceived, &slotStates_, &SlotStates::Received);
  connect(&library, &Library::memoryReset, &slotStates_, [this] {
    // Other programs in PC memory: what a transfer did to the old ones says nothing about them.
    if (!run_ || !run_->ReadsAllPrograms()) slotStates_.SetAll(SlotState::None);
  });
  // A run starting or ending turns its transient marks on or off.
  connect(this, &Transfers::stateChanged, &marks_, [this] { marks_.SetRunning(Running() != BulkTransfer::None); });
  dispatcher_.SetArbiter(this);
}

void Transfers::MessageSeen(const SysExMessage& m, const std::function<void()>& apply) {
  Heard(m);
  if (run_ && run_->Divert(m)) return;
  const std::optional<Answer> answer = AnswerOf(m);
  Run* const run = run_.get();
  // A single request stops waiting before anyone hears its reply, and may be asked again then.
  if (!run && answer) single_.Take(answer->reply, answer->slot);
  apply();
  // The run hears the reply once the library holds it and everyone else has heard of it; unless
  // one of them stopped it.
  if (run && run == run_.get() && answer) run->OnReply(answer->reply, answer->slot);
}

void Transfers::Heard(const SysExMessage& m) {
  switch (m.kind) {
    case MessageKind::CurrentSoundDump: synth_.ReceivedCurrentSound(m.Params()); break;
    case MessageKind::ProgramDump: synth_.Received(m.firstSlot, m.Params()); break;
    case MessageKind::ProgramPairDump:
      synth_.Received(m.firstSlot, m.Params(0));
      synth_.Received(m.firstSlot + 1, m.Params(1));
      break;
    case MessageKind::GlobalsDump: synth_.ReceivedGlobals(m.Globals()); break;
    default: break;
  }
}

Transfers::~Transfers() {
  dispatcher_.SetArbiter(nullptr);
  // Ended runs not yet deleted go while what they were given is still here.
  qDeleteAll(findChildren<Run*>(Qt::FindDirectChildrenOnly));
}

void Transfers::SetTimings(const TransferTimings& timings) {
  timings_ = timings;
  queue_.SetStoreTime(timings.storeTime);
  // A dump the port never heard go out is given up after the silence that gives up a request.
  queue_.SetGiveUpAfter(timings.replyTimeout);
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

// A running transfer is named before a closed port, so the reason given is the one that applies
// first. Input is demanded only of commands that wait for a reply.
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

// A run in progress outranks a stalled list.
GetAllState Transfers::GetAllStatus() const {
  if (Running() == BulkTransfer::GetAll) return GetAllState::Running;
  return stalled_ ? GetAllState::Stalled : GetAllState::Idle;
}

int Transfers::GetAllCursor() const {
  // A stopped Get All keeps its place while a single write, its verify or Set All runs.
  if (Running() == BulkTransfer::GetAll) return run_->Cursor();
  if (stalled_) return stalled_->Cursor();
  return run_ ? run_->Cursor() : 0;
}

// Runs ----------------------------------------------------------------------------------------

void Transfers::Begin(std::unique_ptr<Run> run) {
  single_.Stop();  // its reply would be taken for the run's
  run_ = std::move(run);
  otherModelDumpsBefore_ = dispatcher_.OtherModelDumps();
  run_->Start();
}

void Transfers::GetAllStalled(const QString& text) {
  // Unanswered while the other model's dumps came: the synthesizer is the other model, or set to
  // answer as one.
  if (dispatcher_.OtherModelDumps() == otherModelDumpsBefore_) {
    emit getAllStalled(text);
    return;
  }
  const bool k = flavour_ == Flavour::AStation;
  emit getAllStalled(QStringLiteral("%1. The synthesizer answers as %2, not as %3: Model... switches the window.")
                         .arg(text, k ? QStringLiteral("a K-Station") : QStringLiteral("an A-Station"),
                              k ? QStringLiteral("an A-Station") : QStringLiteral("a K-Station")));
}

void Transfers::Retire(Run& run) {
  if (run_.get() != &run) return;
  // It still reports its end from inside one of its own calls (or its timer's, or the queue's):
  // it goes once control is back in the event loop that ended it, not in a nested one (a problem
  // box shown from its report).
  run_->setParent(this);
  run_.release()->deleteLater();
}

void Transfers::ForgetStalled() {
  if (!stalled_) return;
  stalled_.reset();
  emit stateChanged();
}

Status Transfers::StartGetAll() {
  if (Status s = Refusal("Get All", true); !s) return s;
  // Every slot starts as Missing and each arriving dump changes its own, so after a stop the slots
  // still Missing are the ones Get Missing asks for. This happens after the refusal check, so a
  // refused command leaves the old states and any stalled list alone.
  slotStates_.SetAll(SlotState::Missing);
  ForgetStalled();
  Begin(std::make_unique<GetAllRun>(context_, PairList::Whole(), true, stalled_));
  return Status::Ok();
}

Status Transfers::StartGetMissing() {
  if (Status s = Refusal("Get Missing", true); !s) return s;
  // Unlike Get All, the states are kept, since they are the list of work: slot 7 alone missing
  // asks for the pair 6 and 7.
  std::vector<int> pairs = slotStates_.MissingPairs();
  if (pairs.empty()) return Status::Fail("Get Missing: no program is missing");
  ForgetStalled();
  Begin(std::make_unique<GetAllRun>(context_, PairList{std::move(pairs)}, false, stalled_));
  return Status::Ok();
}

Status Transfers::ResumeGetAll() {
  if (!stalled_) return Status::Fail("Get All has nothing to resume");
  if (Status s = Refusal("Get All", true); !s) return s;
  // Taken only after the refusal check, so a refused resume can be tried again. The reset matters
  // because a moved-from list would still count as stalled.
  PairList list = std::move(*stalled_);
  stalled_.reset();
  Begin(std::make_unique<GetAllRun>(context_, std::move(list), false, stalled_));
  return Status::Ok();
}

Status Transfers::StartSetAll(bool verify, std::vector<int> pairs, std::function<void()> reported) {
  if (Status s = Refusal("Set All", verify); !s) return s;
  Begin(std::make_unique<SetAllRun>(context_, verify, std::move(pairs), std::move(reported)));
  return Status::Ok();
}

Status Transfers::StartBackup(Library& into, BackupOf of, int programNumber, BackupRun::Done done) {
  if (Status s = Refusal("Backup", true); !s) return s;
  // A stopped Get All stays resumable past a backup of one program or of the globals.
  if (of == BackupOf::Everything) ForgetStalled();
  Begin(std::make_unique<BackupRun>(context_, into, of, programNumber, std::move(done)));
  return Status::Ok();
}

void Transfers::Cancel() {
  if (run_) run_->Cancel();
}

bool Transfers::Interrupt(const QString& reason, bool userAsked) {
  // The run reports first, and the result tells the caller whether the loss has already been
  // named.
  const bool reported = run_ && run_->Interrupt(reason, userAsked);
  single_.Stop();  // a single request waits in vain once the port has gone
  return reported;
}

void Transfers::SynthLost() { synth_.Lost(timings_.lossNotice, timings_.storeTime); }

// Single requests and sends -------------------------------------------------------------------

void Transfers::SendDump(const QString& what, Bytes message, std::function<void()> sent,
                         std::function<void()> unsure) {
  queue_.Send(std::move(message), {},
              [this, what, sent = std::move(sent), unsure = std::move(unsure)](const Status& wentOut) {
                if (!wentOut) {
                  unsure();
                  emit errorOccurred(QStringLiteral("%1: %2").arg(what, Reason(wentOut)));
                } else {
                  sent();
                }
              });
}

Status Transfers::RequestCurrentSound() {
  if (Status s = Refusal("Get Curr Sound", true); !s) return s;
  single_.Ask(CurrentSoundRequestMessage(flavour_), {Reply::CurrentSound, -1, QStringLiteral("Get Curr Sound")});
  return Status::Ok();
}

Status Transfers::RequestProgram(int programNumber) {
  if (Status s = Refusal("Get Program nr", true); !s) return s;
  const int slot = SlotOfProgram(programNumber);
  // Marked before asking, so an unanswered request leaves the slot for Get Missing to pick up; a
  // dump that arrives turns it to a received state.
  slotStates_.Set(slot, SlotState::Missing);
  single_.Ask(ProgramRequestMessage(programNumber, flavour_), {Reply::Program, slot, QStringLiteral("Get Program nr")});
  return Status::Ok();
}

Status Transfers::RequestGlobals() {
  if (Status s = Refusal("Get Globals", true); !s) return s;
  single_.Ask(GlobalsRequestMessage(flavour_), {Reply::Globals, -1, QStringLiteral("Get Globals")});
  return Status::Ok();
}

Status Transfers::SendCurrentSound(const AStation& record, bool verify) {
  if (Status s = Refusal("Set Curr Sound", verify); !s) return s;
  SendDump(QStringLiteral("Set Curr Sound"), CurrentSoundDumpMessage(record, flavour_),
           [this, params = record.params] { synth_.WrittenCurrentSound(params.data()); },
           [this] { synth_.ForgetCurrentSound(); });
  if (verify) Begin(std::make_unique<VerifyRun>(context_, -1, record));
  return Status::Ok();
}

Status Transfers::SendProgram(int programNumber, const AStation& record, bool verify) {
  if (Status s = Refusal("Set Program nr", verify); !s) return s;
  const int slot = SlotOfProgram(programNumber);
  SendDump(QStringLiteral("Set Program nr"), ProgramDumpMessage(record, programNumber, flavour_),
           [this, slot, params = record.params] {
             slotStates_.Set(slot, SlotState::Sent);
             synth_.Written(slot, params.data());
           },
           [this, slot] { synth_.Forget(slot); });
  if (verify) Begin(std::make_unique<VerifyRun>(context_, programNumber, record));
  return Status::Ok();
}

Status Transfers::SendGlobals(const GlobalsRecord& globals) {
  if (Status s = Refusal("Set Globals", false); !s) return s;
  SendDump(QStringLiteral("Set Globals"), GlobalsDumpMessage(globals, flavour_),
           [this, globals] { synth_.WrittenGlobals(globals); }, [this] { synth_.ForgetGlobals(); });
  return Status::Ok();
}

// Test notes ----------------------------------------------------------------------------------

void Transfers::PlayTestNotes(int button, int channel) {
  static std::minstd_rand random(std::random_device{}());
  const auto events = TestNotePattern(button, channel, [] { return static_cast<unsigned>(random()); });
  const MidiTime pressed = midi_.Clock().Now();
  for (const TestNoteEvent& e : events) {
    const MidiTime at = pressed + std::chrono::milliseconds(e.atMs);
    // After the notes due at the same moment, of this pattern or one still playing.
    const auto place = std::upper_bound(testNotes_.begin(), testNotes_.end(), at,
                                        [](MidiTime t, const DueNote& n) { return t < n.at; });
    testNotes_.insert(place, DueNote{at, Bytes{e.status, e.note, e.velocity}});
  }
  if (!testNotes_.empty()) noteTimer_.StartAt(testNotes_.front().at);
}

void Transfers::PlayDueNotes() {
  while (!testNotes_.empty() && testNotes_.front().at <= midi_.Clock().Now()) {
    Bytes message = std::move(testNotes_.front().message);
    testNotes_.pop_front();
    queue_.Send(std::move(message));
  }
  if (!testNotes_.empty()) noteTimer_.StartAt(testNotes_.front().at);
}

void Transfers::StopTestNotes() {
  testNotes_.clear();
  noteTimer_.Stop();
  queue_.ReleaseNotes();
}

}  // namespace ws
