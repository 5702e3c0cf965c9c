#pragma once
// The widgets of the main window and where they sit: the MIDI group, the test buttons, the program
// list and the progress bar on the left; the transfer and file buttons and the Globals
// group along the top; the Program Buffer with every parameter control filling the rest.
// No behaviour here: TAStationForm connects the widgets.

#include <QSize>

#include "ui/ParameterPanel.h"
#include "ui/ValueBox.h"

class QComboBox;
class QGroupBox;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QToolButton;
class QWidget;

namespace ws::ui {

class ProgramListView;

// The window's size where the screen has room; its content is never smaller.
inline constexpr QSize kFormSize{1018, 739};
inline constexpr QSize kProgramListSize{188, 532};

struct FormWidgets {
  // Everything sits on `content`, which scrolls where the screen is smaller than the window.
  QScrollArea* scroller = nullptr;
  QWidget* content = nullptr;
  // "MIDI"
  QGroupBox* midiGroup = nullptr;
  QComboBox* cbMidiIn = nullptr;
  QComboBox* cbMidiOut = nullptr;
  QToolButton* BtnController = nullptr;  // the controller input, chosen from its menu
  QPushButton* BtnConnect = nullptr;
  QPushButton* BtnDisconnect = nullptr;
  QPushButton* BtnMidiSettings = nullptr;  // the timings and Test Connection
  QPushButton* BtnRestoreOverwritten = nullptr;  // what Set Program nr and Set Globals wrote over
  // left column
  std::array<QPushButton*, 4> BtnTest{};
  QPushButton* BtnUpdateSorting = nullptr;
  ProgramListView* lvPrograms = nullptr;
  QProgressBar* pgProgramsList = nullptr;
  QPushButton* BtnCancelTransfer = nullptr;
  QPushButton* BtnResumeGetAll = nullptr;
  QPushButton* BtnGetMissing = nullptr;
  QLabel* lblTransferState = nullptr;
  QPushButton* BtnUndo = nullptr;
  QPushButton* BtnRedo = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "Close"
  QPushButton* BtnAbout = nullptr;
  QPushButton* BtnSounds = nullptr;  // opens the Sounds window
  QPushButton* BtnFlavour = nullptr;  // switches to the other synthesizer model
  // the twelve buttons and the program number
  QPushButton* BtnLoadSingle = nullptr;
  QPushButton* BtnSaveSingle = nullptr;
  QPushButton* BtnGetCurrSound = nullptr;
  QPushButton* BtnSetCurrSound = nullptr;
  QPushButton* BtnLoadAll = nullptr;
  QToolButton* BtnRecentFiles = nullptr;  // beside Load All: the recent library files
  QPushButton* BtnSaveAll = nullptr;
  QPushButton* BtnGetProgNr = nullptr;
  QPushButton* BtnSetProgNr = nullptr;
  QPushButton* BtnGetAll = nullptr;
  QPushButton* BtnSetAll = nullptr;
  QToolButton* BtnSetAllMore = nullptr;  // beside Set All: Set Changed and the Synthesizer view
  QPushButton* BtnGetGlobals = nullptr;
  QPushButton* BtnSetGlobals = nullptr;
  QPushButton* BtnImportSysEx = nullptr;
  QPushButton* BtnExportSysEx = nullptr;
  ValueBox* udProgramNumber = nullptr;
  // "Globals"
  QGroupBox* globalsGroup = nullptr;
  GlobalsControlSet globals;
  // "Program Buffer"
  QGroupBox* programBufferGroup = nullptr;
  QVBoxLayout* keysRow = nullptr;  // under the second column: the computer keyboard as keys (KeysControls fills it)
  QLineEdit* ebProgramName = nullptr;
  QPushButton* BitBtnInitialize = nullptr;
  QPushButton* BitBtnCopyBuff = nullptr;
  // The editor's switches: Live, Compare and Play on select.
  QToolButton* BtnLive = nullptr;
  QToolButton* BtnCompare = nullptr;
  QToolButton* BtnPlayOnSelect = nullptr;
  // "Mutate": a click mutates the editor's program by the amount beside it; its arrow offers
  // Randomise, Blend, Morph, Evolve and Find similar.
  QToolButton* BtnMutate = nullptr;
  ValueBox* udMutateAmount = nullptr;  // percent
  QComboBox* cbCategory = nullptr;
  QGroupBox* mainGroup = nullptr;  // "Main", which takes programs dropped from the list
  ProgramControlSet program;
};

// Builds every widget of the window into `form` and sizes it: as large as its content, within
// the screen's available area.
FormWidgets BuildForm(QWidget* form);

}  // namespace ws::ui
