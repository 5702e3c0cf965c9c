/*
 * Follows which notes sound, from the three-byte channel messages passed to Take. A note stays in
 * sounding_ while its key is down or its channel's sustain pedal holds it.
 */
#include "midi/NoteTracker.h"

namespace ws {
namespace {

constexpr Byte kSustain = 64;
constexpr Byte kAllNotesOff = 123;

}  // namespace

void NoteTracker::Take(std::span<const Byte> m) {
  if (m.size() != 3 || m[0] < 0x80 || m[0] >= 0xF0) return;
  const Byte kind = m[0] & 0xF0, channel = m[0] & 0x0F;
  const ChannelNote key{channel, m[1]};
  const auto onChannel = [channel](const ChannelNote& n) { return n.first == channel; };
  if (kind == 0x90 && m[2] > 0) {
    keysDown_.insert(key);
    sounding_.insert(key);
  } else if (kind == 0x80 || kind == 0x90) {
    keysDown_.erase(key);
    // Under a held pedal the note keeps sounding; lifting the pedal later removes those notes
    // whose key is no longer down.
    if (pedalsDown_.count(channel) == 0) sounding_.erase(key);
  } else if (kind == 0xB0 && m[1] == kSustain) {
    if (m[2] >= 64) {
      pedalsDown_.insert(channel);
      return;
    }
    pedalsDown_.erase(channel);
    std::erase_if(sounding_, [&](const ChannelNote& n) { return onChannel(n) && keysDown_.count(n) == 0; });
  } else if (kind == 0xB0 && m[1] == kAllNotesOff) {
    std::erase_if(sounding_, onChannel);
    std::erase_if(keysDown_, onChannel);
  }
}

}  // namespace ws
