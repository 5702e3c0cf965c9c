/*
 * Checks which MIDI controls UpdateMidiControls enables by comparing its result with a table of
 * the four combinations of open input and output; a failing case prints its two flags.
 */
#include "ui/MidiControls.h"

#include <gtest/gtest.h>

namespace ws::ui {
namespace {

TEST(UpdateMidiControls, EnabledStateByOpenPorts) {
  struct Case {
    bool in, out;
    MidiControlsState expected;
  };
  const Case cases[] = {
      {false, false, {true, true, true, false, false, false, false}},
      {true, true, {false, false, false, true, true, true, true}},
      {false, true, {false, true, false, true, false, true, true}},
      {true, false, {false, false, true, true, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(UpdateMidiControls(c.in, c.out), c.expected) << c.in << c.out;
}

}  // namespace
}  // namespace ws::ui
