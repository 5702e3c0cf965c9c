#pragma once
// A sound as a standard MIDI file: format 0, one track, the sound's current-sound dump at tick 0,
// so a DAW that plays the clip sends the sound to the synthesizer at the clip's start.

#include <span>
#include <string>
#include <string_view>

#include "model/AStation.h"

namespace ws {

inline constexpr int kMidiFileTicksPerQuarter = 480;

// The file's bytes: a track name (when the name is not empty), the SysEx message as one F0 event
// (its length after F0 as a variable-length number) at tick 0, and the end of the track.
// `sysex` is a whole message, F0 .. F7.
std::string MidiFileOfSysEx(std::span<const Byte> sysex, std::string_view trackName);

}  // namespace ws
