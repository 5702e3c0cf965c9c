#pragma once
// The widgets of the main window and where they sit: the MIDI group, the test buttons, the program
// list and the progress bar on the left; the transfer and file buttons and the Globals
// group along the top; the Program Buffer with every parameter control filling the rest.
// No behaviour here: the rooms connect the widgets MainWindow gives them.

#include <QSize>

#include "ui/editor/EditorWidgets.h"
#include "ui/explore/ExploreWidgets.h"
#include "ui/librarian/LibrarianWidgets.h"
#include "ui/play/PlayWidgets.h"
#include "ui/transfers/TransferWidgets.h"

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
  QWidget* footer = nullptr;  // the status line and the row with Close, always in view
  QLabel* lblTransferState = nullptr;  // the status line
  QPushButton* BtnClose = nullptr;  // "Close"; its object name stays "BitBtn1", which the tests look for
  QPushButton* BtnAbout = nullptr;
  QPushButton* BtnSounds = nullptr;  // opens the Sounds window
  QPushButton* BtnFlavour = nullptr;  // switches to the other synthesizer model
  // Each room's own.
  TransferWidgets transfers;
  LibrarianWidgets librarian;
  EditorWidgets editor;
  ExploreWidgets explore;
  PlayWidgets play;
};

// Builds every widget of the window into `form` and sizes it: as large as its content, within
// the screen's available area.
FormWidgets BuildForm(QWidget* form);

}  // namespace ws::ui
