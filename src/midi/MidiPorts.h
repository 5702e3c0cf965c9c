#pragma once
// The port layer under MidiService: one open input or output of some backend (RtMidi, or the
// in-process synthesizer), and the pipe that carries received bytes to the UI thread.

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "midi/MidiService.h"
#include "midi/QtStatus.h"
#include "midi/SysExAssembler.h"

namespace ws {

using ByteSink = std::function<void(std::span<const Byte>)>;
// With the moment the bytes arrived on the cable: under JACK the moment their frame began.
using StampedByteSink = std::function<void(std::span<const Byte>, MidiTime arrivedAt)>;
// Called at most once, on a driver thread, when the MIDI system under an open port went away
// (`serverStopped`: the JACK server shut down) or the port it connects to left (a program that
// ended, a device unplugged); the text says so in a few words.
using StopSink = std::function<void(const QString& text, bool serverStopped)>;

class MidiInPort {
 public:
  virtual ~MidiInPort() = default;
};

struct SendOutcome {
  QString error;      // empty when the driver took the message
  bool lost = false;  // the port is gone for good
};

class MidiOutPort {
 public:
  virtual ~MidiOutPort() = default;
  // The message starts on the cable at `at` (the wire clock's time, never earlier than now), and
  // at the soonest `spacing` after the previous message started (its cable time, the store time
  // the synthesizer needs after it): a port that places messages at their moments itself keeps
  // that spacing when the one before went out late.
  virtual SendOutcome Send(std::span<const Byte> message, MidiTime at, MidiClock::duration spacing) = 0;
  // Time a byte needs on the cable behind this port.
  virtual std::chrono::nanoseconds ByteTime() const = 0;
  // How much later than the wire clock says a message may reach the far end: the driver hands
  // messages on in cycles of its own (a JACK period). The in-process synthesizer has none.
  virtual std::chrono::microseconds DeliveryJitter() const { return {}; }
  // When `message`, handed to Send at `handedAt`, reached the far end as far as this port can
  // tell: a port that hears its own messages go out (JACK with its echo, the in-process
  // synthesizer) says when one did, or nullopt while it has not, which for a message the system
  // dropped is for ever; any other port adds its DeliveryJitter as a bound.
  virtual std::optional<MidiTime> ReachedAt(std::span<const Byte> message, MidiTime handedAt) const {
    (void)message;
    return handedAt + DeliveryJitter();
  }
  // Whether ReachedAt says when a message really went out rather than a bound.
  virtual bool HearsOutput() const { return false; }
  // For a port that puts each message at the moment Send is given (our JACK output): how far
  // ahead of that moment it must be handed over. nullopt for a port that sends on hand-over.
  virtual std::optional<std::chrono::microseconds> PlacementLead() const { return std::nullopt; }
};

// Channel messages picked out of received bytes, from whichever thread an input runs on, to
// MidiService on the UI thread; at most 1000 wait (a knob turned fast), more are dropped, but for
// note-offs and the pedal let go, which pass up to 4000: a dropped one would leave a note sounding.
class ChannelPipe {
 public:
  static constexpr int kMaxWaiting = 1000;
  static constexpr int kMaxWaitingReleases = 4000;
  static bool IsRelease(const ChannelMessage& m);

  ChannelPipe(MidiService& owner, bool fromController);
  // Called by one input at a time, on its own thread.
  void Feed(std::span<const Byte> bytes);
  // After the input has closed: forgets a partial message and makes waiting ones stale.
  void Reset();
  void Taken() { waiting_.fetch_sub(1, std::memory_order_relaxed); }
  std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  void Post(const ChannelMessage& message);

  MidiService& owner_;
  bool fromController_;
  ChannelMessageParser parser_;
  std::atomic<int> waiting_{0};
  std::atomic<std::uint64_t> generation_{0};
};

// Received bytes, from whichever thread the input runs on, to MidiService on the UI thread:
// assembled into messages, copied, and posted; at most 100 wait, more are dropped and counted.
class InputPipe {
 public:
  static constexpr int kMaxWaiting = 100;

  explicit InputPipe(MidiService& owner);
  // Called by one input at a time, on its own thread.
  void Feed(std::span<const Byte> bytes);
  // After the input has closed: forgets a partial message and makes waiting messages stale.
  void Reset();
  // The UI thread took one posted message.
  void Taken() { waiting_.fetch_sub(1, std::memory_order_relaxed); }
  std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }
  MidiTime LastActivity() const;
  std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
  ChannelPipe& Channels() { return channels_; }

 private:
  void Post(std::span<const Byte> message);

  MidiService& owner_;
  SysExAssembler assembler_;
  ChannelPipe channels_;  // the synthesizer's controllers, for MIDI learn
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> waiting_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<MidiClock::rep> lastActivity_{0};
};

// RtMidi, every compiled API that initialises here (ALSA, JACK; WinMM, CoreMIDI elsewhere).
PortListing ListRtMidiPorts(bool inputs);
// Every port watches its MIDI system and tells onStop when it goes. Closing a port never blocks
// for long: a frozen server keeps the close on a thread of its own, and the caller goes on.
Result<std::unique_ptr<MidiInPort>> OpenRtMidiInput(const QString& name, ByteSink onBytes, StopSink onStop);
Result<std::unique_ptr<MidiOutPort>> OpenRtMidiOutput(const QString& name, StopSink onStop);
// Ports of our own that other programs connect to (the stand-alone synthesizer): on the first
// API that offers virtual ports.
Result<std::unique_ptr<MidiInPort>> OpenRtMidiVirtualInput(const QString& clientName,
                                                           const QString& portName, StampedByteSink onBytes,
                                                           StopSink onStop);
Result<std::unique_ptr<MidiOutPort>> OpenRtMidiVirtualOutput(const QString& clientName,
                                                             const QString& portName, StopSink onStop);

}  // namespace ws
