#include "files/MidiFile.h"

#include <cstdint>

namespace ws {
namespace {

void PutBigEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// Seven bits a byte, most significant first, the high bit set on every byte but the last.
void PutVariableLength(std::string& out, std::uint32_t value) {
  char groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value);
  while (count > 1) out += static_cast<char>(groups[--count] | 0x80);
  out += groups[0];
}

}  // namespace

std::string MidiFileOfSysEx(std::span<const Byte> sysex, std::string_view trackName) {
  std::string track;
  if (!trackName.empty()) {
    track += '\0';  // tick 0
    track += "\xFF\x03";
    PutVariableLength(track, static_cast<std::uint32_t>(trackName.size()));
    track += trackName;
  }
  if (!sysex.empty()) {
    track += '\0';
    track += static_cast<char>(0xF0);
    PutVariableLength(track, static_cast<std::uint32_t>(sysex.size() - 1));
    track.append(reinterpret_cast<const char*>(sysex.data()) + 1, sysex.size() - 1);  // F7 included
  }
  track += std::string("\0\xFF\x2F\0", 4);  // end of track

  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // format 0
  PutBigEndian(file, 1, 2);  // one track
  PutBigEndian(file, kMidiFileTicksPerQuarter, 2);
  file += "MTrk";
  PutBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
  return file + track;
}

}  // namespace ws
