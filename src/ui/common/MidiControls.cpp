/*
 * Derives each state from the arguments alone: with only the output open, connect and getButtons
 * are false, while midiIn, disconnect and setButtons are true.
 */
#include "ui/common/MidiControls.h"

namespace ws::ui {

MidiControlsState UpdateMidiControls(bool inputOpen, bool outputOpen, bool programsMissing) {
  MidiControlsState s;
  s.connect = !inputOpen && !outputOpen;
  s.midiIn = !inputOpen;
  s.midiOut = !outputOpen;
  s.disconnect = inputOpen || outputOpen;
  s.getButtons = inputOpen && outputOpen;
  s.setButtons = outputOpen;
  s.testButtons = outputOpen;
  s.getMissing = s.getButtons && programsMissing;
  return s;
}

}  // namespace ws::ui
