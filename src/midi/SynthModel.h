#pragma once
// What an A-Station or K-Station does with the SysEx messages it receives: 400 stored programs,
// a current sound and the global settings; each request answered with one dump, each dump
// stored. Pure logic with times passed in: the in-process emulator and waystation-sim put the
// timing and the ports around it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "midi/NoteTracker.h"
#include "model/AStation.h"
#include "model/Globals.h"
#include "sysex/CableTime.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws {

// Faults for tests. Reply indexes count the replies sent, request indexes the requests
// received, both from 0.
struct SynthFaults {
  int answerLimit = -1;           // answers this many requests, then stays silent
  std::vector<int> ignoredRequests;  // these requests go unanswered (a lost message)
  int repeatedReply = -1;         // this reply is sent twice, as a late duplicate
  int wrongStore = -1;            // program 100..499 stored with its first parameter byte changed
  int wrongProgramReply = -1;     // this reply names (and carries) another program...
  int wrongProgramOffset = 2;     // ...this many programs further on
  int corruptReply = -1;          // this reply has one byte replaced...
  std::size_t corruptOffset = 20; // ...at this offset...
  Byte corruptValue = 0x80;       // ...by this value
  int cutReply = -1;              // this reply is cut to cutLength bytes, F7 last
  std::size_t cutLength = 60;
  bool busyWhileSending = false;  // a request that arrives while a reply goes out is dropped
  friend bool operator==(const SynthFaults&, const SynthFaults&) = default;
};

class SynthModel {
 public:
  // Programs 100..499 filled with deterministic, varied sounds; globals at their defaults.
  explicit SynthModel(Flavour flavour);

  Flavour ModelledFlavour() const { return flavour_; }
  std::array<AStation, kProgramCount>& Programs() { return programs_; }
  const std::array<AStation, kProgramCount>& Programs() const { return programs_; }
  AStation& CurrentSound() { return current_; }
  GlobalsRecord& Globals() { return globals_; }
  const GlobalsRecord& Globals() const { return globals_; }

  void SetFaults(const SynthFaults& faults) { faults_ = faults; }
  // A dump that starts arriving less than this after the previous program, pair or globals dump
  // ended is dropped.
  void SetStoreTime(std::chrono::nanoseconds storeTime) { storeTime_ = storeTime; }

  // One message that arrived between start and end, `sending` when a reply was still going out
  // then. Returns the replies to send, in order. A dump that was stored sets `stored`.
  std::vector<Bytes> Receive(std::span<const Byte> message, MidiTime start, MidiTime end,
                             bool* stored = nullptr, bool sending = false);

  // What happened so far.
  std::size_t MessagesReceived() const { return received_.size(); }
  const std::vector<Bytes>& Received() const { return received_; }
  // The notes that sound after everything received, the sustain pedal's included.
  const std::set<ChannelNote>& HeldNotes() const { return notes_.Sounding(); }
  int RepliesSent() const { return replies_; }
  int DumpsStored() const { return dumpsStored_; }
  int DumpsDropped() const { return dumpsDropped_; }
  // Requests dropped because they arrived while a reply went out (busyWhileSending).
  int RequestsDroppedWhileSending() const { return droppedWhileSending_; }
  // Smallest time between the end of a stored dump and the start of the next dump.
  std::optional<std::chrono::nanoseconds> SmallestDumpGap() const { return smallestGap_; }
  // Every such time, in order.
  const std::vector<std::chrono::nanoseconds>& DumpGaps() const { return dumpGaps_; }

 private:
  std::optional<Bytes> Answer(const SysExMessage& request);
  void Store(const SysExMessage& dump);
  void StoreProgram(int slot, const Byte* params);
  void ApplyFaults(Bytes& reply, int index) const;

  Flavour flavour_;
  std::array<AStation, kProgramCount> programs_{};
  AStation current_{};
  GlobalsRecord globals_{};
  SynthFaults faults_;
  std::chrono::nanoseconds storeTime_{0};
  std::vector<Bytes> received_;
  NoteTracker notes_;
  int requestsAnswered_ = 0;
  int requestsReceived_ = 0;
  int replies_ = 0;
  int dumpsStored_ = 0;
  int dumpsDropped_ = 0;
  int droppedWhileSending_ = 0;
  std::optional<MidiTime> lastStoreEnd_;
  std::optional<std::chrono::nanoseconds> smallestGap_;
  std::vector<std::chrono::nanoseconds> dumpGaps_;
};

// The deterministic, varied parameter bytes of stored program 100..499 (every field of the
// parameter map somewhere in its range).
AStation EmulatedProgram(int programNumber);

}  // namespace ws
