/*
 * Plays short runs of raw MIDI messages into a tracker and compares the three sets it then
 * reports, with one loop going through a table of cases.
 */
#include "midi/NoteTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace ws {
namespace {

using Notes = std::set<ChannelNote>;

// Each case plays its messages into one tracker; what sounds, which keys are down and which
// pedals are down must follow the pedal and "all notes off" rules.
TEST(NoteTracker, FollowsKeysPedalAndAllNotesOff) {
  struct Case {
    const char* what;
    std::vector<std::vector<Byte>> messages;
    Notes sounding;
    Notes keysDown;
    std::set<Byte> pedals;
  };
  // Channels count from 0, so 0x91 with key 60 is {1, 60}. Controller 64 is the pedal: 100 and 127
  // put it down, 63 lets go. A released key leaves keysDown at once but stays in sounding while
  // its channel's pedal is down. The last row's {0x90, 61} lacks its velocity and must add no
  // note.
  const Case cases[] = {
      {"note on, then off", {{0x90, 60, 100}, {0x80, 60, 0}}, {}, {}, {}},
      {"note on of velocity 0 is an off", {{0x91, 60, 100}, {0x91, 60, 0}}, {}, {}, {}},
      {"the pedal holds a released key", {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}}, {{0, 60}}, {}, {0}},
      {"a key pressed after the pedal went down is held too",
       {{0x90, 60, 100}, {0xB0, 64, 100}, {0x80, 60, 0}}, {{0, 60}}, {}, {0}},
      {"letting go of the pedal ends what it held, not the keys down",
       {{0xB0, 64, 127}, {0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0xB0, 64, 63}},
       {{0, 62}}, {{0, 62}}, {}},
      {"a pedal holds its own channel only",
       {{0xB1, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}, {0x91, 60, 100}, {0x81, 60, 0}},
       {{1, 60}}, {}, {1}},
      {"all notes off ends a channel's keys, its pedal stays",
       {{0xB2, 64, 127}, {0x92, 60, 100}, {0x93, 61, 100}, {0xB2, 123, 0}}, {{3, 61}}, {{3, 61}}, {2}},
      {"other messages are passed over",
       {{0x90, 60, 100}, {0xB0, 1, 64}, {0xE0, 0, 64}, {0xF0, 0x7E, 0xF7}, {0x90, 61}}, {{0, 60}}, {{0, 60}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tracker for each row, or a pedal left down would hold notes of the next one.
    NoteTracker notes;
    for (const auto& m : c.messages) notes.Take(m);
    EXPECT_EQ(notes.Sounding(), c.sounding);
    EXPECT_EQ(notes.KeysDown(), c.keysDown);
    EXPECT_EQ(notes.PedalsDown(), c.pedals);
  }
}

}  // namespace
}  // namespace ws
