#pragma once
// The MIDI service: lists ports by name, opens one input and one output, sends whole SysEx
// messages and short messages, and hands every received SysEx message to the UI thread.
//
// Ports come from every RtMidi API that initialises on this machine (ALSA, JACK) plus two
// in-process synthesizers, "Emulated A-Station" and "Emulated K-Station", which appear in both
// lists. The service lives on the UI thread; every call is made there.
//
// Sending is paced by a wire clock: a message handed over at time t is out at
// max(t, previous message out) + its time on the port (CableTime for a real cable). A caller
// that must pause "after the message has left" waits until WireIdleAt() (with a timer).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "model/AStation.h"
#include "midi/ChannelMessages.h"
#include "midi/EngineClock.h"
#include "midi/QtStatus.h"
#include "model/Flavour.h"
#include "sysex/CableTime.h"

namespace ws {

class EmulatedSynth;
class ChannelPipe;
class InputPipe;
class MidiOutPort;
class MidiInPort;

inline const QString kEmulatedAStationPort = QStringLiteral("Emulated A-Station");
inline const QString kEmulatedKStationPort = QStringLiteral("Emulated K-Station");
// An in-process keyboard for the controller input (tests, screenshots): what
// PlayEmulatedKeyboard plays arrives through it.
inline const QString kEmulatedKeyboardPort = QStringLiteral("Emulated keyboard");

// One listing of the MIDI system's inputs or outputs. `whole` is false when a MIDI system that
// runs could not be listed (JACK made no client to list with): its ports are missing from the
// names, which says nothing about whether they are there.
struct PortListing {
  QStringList names;
  bool whole = true;
};

class MidiService : public QObject {
  Q_OBJECT

 public:
  // Every time the service and its in-process synthesizers read or wait for is on `clock`.
  explicit MidiService(EngineClock& clock = SteadyClock(), QObject* parent = nullptr);
  ~MidiService() override;

  EngineClock& Clock() const { return clock_; }

  // Every input (source) and output (destination) name, the two emulated ports last (an
  // emulated port that has vanished is not listed). The emulated keyboard is no synthesizer's
  // port and is not listed; it opens as the controller input by its name.
  QStringList InputNames() const;
  QStringList OutputNames() const;
  struct PortNames {
    QStringList inputs;
    QStringList outputs;
    bool answered = true;  // false: the MIDI system did not answer in time, only the emulated ports
    bool whole = true;     // false: a MIDI system that runs made no client to list with (see PortListing)
  };
  // Both lists, looked at on a thread of its own that is waited for at most `limit`: a frozen
  // JACK server never answers, and the look is then left to its thread.
  PortNames NamesWithin(std::chrono::milliseconds limit) const;

  // Looks at the ports every `interval` from now on (zero stops), on a thread of its own (with
  // a JACK server a look takes a good part of a second): portsChanged when the lists differ
  // from the last look (the first look always reports them). A look closes no port: a listing
  // fails whenever the MIDI system cannot make the client that lists, which says nothing about
  // the ports open. Only the in-process synthesizer's going is learnt from a look.
  void WatchPorts(std::chrono::milliseconds interval);
  // One look now, on this thread, as the watch takes it.
  void LookAtPorts();
  // What every listing goes through; the MIDI drivers unless a test gives one of its own (one
  // that hangs, as libjack's client close sometimes does for good).
  using PortLister = std::function<PortListing(bool inputs)>;
  void ListPortsWith(PortLister lister);

  // Open by exact name. On failure a one-line reason, and the port stays closed. Opening the port
  // already open keeps it, and so the connections other programs made to it; opening another
  // closes the old one first.
  Status OpenInput(const QString& name);
  Status OpenOutput(const QString& name);
  // Closing the input also drops every received message still waiting for the UI thread.
  void CloseInput();
  void CloseOutput();
  bool IsInputOpen() const;
  bool IsOutputOpen() const;
  QString InputName() const;   // empty when closed
  QString OutputName() const;

  // The controller input: any input, beside the synthesizer's, whose channel messages (a
  // keyboard's notes, a knob box's controllers) arrive as channelMessage. Closing it drops what
  // it sent that still waits for the UI thread.
  Status OpenController(const QString& name);
  void CloseController();
  bool IsControllerOpen() const;
  QString ControllerName() const;  // empty when closed
  // What the emulated keyboard plays; it arrives when that keyboard is the controller input.
  void PlayEmulatedKeyboard(std::span<const Byte> bytes);

  // Sends one whole message F0 .. F7. Fails with the driver's error text unless the driver took
  // it. A driver that does not take the message within a second loses the port: the output is
  // closed, outputLost is emitted and the text says so. Never blocks longer than that. The message starts on the
  // cable once the one before it has left, and not before `notBefore`: over an output that
  // places messages (see PlacementLead) that is where it goes out.
  Status SendSysEx(std::span<const Byte> message, MidiTime notBefore = {});
  // One short message (note on/off); same error rules.
  Status SendShortMessage(Byte status, Byte data1, Byte data2);
  // When the last message sent has left the cable; never earlier than now for a new message.
  MidiTime WireIdleAt() const;
  // When the last message sent starts on the cable.
  MidiTime LastStart() const { return lastStart_; }
  // How far ahead of its moment the open output must be handed a message to place it there
  // (see MidiOutPort); nullopt for an output that sends on hand-over, or none.
  std::optional<std::chrono::microseconds> PlacementLead() const;
  // Time a byte needs on the cable behind the open output; zero when none is open.
  std::chrono::nanoseconds ByteTime() const;
  // How much later than WireIdleAt() a message may reach the synthesizer over the open output
  // (one JACK period, a small bound for ALSA); zero when no output is open.
  std::chrono::microseconds DeliveryJitter() const;
  // When a message handed over at `handedAt` reached the synthesizer, as far as the open output
  // can tell (see MidiOutPort::ReachedAt); nullopt while it cannot tell yet. With no output
  // open, `handedAt`.
  std::optional<MidiTime> ReachedAt(std::span<const Byte> message, MidiTime handedAt) const;
  // Whether the open output hears its messages go out (see MidiOutPort).
  bool HearsOutput() const;
  // A fault for tests: every nth message handed over is lost before the MIDI system takes it, as
  // a loaded JACK server may drop one; 0 loses none.
  void SetLoseEvery(int n) { loseEvery_ = n; }

  // The last time a SysEx byte arrived on the input; a partly received message counts.
  // Realtime bytes and short messages do not (active sensing would hide a silent synthesizer).
  MidiTime LastInputActivity() const;
  // Messages dropped because 100 were already waiting for the UI thread.
  std::uint64_t DroppedMessages() const;

  // The in-process synthesizer of a flavour, made on first use and
  // kept for the service's life, so tests and the window can set its options and faults.
  EmulatedSynth& Emulator(Flavour flavour);

 signals:
  // One whole SysEx message F0 .. F7 (at most 512 bytes), on the UI thread, in arrival order.
  void sysExReceived(const QByteArray& message);
  // A channel message from the controller input (`fromController`) or from the synthesizer's
  // input, on the UI thread, in arrival order.
  void channelMessage(const ws::ChannelMessage& message, bool fromController);
  // The controller input went away (unplugged, its server stopped); it is closed already.
  void controllerLost(const QString& text);
  // The output was lost while sending; the text names the port.
  void outputLost(const QString& text);
  // The port lists as the watch saw them, when they differ from its previous look.
  void portsChanged(const QStringList& inputs, const QStringList& outputs);
  // An open port is gone, as the MIDI system told (the port it connects to left: JACK's and the
  // ALSA sequencer's notices) or the in-process synthesizer vanished; it is closed already. Ports
  // told gone together come in one signal, naming each: MIDI input "A" and output "B" are gone.
  // Also when the MIDI server under the open ports stopped ("the MIDI server stopped"): both are
  // closed, and outputLost comes first.
  void portLost(const QString& text);

 private:
  friend class InputPipe;
  friend class ChannelPipe;
  void Deliver(const QByteArray& message, std::uint64_t generation);
  void DeliverChannel(const ChannelMessage& message, bool fromController, std::uint64_t generation);
  void LoseController(const QString& text);
  void LoseOutput(const QString& text);
  enum class PortSide { Input, Output };
  // What a port calls, from a driver thread, when its MIDI server goes (both ports are lost) or
  // the port it connects to left; handled on this thread by PortStopped.
  std::function<void(const QString&, bool)> StopNotice(PortSide side);
  void PortStopped(PortSide side, std::uint64_t opened, const QString& text, bool serverStopped);
  void LoseServer(const QString& text);
  // Closes the ports named and says so in one portLost.
  void LosePorts(bool input, bool output);
  void AppendEmulatedNames(QStringList& names) const;
  void StartLook();
  void ApplyLook(QStringList inputs, QStringList outputs);

  EngineClock& clock_;
  std::unique_ptr<InputPipe> pipe_;
  std::unique_ptr<ChannelPipe> controllerPipe_;
  std::unique_ptr<MidiInPort> input_;
  std::unique_ptr<MidiInPort> controller_;
  QString controllerName_;
  std::unique_ptr<MidiOutPort> output_;
  std::unique_ptr<EmulatedSynth> emulators_[2];  // A-Station, K-Station
  QString inputName_;
  QString outputName_;
  MidiTime wireIdleAt_{};
  MidiTime lastStart_{};
  int loseEvery_ = 0;
  std::uint64_t handedOver_ = 0;  // messages handed over, for loseEvery_
  QTimer portWatch_;  // the system's ports come and go in real time, whatever the engine's clock
  // A look runs on a thread of its own that nobody waits for: listing the ports of a frozen JACK
  // server never returns, and must not hold up closing the program. It hands its lists over
  // through the mailbox, which forgets this object when it goes.
  struct LookMailbox;
  std::shared_ptr<LookMailbox> mailbox_;
  PortLister lister_;
  std::uint64_t lookNumber_ = 0;  // the look under way, the one whose lists count
  bool looking_ = false;
  int ticksLooking_ = 0;  // watch ticks the look under way has taken so far
  int looksLeftBehind_ = 0;  // looks given up on that are still inside the drivers
  std::uint64_t opens_ = 0;  // ports opened so far
  std::uint64_t inputOpened_ = 0;   // opens_ when the open input opened
  std::uint64_t outputOpened_ = 0;
  bool inputGone_ = false;  // told gone, said once the other port's notice had its moment
  bool outputGone_ = false;
  bool gathering_ = false;
  QStringList watchedInputs_;
  QStringList watchedOutputs_;
};

}  // namespace ws
