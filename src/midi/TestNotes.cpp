/*
 * Computes a whole test pattern in advance as a list of timed note messages, sending nothing
 * itself.
 */
#include "midi/TestNotes.h"

#include <algorithm>

namespace ws {

int ClampNote(int note) { return std::clamp(note, 0, 127); }

std::vector<TestNoteEvent> TestNotePattern(int button, int channel,
                                           const std::function<unsigned()>& random) {
  const auto r = [&](int modulus) { return static_cast<int>(random() % static_cast<unsigned>(modulus)); };
  int notes[3] = {60, 64, 67};
  switch (button) {
    case 2:
      notes[0] = 36 + r(48);
      // Each step goes at most 24 down or 23 up, so from 36..83 the second note spans 12..106 and
      // the third -12..129.
      notes[1] = notes[0] - 24 + r(48);
      notes[2] = notes[1] - 24 + r(48);
      break;
    case 3:
    case 4:
      notes[0] = 60 + r(24);
      notes[1] = notes[0] + r(24);
      notes[2] = notes[1] + r(24);
      break;
    default:
      break;
  }
  const Byte status = static_cast<Byte>(0x90 + (channel >= 0 && channel <= 15 ? channel : 0));
  std::vector<TestNoteEvent> events;
  int at = 0;
  for (int i = 0; i < 3; ++i) {
    events.push_back({at, status, static_cast<Byte>(ClampNote(notes[i])), 64});
    const bool last = i == 2;
    switch (button) {
      case 1: at += last ? 500 : 200; break;
      case 4: at += last ? 1000 + r(1000) : 500 + r(500); break;
      default: at += last ? 500 + r(1000) : 200 + r(300); break;
    }
  }
  // The time now includes the last pause, so all three notes end together: at 900 ms for button 1
  // (200 + 200 + 500).
  for (int i = 0; i < 3; ++i) {
    events.push_back({at, status, static_cast<Byte>(ClampNote(notes[i])), 0});
  }
  return events;
}

}  // namespace ws
