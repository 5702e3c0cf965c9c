#pragma once
// Turns a stream of received MIDI bytes into whole SysEx messages. Some drivers deliver a long
// message in pieces and others interleave realtime bytes, so messages are assembled here:
//  - realtime bytes F8..FF are dropped wherever they appear;
//  - F0 starts a message; F7 ends it;
//  - any other status byte ends a broken message, which is dropped;
//  - a message longer than 512 bytes is dropped (the synthesizer's dumps are 270 at most).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "model/AStation.h"

namespace ws {

class SysExAssembler {
 public:
  static constexpr std::size_t kMaxMessage = 512;
  using Sink = std::function<void(std::span<const Byte>)>;

  explicit SysExAssembler(Sink sink);

  // Feeds received bytes; calls the sink for every whole message. Returns how many of the bytes
  // belonged to a SysEx message, broken ones included (a sign of life from the other end).
  std::size_t Feed(std::span<const Byte> bytes);
  // Forgets a message in progress.
  void Reset();

  bool InMessage() const { return inMessage_; }
  std::uint64_t Rejected() const { return rejected_; }

 private:
  void Drop();

  Sink sink_;
  std::vector<Byte> buffer_;
  bool inMessage_ = false;
  bool tooLong_ = false;
  std::uint64_t rejected_ = 0;
};

}  // namespace ws
