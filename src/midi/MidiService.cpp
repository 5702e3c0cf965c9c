/*
 * Carries MIDI between ports and Qt signals. Bytes from an input go through a pipe, which parses
 * them and posts whole messages to the service's event loop; Deliver and DeliverChannel then emit
 * them, unless the pipe's generation has moved on since. SendSysEx times what goes out by two
 * marks, wireIdleAt_ and lastStart_. The watch lists ports on detached threads that reach the
 * service only through a shared mailbox. Notices of lost ports are queued to the same event loop,
 * where the ports are closed before the signal goes out.
 */
#include "midi/MidiService.h"

#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "midi/EmulatedSynth.h"
#include "midi/MidiPorts.h"
#include "model/Flavour.h"

namespace ws {
namespace {

// How long the service, when it goes, waits for a look under way: the program may end next, and
// a thread inside libjack when it does crashes it. A frozen server keeps a look for good.
constexpr auto kLookEndWait = std::chrono::milliseconds(500);
// A look still inside the drivers after this many watch ticks is left to its thread and the next
// one starts: libjack's client close can hang for good while other clients come and go (and a
// frozen server holds every look), and the lists must go on following the ports once it answers.
// So few are left behind at once that a server frozen for hours costs a handful of threads.
constexpr int kTicksBeforeLeavingALook = 8;
constexpr int kMostLooksLeftBehind = 3;
// How long after one port's notice that it left the other's is awaited, to say both at once.
constexpr auto kLossGathering = std::chrono::milliseconds(100);

// Yields nullopt for every name but the two synthesizers', which is how the open methods tell an
// in-process port from one to open through RtMidi.
std::optional<Flavour> EmulatedFlavour(const QString& name) {
  if (name == kEmulatedAStationPort) return Flavour::AStation;
  if (name == kEmulatedKStationPort) return Flavour::KStation;
  return std::nullopt;
}

std::size_t EmulatorIndex(Flavour flavour) { return flavour == Flavour::KStation ? 1 : 0; }

// Ties a synthesizer's output to the pipe for as long as the port lives. It holds references only,
// so both the synthesizer and the pipe must outlive it.
class EmulatedInPort : public MidiInPort {
 public:
  EmulatedInPort(EmulatedSynth& synth, InputPipe& pipe) : synth_(synth) {
    synth_.SetOutput([&pipe](std::span<const Byte> bytes) { pipe.Feed(bytes); });
  }
  // An empty function takes the pipe's feed away again, so the synthesizer, which outlives the
  // port, no longer writes to a closed input.
  ~EmulatedInPort() override { synth_.SetOutput({}); }

 private:
  EmulatedSynth& synth_;
};

class EmulatedOutPort : public MidiOutPort {
 public:
  EmulatedOutPort(EmulatedSynth& synth, QString name) : synth_(synth), name_(std::move(name)) {}
  // A synthesizer that does not take the message counts as a lost port, not a passing error: the
  // true makes SendSysEx close the output. The spacing is not used, since the synthesizer gets the
  // start time itself.
  SendOutcome Send(std::span<const Byte> message, MidiTime at, MidiClock::duration) override {
    if (!synth_.Receive(message, at)) return {name_ + QStringLiteral(" is gone"), true};
    return {};
  }
  std::chrono::nanoseconds ByteTime() const override { return synth_.ByteTime(); }
  std::optional<MidiTime> ReachedAt(std::span<const Byte> message, MidiTime handedAt) const override {
    return synth_.ArrivalOf(message, handedAt);
  }
  bool HearsOutput() const override { return true; }
  std::optional<std::chrono::microseconds> PlacementLead() const override { return synth_.PlacementLead(); }

 private:
  EmulatedSynth& synth_;
  QString name_;
};

}  // namespace

// A release is a note off, a note on with velocity 0 or a sustain pedal (controller 64) going
// below 64. So 90 3C 00 and B0 40 00 are releases, while 90 3C 01 and B0 40 40 are not.
bool ChannelPipe::IsRelease(const ChannelMessage& m) {
  const Byte kind = m.Kind();
  return kind == 0x80 || (kind == 0x90 && m.bytes[2] == 0) || (kind == 0xB0 && m.bytes[1] == 64 && m.bytes[2] < 64);
}

ChannelPipe::ChannelPipe(MidiService& owner, bool fromController)
    : owner_(owner), fromController_(fromController), parser_([this](const ChannelMessage& m) { Post(m); }) {}

void ChannelPipe::Feed(std::span<const Byte> bytes) { parser_.Feed(bytes); }

void ChannelPipe::Post(const ChannelMessage& message) {
  const int waiting = waiting_.load(std::memory_order_relaxed);
  // Past kMaxWaiting only releases still get in, up to the higher limit kMaxWaitingReleases: a
  // lost note on is one missing note, but a lost release would leave a note sounding.
  if (waiting >= kMaxWaiting && !(IsRelease(message) && waiting < kMaxWaitingReleases)) return;
  waiting_.fetch_add(1, std::memory_order_relaxed);
  // The generation is taken at posting time. A Reset between here and the delivery raises the
  // pipe's number, and DeliverChannel then discards the message.
  const std::uint64_t generation = Generation();
  MidiService* owner = &owner_;
  const bool fromController = fromController_;
  QMetaObject::invokeMethod(
      owner, [owner, message, fromController, generation] { owner->DeliverChannel(message, fromController, generation); },
      Qt::QueuedConnection);
}

// Forgets a half-parsed message and outdates those already posted, which cannot be taken back out
// of Qt's event queue.
void ChannelPipe::Reset() {
  parser_.Reset();
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

InputPipe::InputPipe(MidiService& owner)
    : owner_(owner), assembler_([this](std::span<const Byte> m) { Post(m); }), channels_(owner, false) {}

// Every byte goes to both parsers, each picking out its own kind of message. Only bytes the SysEx
// assembler counts move the activity time, so a stream of notes leaves it as it was.
void InputPipe::Feed(std::span<const Byte> bytes) {
  channels_.Feed(bytes);
  if (assembler_.Feed(bytes) > 0) {
    lastActivity_.store(owner_.Clock().Now().time_since_epoch().count(), std::memory_order_relaxed);
  }
}

void InputPipe::Post(std::span<const Byte> message) {
  if (waiting_.load(std::memory_order_relaxed) >= kMaxWaiting) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  waiting_.fetch_add(1, std::memory_order_relaxed);
  // A deep copy, because the span is only lent for this call and the queued delivery runs later,
  // on another thread.
  const QByteArray copy(reinterpret_cast<const char*>(message.data()),
                        static_cast<qsizetype>(message.size()));
  const std::uint64_t generation = Generation();
  MidiService* owner = &owner_;
  QMetaObject::invokeMethod(
      owner, [owner, copy, generation] { owner->Deliver(copy, generation); },
      Qt::QueuedConnection);
}

// The inner channel pipe has a generation of its own, so it must be reset too, or channel messages
// from the closed input would still pass DeliverChannel's check.
void InputPipe::Reset() {
  assembler_.Reset();
  channels_.Reset();
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

MidiTime InputPipe::LastActivity() const {
  return MidiTime(MidiClock::duration(lastActivity_.load(std::memory_order_relaxed)));
}

// Shared by the service and its look threads through a shared_ptr, so a thread that returns after
// the service has gone still finds a valid mutex. The mutex guards both owner and looking.
struct MidiService::LookMailbox {
  std::mutex mutex;
  std::condition_variable finished;
  MidiService* owner = nullptr;
  int looking = 0;  // looks' threads in the MIDI drivers
};

MidiService::MidiService(EngineClock& clock, QObject* parent)
    : QObject(parent),
      clock_(clock),
      pipe_(std::make_unique<InputPipe>(*this)),
      controllerPipe_(std::make_unique<ChannelPipe>(*this, true)),
      mailbox_(std::make_shared<LookMailbox>()),
      lister_(&ListRtMidiPorts) {
  mailbox_->owner = this;
  connect(&portWatch_, &QTimer::timeout, this, &MidiService::StartLook);
}

// Clears owner first, so a look that finishes from now on posts nothing. The wait lets go of the
// mutex, which the looks need to count themselves out. Looks left behind count as well, so a
// single hung one costs the full 500 ms.
MidiService::~MidiService() {
  {
    std::unique_lock lock(mailbox_->mutex);
    mailbox_->owner = nullptr;  // a look under way keeps its lists
    mailbox_->finished.wait_for(lock, kLookEndWait, [&] { return mailbox_->looking == 0; });
  }
  // The ports must be closed here and not left to the member destructors: emulators_ is declared
  // after input_ and output_ and so is destroyed before them, while an emulated input still calls
  // its synthesizer as it goes.
  CloseController();
  CloseInput();
  CloseOutput();
}

void MidiService::ListPortsWith(PortLister lister) { lister_ = std::move(lister); }

QStringList MidiService::InputNames() const {
  QStringList names = lister_(true).names;
  AppendEmulatedNames(names);
  return names;
}

QStringList MidiService::OutputNames() const {
  QStringList names = lister_(false).names;
  AppendEmulatedNames(names);
  return names;
}

// The thread owns a share of the result and a copy of the lister and never touches the service, so
// after a timeout it can finish late and write its names where nobody reads them.
MidiService::PortNames MidiService::NamesWithin(std::chrono::milliseconds limit) const {
  struct Look {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<PortNames> names;
  };
  auto look = std::make_shared<Look>();
  std::thread([look, lister = lister_] {
    const PortListing inputs = lister(true);
    const PortListing outputs = lister(false);
    PortNames names{inputs.names, outputs.names, true, inputs.whole && outputs.whole};
    const std::lock_guard lock(look->mutex);
    look->names = std::move(names);
    look->done.notify_all();
  }).detach();
  PortNames names;
  {
    std::unique_lock lock(look->mutex);
    if (look->done.wait_for(lock, limit, [&] { return look->names.has_value(); })) {
      names = *look->names;
    } else {
      names.answered = false;
    }
  }
  AppendEmulatedNames(names.inputs);
  AppendEmulatedNames(names.outputs);
  return names;
}

// A synthesizer not made yet is listed as present, and listing does not make it; only one that
// exists and has vanished is left out.
void MidiService::AppendEmulatedNames(QStringList& names) const {
  for (const Flavour f : {Flavour::AStation, Flavour::KStation}) {
    const auto& emulator = emulators_[EmulatorIndex(f)];
    if (emulator && emulator->Vanished()) continue;
    names << (f == Flavour::KStation ? kEmulatedKStationPort : kEmulatedAStationPort);
  }
}

void MidiService::WatchPorts(std::chrono::milliseconds interval) {
  if (interval.count() <= 0) {
    portWatch_.stop();
    return;
  }
  portWatch_.start(interval);
}

// Runs on each watch tick. A look that started on tick 0 is given up on at tick 8, and a new one
// starts beside it. With three left behind the current look is kept however long it takes, so at
// most four threads are in the drivers; when one of the three returns, the next tick may give up
// on the current one.
void MidiService::StartLook() {
  if (looking_) {
    if (++ticksLooking_ < kTicksBeforeLeavingALook || looksLeftBehind_ >= kMostLooksLeftBehind) return;
    ++looksLeftBehind_;
  }
  looking_ = true;
  ticksLooking_ = 0;
  const std::uint64_t number = ++lookNumber_;
  {
    // Counted before the thread starts, so the destructor cannot miss a look that has not begun to
    // run.
    const std::lock_guard lock(mailbox_->mutex);
    ++mailbox_->looking;
  }
  std::thread([mailbox = mailbox_, lister = lister_, number] {
    const QStringList inputs = lister(true).names;
    const QStringList outputs = lister(false).names;
    // Held to the end of the thread, past the post below: the destructor needs this mutex to clear
    // owner, so the service cannot go between the check and the post.
    const std::lock_guard lock(mailbox->mutex);
    --mailbox->looking;
    mailbox->finished.notify_all();
    MidiService* owner = mailbox->owner;
    if (!owner) return;
    // Posted while the owner is known to live; Qt drops it if the owner goes before it arrives.
    QMetaObject::invokeMethod(
        owner,
        [owner, inputs, outputs, number] {
          // This runs on the service's thread, so the look counters need no lock. An older number
          // means the look was given up on; its return only makes room for another to be left
          // behind.
          if (number != owner->lookNumber_) {
            --owner->looksLeftBehind_;  // lists from before the look now under way
            return;
          }
          owner->looking_ = false;
          owner->ApplyLook(inputs, outputs);
        },
        Qt::QueuedConnection);
  }).detach();
}

// Blocks until the lister has answered twice. It takes no look number, so a look already under way
// still applies its lists afterwards.
void MidiService::LookAtPorts() { ApplyLook(lister_(true).names, lister_(false).names); }

// The emulated names are added before the comparison, so a synthesizer that vanishes changes the
// lists as a system port would. Open ports are checked after the signal, because a slot may have
// closed or changed them.
void MidiService::ApplyLook(QStringList inputs, QStringList outputs) {
  AppendEmulatedNames(inputs);
  AppendEmulatedNames(outputs);
  if (inputs != watchedInputs_ || outputs != watchedOutputs_) {
    watchedInputs_ = inputs;
    watchedOutputs_ = outputs;
    emit portsChanged(inputs, outputs);
  }
  // The in-process synthesizer is the one port whose going the look learns first hand.
  const auto vanished = [this](const QString& name) {
    const auto f = EmulatedFlavour(name);
    return f && Emulator(*f).Vanished();
  };
  LosePorts(IsInputOpen() && vanished(inputName_), IsOutputOpen() && vanished(outputName_));
}

// Each name is put into the text before its port closes, since closing clears it. The signal comes
// last, so a slot finds the ports closed and may open others.
void MidiService::LosePorts(bool input, bool output) {
  QStringList gone;
  if (input) {
    gone << QStringLiteral("input \"%1\"").arg(inputName_);
    CloseInput();
  }
  if (output) {
    gone << QStringLiteral("output \"%1\"").arg(outputName_);
    CloseOutput();
  }
  if (gone.isEmpty()) return;
  emit portLost(QStringLiteral("MIDI %1 %2 gone")
                    .arg(gone.join(QStringLiteral(" and ")),
                         gone.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
}

EmulatedSynth& MidiService::Emulator(Flavour flavour) {
  auto& emulator = emulators_[EmulatorIndex(flavour)];
  if (!emulator) emulator = std::make_unique<EmulatedSynth>(flavour, clock_);
  return *emulator;
}

Status MidiService::OpenInput(const QString& name) {
  if (IsInputOpen() && name == inputName_) return Status::Ok();
  CloseInput();
  // The number must be raised before StopNotice is called, which captures it: a notice is later
  // believed only if its number equals inputOpened_.
  ++opens_;
  if (const auto f = EmulatedFlavour(name)) {
    input_ = std::make_unique<EmulatedInPort>(Emulator(*f), *pipe_);
  } else {
    InputPipe* pipe = pipe_.get();
    auto opened = OpenRtMidiInput(name, [pipe](std::span<const Byte> b) { pipe->Feed(b); }, StopNotice(PortSide::Input));
    if (!opened) return Status::Fail(opened.error());
    input_ = std::move(*opened);
  }
  inputName_ = name;
  inputOpened_ = opens_;
  return Status::Ok();
}

Status MidiService::OpenOutput(const QString& name) {
  if (IsOutputOpen() && name == outputName_) return Status::Ok();
  CloseOutput();
  const auto f = EmulatedFlavour(name);
  // Checked after the old output has closed, so asking for a vanished synthesizer still leaves no
  // output open.
  if (f && Emulator(*f).Vanished()) return Failure(name + QStringLiteral(" is gone"));
  ++opens_;
  if (f) {
    output_ = std::make_unique<EmulatedOutPort>(Emulator(*f), name);
  } else {
    auto opened = OpenRtMidiOutput(name, StopNotice(PortSide::Output));
    if (!opened) return Status::Fail(opened.error());
    output_ = std::move(*opened);
  }
  outputName_ = name;
  outputOpened_ = opens_;
  return Status::Ok();
}

// The port goes first, so that it no longer feeds the pipe when the parsers are cleared. Clearing
// inputGone_ keeps a loss still being gathered from closing the next input opened within those 100
// ms.
void MidiService::CloseInput() {
  input_.reset();
  pipe_->Reset();
  inputName_.clear();
  inputGone_ = false;
}

void MidiService::CloseOutput() {
  output_.reset();
  outputName_.clear();
  outputGone_ = false;
}

// Unlike OpenInput, this reopens the port even when the same name is already open. The emulated
// synthesizers are refused; their channel messages come in through the synthesizer's input.
Status MidiService::OpenController(const QString& name) {
  CloseController();
  ++opens_;
  if (name == kEmulatedKeyboardPort) {
    controller_ = std::make_unique<MidiInPort>();  // PlayEmulatedKeyboard feeds it
  } else if (EmulatedFlavour(name)) {
    return Failure(name + QStringLiteral(" is a synthesizer, not a controller"));
  } else {
    ChannelPipe* pipe = controllerPipe_.get();
    // The controller's own server stopping or its port leaving closes the controller alone.
    StopSink onStop = [this, name](const QString& text, bool serverStopped) {
      const QString said = serverStopped ? text : QStringLiteral("MIDI controller input \"%1\" is gone").arg(name);
      QMetaObject::invokeMethod(this, [this, said] { LoseController(said); }, Qt::QueuedConnection);
    };
    auto opened = OpenRtMidiInput(name, [pipe](std::span<const Byte> b) { pipe->Feed(b); }, std::move(onStop));
    if (!opened) return Status::Fail(opened.error());
    controller_ = std::move(*opened);
  }
  controllerName_ = name;
  return Status::Ok();
}

void MidiService::CloseController() {
  controller_.reset();
  controllerPipe_->Reset();
  controllerName_.clear();
}

bool MidiService::IsControllerOpen() const { return controller_ != nullptr; }
QString MidiService::ControllerName() const { return controllerName_; }

void MidiService::PlayEmulatedKeyboard(std::span<const Byte> bytes) {
  if (controllerName_ == kEmulatedKeyboardPort) controllerPipe_->Feed(bytes);
}

void MidiService::LoseController(const QString& text) {
  if (!IsControllerOpen()) return;  // told already
  CloseController();
  emit controllerLost(text);
}

// Taken comes before the checks, so that a discarded message also leaves the count of those
// waiting. An outdated generation means the input was closed, and perhaps reopened, after the
// message was posted.
void MidiService::DeliverChannel(const ChannelMessage& message, bool fromController, std::uint64_t generation) {
  ChannelPipe& pipe = fromController ? *controllerPipe_ : pipe_->Channels();
  pipe.Taken();
  if (generation != pipe.Generation() || !(fromController ? IsControllerOpen() : IsInputOpen())) return;
  emit channelMessage(message, fromController);
}

bool MidiService::IsInputOpen() const { return input_ != nullptr; }
bool MidiService::IsOutputOpen() const { return output_ != nullptr; }
QString MidiService::InputName() const { return inputName_; }
QString MidiService::OutputName() const { return outputName_; }

// Earliest start is the later of wireIdleAt_ and notBefore, and never before now. Spacing is the
// wanted gap between two starts and leaves out any delay in calling: with the last start at 100
// ms, the wire idle at 180 ms and now 250 ms, spacing is 80 ms and the start 250 ms. The first
// message has spacing zero.
Status MidiService::SendSysEx(std::span<const Byte> message, MidiTime notBefore) {
  if (!output_) return Status::Fail("No MIDI output is open");
  const MidiTime soonest = std::max(wireIdleAt_, notBefore);
  const MidiClock::duration spacing = lastStart_ == MidiTime{} ? MidiClock::duration{} : std::max(soonest - lastStart_, MidiClock::duration{});
  const MidiTime start = std::max(clock_.Now(), soonest);
  lastStart_ = start;
  // With loseEvery_ at 3, messages 3, 6, 9 and so on are lost. They still take up their wire time
  // and report Ok, so the caller sees no difference from a message sent.
  if (loseEvery_ > 0 && ++handedOver_ % static_cast<std::uint64_t>(loseEvery_) == 0) {
    wireIdleAt_ = start + output_->ByteTime() * static_cast<long>(message.size());
    return Status::Ok();
  }
  const SendOutcome outcome = output_->Send(message, start, spacing);
  if (outcome.lost) {
    LoseOutput(outcome.error);
    return Failure(outcome.error);
  }
  // The port stays open after an error that is not a loss, and wireIdleAt_ is left alone because
  // nothing went out.
  if (!outcome.error.isEmpty()) return Failure(outcome.error);
  // With a ByteTime of 320 us, a message of 100 bytes keeps the wire busy for 32 ms from its
  // start.
  wireIdleAt_ = start + output_->ByteTime() * static_cast<long>(message.size());
  return Status::Ok();
}

// Data bytes are cut to 7 bits, since a set top bit would make them status bytes: 200 goes out as
// 72. It shares SendSysEx's pacing, so it also waits for the message before it.
Status MidiService::SendShortMessage(Byte status, Byte data1, Byte data2) {
  const Byte message[] = {status, static_cast<Byte>(data1 & 0x7F), static_cast<Byte>(data2 & 0x7F)};
  return SendSysEx(message);
}

MidiTime MidiService::WireIdleAt() const { return wireIdleAt_; }
std::chrono::nanoseconds MidiService::ByteTime() const {
  return output_ ? output_->ByteTime() : std::chrono::nanoseconds{};
}
std::chrono::microseconds MidiService::DeliveryJitter() const {
  return output_ ? output_->DeliveryJitter() : std::chrono::microseconds{};
}
std::optional<MidiTime> MidiService::ReachedAt(std::span<const Byte> message, MidiTime handedAt) const {
  return output_ ? output_->ReachedAt(message, handedAt) : std::optional<MidiTime>(handedAt);
}
bool MidiService::HearsOutput() const { return output_ && output_->HearsOutput(); }
std::optional<std::chrono::microseconds> MidiService::PlacementLead() const {
  return output_ ? output_->PlacementLead() : std::nullopt;
}
MidiTime MidiService::LastInputActivity() const { return pipe_->LastActivity(); }
std::uint64_t MidiService::DroppedMessages() const { return pipe_->Dropped(); }

void MidiService::Deliver(const QByteArray& message, std::uint64_t generation) {
  pipe_->Taken();
  if (generation != pipe_->Generation() || !input_) return;
  emit sysExReceived(message);
}

// The returned function may run on a driver thread, so it only copies its arguments and queues the
// work to the service's own thread.
StopSink MidiService::StopNotice(PortSide side) {
  const std::uint64_t opened = opens_;  // the number of the port being opened
  return [this, side, opened](const QString& text, bool serverStopped) {
    QMetaObject::invokeMethod(
        this, [this, side, opened, text, serverStopped] { PortStopped(side, opened, text, serverStopped); },
        Qt::QueuedConnection);
  };
}

void MidiService::PortStopped(PortSide side, std::uint64_t opened, const QString& text, bool serverStopped) {
  if (serverStopped) {
    LoseServer(text);
    return;
  }
  // A notice about a port closed since, whose successor may be open now, is no longer news.
  const bool input = side == PortSide::Input && IsInputOpen() && inputOpened_ == opened;
  const bool output = side == PortSide::Output && IsOutputOpen() && outputOpened_ == opened;
  if (!input && !output) return;
  // The synthesizer's program ending takes both its ports, each told on a thread of its own: the
  // other's notice comes within moments, and the loss is said once, naming both.
  (input ? inputGone_ : outputGone_) = true;
  if (!gathering_) {
    gathering_ = true;
    // The first notice starts the timer, and one for the other port that comes within the 100 ms
    // only sets its flag. The exchange resets each flag even if its port has been closed
    // meanwhile.
    QTimer::singleShot(kLossGathering, this, [this] {
      gathering_ = false;
      LosePorts(std::exchange(inputGone_, false) && IsInputOpen(), std::exchange(outputGone_, false) && IsOutputOpen());
    });
  }
}

// Both ports may report the same stopped server; the second report finds them closed and ends
// here. Whether there was an output is noted first, as closing wipes that out.
void MidiService::LoseServer(const QString& text) {
  const bool hadOutput = IsOutputOpen();
  if (!hadOutput && !IsInputOpen()) return;  // told by both ports, or closed meanwhile
  CloseInput();
  CloseOutput();
  if (hadOutput) emit outputLost(text);
  emit portLost(text);
}

void MidiService::LoseOutput(const QString& text) {
  CloseOutput();
  emit outputLost(text);
}

}  // namespace ws
