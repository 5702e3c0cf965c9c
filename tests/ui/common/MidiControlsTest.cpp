/*
 * Checks the function that turns two open-port flags and a "something is missing" flag into the
 * enabled states, with no window or MIDI device needed.
 */
#include "ui/common/MidiControls.h"

#include <gtest/gtest.h>

namespace ws::ui {
namespace {

TEST(UpdateMidiControls, EnabledStateByOpenPorts) {
  struct Case {
    bool in, out, missing;
    MidiControlsState expected;
  };
  // The first four rows cover each port combination; the others repeat those with an open port,
  // where only the last state may change.
  const Case cases[] = {
      {false, false, false, {true, true, true, false, false, false, false, false}},
      {true, true, false, {false, false, false, true, true, true, true, false}},
      {false, true, false, {false, true, false, true, false, true, true, false}},
      {true, false, false, {false, false, true, true, false, false, false, false}},
      // Get Missing asks and listens: it needs both ports and something to ask for.
      {true, true, true, {false, false, false, true, true, true, true, true}},
      {false, true, true, {false, true, false, true, false, true, true, false}},
      {true, false, true, {false, false, true, true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateMidiControls(c.in, c.out, c.missing), c.expected) << c.in << c.out << c.missing;
  }
}

}  // namespace
}  // namespace ws::ui
