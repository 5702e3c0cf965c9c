#pragma once
// What a stream of channel messages leaves sounding: the keys down, the sustain pedal of each
// channel and what it holds, and "all notes off". The emulated synthesizer follows what it
// received with one, the outgoing queue what it sent (so that it can switch it all off).

#include <set>
#include <span>
#include <utility>

#include "model/AStation.h"

namespace ws {

using ChannelNote = std::pair<Byte, Byte>;  // (channel, note)

class NoteTracker {
 public:
  // One whole message; anything but a note on or off, the sustain pedal or "all notes off" is
  // passed over. A note-off lets go unless the pedal is down, letting go of the pedal ends what
  // it held, and "all notes off" ends a channel's notes (its pedal stays as it is).
  void Take(std::span<const Byte> message);

  // Switched on and not yet off, whatever the pedal does.
  const std::set<ChannelNote>& KeysDown() const { return keysDown_; }
  // The keys down and what the pedal still holds.
  const std::set<ChannelNote>& Sounding() const { return sounding_; }
  const std::set<Byte>& PedalsDown() const { return pedalsDown_; }

 private:
  std::set<ChannelNote> keysDown_;
  std::set<ChannelNote> sounding_;
  std::set<Byte> pedalsDown_;
};

}  // namespace ws
