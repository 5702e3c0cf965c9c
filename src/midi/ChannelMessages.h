#pragma once
// Picks the channel messages (notes, controllers, program changes, aftertouch, pitch bend) out of
// a stream of received MIDI bytes, running status included; SysEx, system common and realtime
// bytes are passed over. What a controller keyboard or knob box sends arrives this way.

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "model/AStation.h"

namespace ws {

struct ChannelMessage {
  std::array<Byte, 3> bytes{};
  std::size_t size = 0;  // 2 or 3
  Byte Kind() const { return bytes[0] & 0xF0; }  // 0x80 note off .. 0xE0 pitch bend
  Byte Channel() const { return bytes[0] & 0x0F; }
  std::span<const Byte> Span() const { return {bytes.data(), size}; }
};

// The number of data bytes a channel status byte takes (1 or 2); 0 for any other byte.
int DataBytesOf(Byte status);

class ChannelMessageParser {
 public:
  using Sink = std::function<void(const ChannelMessage&)>;
  explicit ChannelMessageParser(Sink sink) : sink_(std::move(sink)) {}

  void Feed(std::span<const Byte> bytes);
  void Reset();

 private:
  Sink sink_;
  Byte running_ = 0;  // the status in force; 0 after SysEx or system common
  std::array<Byte, 2> data_{};
  int have_ = 0;
  bool inSysEx_ = false;
};

}  // namespace ws
