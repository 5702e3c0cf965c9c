/*
 * Checks the note events that TestNotePattern returns for a pattern number, a channel counted from
 * 0 and a source of random numbers. The source is a lambda returning a constant, so even the
 * random patterns give times and notes that can be worked out by hand.
 */
#include "midi/TestNotes.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(TestNotePattern, T1OnChannel16) {
  // Channel 15 gives status 0x90 + 15 = 0x9F. The closing events are note-ons with velocity 0,
  // which MIDI takes as note-offs.
  const std::vector<TestNoteEvent> expected = {
      {0, 0x9F, 60, 64}, {200, 0x9F, 64, 64}, {400, 0x9F, 67, 64},
      {900, 0x9F, 60, 0}, {900, 0x9F, 64, 0}, {900, 0x9F, 67, 0}};
  EXPECT_EQ(TestNotePattern(1, 15, [] { return 0u; }), expected);
}

TEST(TestNotePattern, RandomPatternsDrawNotesThenPausesAndClampNotes) {
  // T2 with every draw 0: 36, 12, -12 -> clamped to 0; pauses 200, 200, 500.
  auto t2 = TestNotePattern(2, 0, [] { return 0u; });
  ASSERT_EQ(t2.size(), 6u);
  EXPECT_EQ(t2[0], (TestNoteEvent{0, 0x90, 36, 64}));
  EXPECT_EQ(t2[1], (TestNoteEvent{200, 0x90, 12, 64}));
  EXPECT_EQ(t2[2], (TestNoteEvent{400, 0x90, 0, 64}));
  EXPECT_EQ(t2[5], (TestNoteEvent{900, 0x90, 0, 0}));
  // T4 with every draw 23 modulo 24: 83, 106, 129 -> clamped to 127.
  constexpr unsigned r = 24u * 1000u + 23u;
  auto t4 = TestNotePattern(4, 99, [] { return r; });
  EXPECT_EQ(t4[0].note, 60 + 23);
  EXPECT_EQ(t4[2].note, 127);
  EXPECT_EQ(t4[2].status, 0x90);  // a channel above 15 plays on channel 1
  EXPECT_EQ(t4[1].atMs, 500 + static_cast<int>(r % 500));
  // 24023 leaves 23 modulo both 500 and 1000, so this is 2 * 523 + 1023 = 2069 ms.
  EXPECT_EQ(t4[3].atMs, 2 * (500 + static_cast<int>(r % 500)) + 1000 + static_cast<int>(r % 1000));
  EXPECT_EQ(ClampNote(-12), 0);
  EXPECT_EQ(ClampNote(128), 127);
}

}  // namespace
}  // namespace ws
