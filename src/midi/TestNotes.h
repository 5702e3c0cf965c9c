#pragma once
// The note patterns of the test buttons "T1" to "T4": what is played when, as pure functions.

#include <functional>
#include <vector>

#include "model/AStation.h"

namespace ws {

// One note message of a test pattern, atMs after the button was pressed.
struct TestNoteEvent {
  int atMs = 0;
  Byte status = 0x90;  // note on, channel in the low nibble
  Byte note = 0;
  Byte velocity = 0;   // 64 switches on, 0 switches off
  friend bool operator==(const TestNoteEvent&, const TestNoteEvent&) = default;
};

// Notes outside 0..127 (the random patterns reach -12 and 129) are clamped into range.
int ClampNote(int note);

// The six messages of button 1..4 on channel 0..15 (any other channel plays on channel 1):
// three notes on with a pause after each, then the three off at once. random() gives the
// non-negative numbers of the T2..T4 patterns, drawn notes first, then each pause in turn.
std::vector<TestNoteEvent> TestNotePattern(int button, int channel,
                                           const std::function<unsigned()>& random);

}  // namespace ws
