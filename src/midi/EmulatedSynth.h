#pragma once
// The emulated synthesizer with its cables: a SynthModel that receives messages and sends its
// replies with the timing of a 31,250-baud cable (or at once), and the faults of a port that
// vanishes, of replies that arrive in pieces, and of a slow MIDI system between it and us. Lives on the thread of its event loop; the
// in-process ports of MidiService and waystation-sim both drive one.

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "midi/EngineClock.h"
#include "midi/SynthModel.h"
#include "sysex/CableTime.h"

namespace ws {

class EmulatedSynth : public QObject {
  Q_OBJECT

 public:
  explicit EmulatedSynth(Flavour flavour, EngineClock& clock = SteadyClock(), QObject* parent = nullptr);
  ~EmulatedSynth() override;

  SynthModel& Model() { return model_; }
  const SynthModel& Model() const { return model_; }

  // Time a byte takes on each cable: kCableByteTime at cable speed, 0 for no timing at all.
  void SetByteTime(std::chrono::nanoseconds byteTime) { byteTime_ = byteTime; }
  std::chrono::nanoseconds ByteTime() const { return byteTime_; }
  // Replies go out in pieces of this many bytes, each when its last byte would arrive (0: whole).
  void SetPieceSize(std::size_t bytes) { pieceSize_ = bytes; }
  // After taking this many more messages the port is gone: the next send fails and nothing
  // more is delivered. -1 (the default) keeps it; setting it brings a vanished port back.
  void SetVanishAfter(int messages);
  bool Vanished() const { return vanished_; }

  // Every message each way is delivered this much later: the latency of a MIDI system that
  // hands messages on in long cycles, or of an interface's own buffering.
  void SetLatency(std::chrono::nanoseconds latency) { latency_ = latency; }
  std::chrono::nanoseconds Latency() const { return latency_; }
  // The in-process port places each message at the moment it is handed over with, given this
  // far ahead, as our JACK output does at its frame: a message then reaches the synthesizer at
  // that moment, and the latency lies only in what comes back. nullopt: it sends on hand-over.
  void SetPlacementLead(std::optional<std::chrono::microseconds> lead) { placementLead_ = lead; }
  std::optional<std::chrono::microseconds> PlacementLead() const { return placementLead_; }
  // How long the synthesizer had been done sending when each request it answered arrived (zero
  // for one that arrived while it sent), from its second reply on.
  const std::vector<std::chrono::nanoseconds>& IdleBeforeRequests() const { return idleBeforeRequests_; }

  // Messages (counted from 0 as they come) that the cable hands on this much late, as a driver
  // that delivers in cycles of its own may on a busy machine.
  void SetLateDeliveries(std::map<int, std::chrono::nanoseconds> late) { late_ = std::move(late); }
  // When a message like this one, handed over at or after `handedAt`, started arriving; nullopt
  // when none has.
  std::optional<MidiTime> ArrivalOf(std::span<const Byte> message, MidiTime handedAt) const;

  // Where the reply bytes go; an empty sink drops them (no input listens).
  void SetOutput(std::function<void(std::span<const Byte>)> sink) { output_ = std::move(sink); }
  // Called after each stored dump.
  void SetStoredHook(std::function<void()> hook) { storedHook_ = std::move(hook); }

  // A message that starts arriving at `at` (not before the previous one has arrived). False
  // when the port is gone.
  bool Receive(std::span<const Byte> message, MidiTime at);

 private:
  void Schedule(MidiTime at, std::function<void()> event);
  void RunDue();
  void Arm();

  SynthModel model_;
  std::chrono::nanoseconds byteTime_{0};
  std::chrono::nanoseconds latency_{0};
  std::optional<std::chrono::microseconds> placementLead_;
  std::vector<std::chrono::nanoseconds> idleBeforeRequests_;
  std::size_t pieceSize_ = 0;
  int vanishAfter_ = -1;
  bool vanished_ = false;
  std::function<void(std::span<const Byte>)> output_;
  std::function<void()> storedHook_;
  struct Arrival {
    Bytes message;
    MidiTime handedAt;
    MidiTime start;
  };
  std::map<int, std::chrono::nanoseconds> late_;
  int messagesTaken_ = 0;
  std::deque<Arrival> arrivals_;  // the latest few
  MidiTime inputFree_{};
  MidiTime outputFree_{};
  std::multimap<MidiTime, std::function<void()>> events_;
  EngineClock& clock_;
  EngineTimer timer_;
};

}  // namespace ws
