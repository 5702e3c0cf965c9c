#pragma once
// The transfers room's widgets: the MIDI group, the eight transfer buttons with the program
// number, the test buttons and the progress bar with Cancel, Resume and Get Missing.

#include <array>

class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ws::ui {

class ValueBox;

struct TransferWidgets {
  // "MIDI"
  QGroupBox* midiGroup = nullptr;
  QComboBox* cbMidiIn = nullptr;
  QComboBox* cbMidiOut = nullptr;
  QPushButton* BtnConnect = nullptr;
  QPushButton* BtnDisconnect = nullptr;
  QPushButton* BtnMidiSettings = nullptr;  // the timings and Test Connection
  QPushButton* BtnRestoreOverwritten = nullptr;  // what Set Program nr and Set Globals wrote over
  std::array<QPushButton*, 4> BtnTest{};
  QProgressBar* pgProgramsList = nullptr;
  QPushButton* BtnCancelTransfer = nullptr;
  QPushButton* BtnResumeGetAll = nullptr;
  QPushButton* BtnGetMissing = nullptr;
  QPushButton* BtnGetCurrSound = nullptr;
  QPushButton* BtnSetCurrSound = nullptr;
  QPushButton* BtnGetProgNr = nullptr;
  QPushButton* BtnSetProgNr = nullptr;
  QPushButton* BtnGetAll = nullptr;
  QPushButton* BtnSetAll = nullptr;
  QToolButton* BtnSetAllMore = nullptr;  // beside Set All: Set Changed and the Synthesizer view
  QPushButton* BtnGetGlobals = nullptr;
  QPushButton* BtnSetGlobals = nullptr;
  ValueBox* udProgramNumber = nullptr;
};

}  // namespace ws::ui
