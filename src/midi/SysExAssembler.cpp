/*
 * Collects one SysEx message at a time in a buffer that survives between Feed calls, so a message
 * split over several deliveries still reaches the sink whole.
 */
#include "midi/SysExAssembler.h"

namespace ws {

SysExAssembler::SysExAssembler(Sink sink) : sink_(std::move(sink)) {
  buffer_.reserve(kMaxMessage);
}

void SysExAssembler::Reset() {
  buffer_.clear();
  inMessage_ = false;
  tooLong_ = false;
}

void SysExAssembler::Drop() {
  ++rejected_;
  Reset();
}

std::size_t SysExAssembler::Feed(std::span<const Byte> bytes) {
  std::size_t sysExBytes = 0;
  for (const Byte b : bytes) {
    if (b >= 0xF8) continue;
    if (b == 0xF0) {
      if (inMessage_) Drop();
      inMessage_ = true;
      buffer_.push_back(b);
      ++sysExBytes;
      continue;
    }
    if (!inMessage_) continue;  // short messages and stray data bytes
    if (b == 0xF7) {
      ++sysExBytes;
      // F7 counts towards the limit: 511 bytes held plus F7 make 512 and pass, while 512 held are
      // already one too many.
      if (tooLong_ || buffer_.size() + 1 > kMaxMessage) {
        Drop();
        continue;
      }
      buffer_.push_back(b);
      sink_(buffer_);
      Reset();
      continue;
    }
    if (b & 0x80) {
      Drop();
      continue;
    }
    ++sysExBytes;
    if (buffer_.size() < kMaxMessage) {
      buffer_.push_back(b);
    } else {
      tooLong_ = true;
    }
  }
  return sysExBytes;
}

}  // namespace ws
