#pragma once
// Which MIDI and transfer controls of the window are enabled for which open ports (and, for Get
// Missing, whether a program is missing). A pure function: the window applies the result.

namespace ws::ui {

struct MidiControlsState {
  bool connect = true;      // BtnConnect: neither port open
  bool midiIn = true;       // cbMidiIn: no input open
  bool midiOut = true;      // cbMidiOut: no output open
  bool disconnect = false;  // BtnDisconnect: either port open
  bool getButtons = false;  // BtnGetCurrSound, BtnGetProgNr, BtnGetGlobals, BtnGetAll: both open
  bool setButtons = false;  // BtnSetCurrSound, BtnSetProgNr, BtnSetGlobals, BtnSetAll: output open
  bool testButtons = false; // BtnTest1..BtnTest4: output open
  bool getMissing = false;  // BtnGetMissing: both open and a program is missing
  friend bool operator==(const MidiControlsState&, const MidiControlsState&) = default;
};

MidiControlsState UpdateMidiControls(bool inputOpen, bool outputOpen, bool programsMissing);

}  // namespace ws::ui
