/*
 * Builds the main window's widgets and layouts and hands them back as a struct of pointers.
 * BuildForm puts a scroll area into the form and BuildContent fills it: the left column with
 * ports, program list and reports, and on the right the command buttons, the Globals and the
 * Program Buffer. Some steps find earlier results by their place in a layout, so the first items
 * of the content's, the form's and the Program Buffer's layouts must keep their places. ScreenFit
 * comes last, sizes the window for its screen and moves the footer between the left column and the
 * form.
 */
#include "ui/shell/FormLayout.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/Categories.h"
#include "model/Flavour.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CompactStyle.h"
#include "ui/widgets/ValueBox.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/widgets/Theme.h"

namespace ws::ui {
namespace {

// Qt makes push buttons in a dialog auto-default, so Enter could press whichever has the focus;
// that is turned off here. `name` must be Latin-1 and is copied, so it need not outlive the call.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

QToolButton* Switch(const QString& text, const char* name, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setCheckable(true);
  button->setToolTip(tip);
  return button;
}

QGroupBox* BoldGroup(const QString& caption, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  // The weight is asked for through a property because a bold font set on the box would pass on to
  // the controls inside it.
  box->setProperty(kCaptionBoldProperty, true);
  return box;
}

// A grid of three columns: the labels and the controller button in the first, while the port boxes
// span the other two, where the buttons stand side by side.
void BuildMidiGroup(FormWidgets& w, QWidget* form) {
  w.transfers.midiGroup = new QGroupBox(QStringLiteral("MIDI"), form);
  auto* grid = new QGridLayout(w.transfers.midiGroup);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  w.transfers.cbMidiIn = new ChoiceBox(w.transfers.midiGroup);
  w.transfers.cbMidiIn->setObjectName(QStringLiteral("cbMidiIn"));
  w.transfers.cbMidiOut = new ChoiceBox(w.transfers.midiGroup);
  w.transfers.cbMidiOut->setObjectName(QStringLiteral("cbMidiOut"));
  // Port names can be long: the box keeps its width, the list shows them whole when it drops
  // down, and the chosen one is whole in the tooltip.
  for (QComboBox* combo : {w.transfers.cbMidiIn, w.transfers.cbMidiOut}) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for eight characters, whatever the length of the names in the list.
    combo->setMinimumContentsLength(8);
    // Connected while the boxes are still empty, so the first port name filled in reaches the
    // tooltip too.
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, &QWidget::setToolTip);
  }
  auto* in = new QLabel(QStringLiteral("In"), w.transfers.midiGroup);
  // The buddy link lets Qt's accessibility take the label's text as the name of the box. Controls
  // without a label are given an accessible name directly.
  in->setBuddy(w.transfers.cbMidiIn);
  auto* out = new QLabel(QStringLiteral("Out"), w.transfers.midiGroup);
  out->setBuddy(w.transfers.cbMidiOut);
  grid->addWidget(in, 0, 0);
  grid->addWidget(w.transfers.cbMidiIn, 0, 1, 1, 2);
  grid->addWidget(out, 1, 0);
  grid->addWidget(w.transfers.cbMidiOut, 1, 1, 1, 2);
  // A keyboard or knob box of the musician's, played through to the synthesizer: chosen from the
  // menu of a small button under the port labels.
  w.play.BtnController = new QToolButton(w.transfers.midiGroup);
  w.play.BtnController->setObjectName(QStringLiteral("BtnController"));
  w.play.BtnController->setText(QStringLiteral("Ctrl"));
  w.play.BtnController->setPopupMode(QToolButton::InstantPopup);
  w.play.BtnController->setAccessibleName(QStringLiteral("Controller input"));
  grid->addWidget(w.play.BtnController, 2, 0);
  w.transfers.BtnConnect = Button(QStringLiteral("Connect"), "BtnConnect", w.transfers.midiGroup);
  w.transfers.BtnDisconnect = Button(QStringLiteral("Disconnect"), "BtnDisconnect", w.transfers.midiGroup);
  grid->addWidget(w.transfers.BtnConnect, 2, 1);
  grid->addWidget(w.transfers.BtnDisconnect, 2, 2);
  w.transfers.BtnMidiSettings = Button(QStringLiteral("Settings..."), "BtnMidiSettings", w.transfers.midiGroup);
  w.transfers.BtnMidiSettings->setToolTip(QStringLiteral("Store time, repeats, reply timeout; Test Connection; the window's theme"));
  grid->addWidget(w.transfers.BtnMidiSettings, 3, 1);
  w.transfers.BtnRestoreOverwritten = Button(QStringLiteral("Restore..."), "BtnRestoreOverwritten", w.transfers.midiGroup);
  w.transfers.BtnRestoreOverwritten->setToolTip(QStringLiteral("The programs and global settings that Set Program nr and Set Globals wrote over, to bring back"));
  grid->addWidget(w.transfers.BtnRestoreOverwritten, 3, 2);
  // Equal stretch for both button columns; the labels' column keeps the width it needs.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
}

// The status line takes the room the column leaves, at least a line, and never asks for more:
// a longer report is cut to the lines that fit (ShowStatus) instead of growing the window.
class StatusLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // A QLabel that wraps words reports a height for its width, and the layout would grow the row to
  // match. These two answers say that the height does not depend on the width.
  bool hasHeightForWidth() const override { return false; }
  int heightForWidth(int) const override { return -1; }
  QSize sizeHint() const override { return {QLabel::sizeHint().width(), fontMetrics().lineSpacing()}; }
  // With a minimum width of zero, a long word without a break cannot widen the column.
  QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }
};

// Stacks the left column from top to bottom. The footer is the one item with a stretch, so spare
// height goes to it, and within it to the status line.
QLayout* BuildLeftColumn(FormWidgets& w, QWidget* form) {
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  BuildMidiGroup(w, form);
  column->addWidget(w.transfers.midiGroup);

  auto* tests = new QHBoxLayout;
  tests->setSpacing(2);
  for (int i = 0; i < 4; ++i) {
    // The array has to live through the call below, which reads its bytes; for i = 0 the name is
    // "BtnTest1" and the caption "T1".
    const QByteArray name = "BtnTest" + QByteArray::number(i + 1);
    auto* button = Button(QStringLiteral("T%1").arg(i + 1), name.constData(), form);
    // At least 25 pixels, more where the font or the style needs it.
    button->setFixedWidth(std::max(25, button->sizeHint().width()));
    w.transfers.BtnTest[static_cast<std::size_t>(i)] = button;
    tests->addWidget(button);
  }
  w.librarian.BtnUpdateSorting = Button(QStringLiteral("Update Sorting"), "BtnUpdateSorting", form);
  tests->addWidget(w.librarian.BtnUpdateSorting, 1);
  column->addLayout(tests);

  w.librarian.lvPrograms = new ProgramListView(form);
  w.librarian.lvPrograms->setObjectName(QStringLiteral("lvPrograms"));
  w.librarian.lvPrograms->setFixedSize(kProgramListSize);
  w.librarian.lvPrograms->setAccessibleName(QStringLiteral("Programs in PC memory"));
  column->addWidget(w.librarian.lvPrograms);

  auto* progress = new QHBoxLayout;
  progress->setSpacing(2);
  w.transfers.pgProgramsList = new QProgressBar(form);
  w.transfers.pgProgramsList->setObjectName(QStringLiteral("pgProgramsList"));
  // One step for each of the 400 programs.
  w.transfers.pgProgramsList->setRange(0, 400);
  w.transfers.pgProgramsList->setValue(0);
  w.transfers.pgProgramsList->setTextVisible(false);
  // 14 pixels unless the style's own minimum is higher, which a smaller fixed height would cut
  // off.
  w.transfers.pgProgramsList->setFixedHeight(std::max(14, w.transfers.pgProgramsList->minimumSizeHint().height()));
  progress->addWidget(w.transfers.pgProgramsList, 1);
  column->addLayout(progress);
  auto* transfer = new QHBoxLayout;
  transfer->setSpacing(2);
  w.transfers.BtnCancelTransfer = Button(QStringLiteral("Cancel"), "BtnCancelTransfer", form);
  // No transfer runs while the window is being built, so Cancel starts disabled, as do Resume and
  // Get Missing below.
  w.transfers.BtnCancelTransfer->setEnabled(false);
  w.transfers.BtnCancelTransfer->setToolTip(
      QStringLiteral("Stops a running Get All (what arrived is kept) or Set All (after the message on its way)"));
  transfer->addWidget(w.transfers.BtnCancelTransfer, 1);
  w.transfers.BtnResumeGetAll = Button(QStringLiteral("Resume"), "BtnResumeGetAll", form);
  w.transfers.BtnResumeGetAll->setEnabled(false);
  w.transfers.BtnResumeGetAll->setToolTip(QStringLiteral("Asks again for the programs a stopped Get All is missing, from where it stopped"));
  transfer->addWidget(w.transfers.BtnResumeGetAll, 1);
  w.transfers.BtnGetMissing = Button(QStringLiteral("Get Missing"), "BtnGetMissing", form);
  w.transfers.BtnGetMissing->setEnabled(false);
  w.transfers.BtnGetMissing->setToolTip(QStringLiteral("Asks only for the programs marked missing in the list"));
  transfer->addWidget(w.transfers.BtnGetMissing, 1);
  column->addLayout(transfer);
  // The report area: why commands are disabled while a transfer runs, or how the last one ended,
  // and the row with Close. It stays in view where the window scrolls (ScreenFit).
  w.footer = new QWidget(form);
  w.footer->setObjectName(QStringLiteral("formFooter"));
  auto* footer = new QVBoxLayout(w.footer);
  footer->setContentsMargins(0, 0, 0, 0);
  footer->setSpacing(4);
  // Made as a child of the form, but adding it to the footer's layout makes it the footer's child,
  // so it goes along when ScreenFit moves the footer. The same holds for the buttons of the bottom
  // row.
  w.lblTransferState = new StatusLabel(form);
  w.lblTransferState->setObjectName(QStringLiteral("lblTransferState"));
  w.lblTransferState->setWordWrap(true);
  w.lblTransferState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  w.lblTransferState->setMaximumWidth(kProgramListSize.width());
  footer->addWidget(w.lblTransferState, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(2);  // four buttons share the list's width
  w.BtnClose = Button(QStringLiteral("Close"), "BitBtn1", form);
  w.BtnAbout = Button(QStringLiteral("About"), "BtnAbout", form);
  w.BtnSounds = Button(QStringLiteral("Sounds..."), "BtnSounds", form);
  const bool kStation = EditorFlavour() == Flavour::KStation;
  w.BtnFlavour = Button(QStringLiteral("Model..."), "BtnFlavour", form);
  // The tip names the other model, the one a switch would lead to.
  w.BtnFlavour->setToolTip(kStation ? QStringLiteral("Switch to the A-Station: the window restarts to serve it")
                                    : QStringLiteral("Switch to the K-Station: the window restarts to serve it"));
  w.BtnSounds->setToolTip(QStringLiteral("Every sound that ever passed through the program: search, favourites, tags, duplicates"));
  bottom->addWidget(w.BtnClose, 1);
  bottom->addWidget(w.BtnSounds, 1);
  bottom->addWidget(w.BtnFlavour, 1);
  bottom->addWidget(w.BtnAbout, 1);
  footer->addLayout(bottom);
  // It must stay the last item: ScreenFit puts it back by appending it, with this same stretch.
  column->addWidget(w.footer, 1);
  return column;
}

// Lays the commands out in a grid of five columns. The column second from the right holds only the
// program number, so the last button of each row goes one column further. The returned layout is
// not yet part of the window: the caller adds it and also reads the tab order from it.
QLayout* BuildButtons(FormWidgets& w, QWidget* form) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(3);
  w.librarian.BtnLoadSingle = Button(QStringLiteral("Load Single..."), "BtnLoadSingle", form);
  w.librarian.BtnSaveSingle = Button(QStringLiteral("Save Single..."), "BtnSaveSingle", form);
  w.transfers.BtnGetCurrSound = Button(QStringLiteral("Get Curr Sound"), "BtnGetCurrSound", form);
  w.transfers.BtnSetCurrSound = Button(QStringLiteral("Set Curr Sound"), "BtnSetCurrSound", form);
  w.librarian.BtnLoadAll = Button(QStringLiteral("Load All.."), "BtnLoadAll", form);
  w.librarian.BtnRecentFiles = new QToolButton(form);
  w.librarian.BtnRecentFiles->setObjectName(QStringLiteral("BtnRecentFiles"));
  w.librarian.BtnRecentFiles->setArrowType(Qt::DownArrow);
  w.librarian.BtnRecentFiles->setIconSize(QSize(8, 8));  // an arrow no taller than the button it hangs on
  w.librarian.BtnRecentFiles->setAccessibleName(QStringLiteral("Recent library files"));
  w.librarian.BtnRecentFiles->setToolTip(QStringLiteral("The library files loaded or saved last, and whether the last one opens at start"));
  w.librarian.BtnSaveAll = Button(QStringLiteral("Save All.."), "BtnSaveAll", form);
  w.transfers.BtnGetProgNr = Button(QStringLiteral("Get Program nr"), "BtnGetProgNr", form);
  w.transfers.BtnSetProgNr = Button(QStringLiteral("Set Program nr"), "BtnSetProgNr", form);
  w.transfers.BtnGetAll = Button(QStringLiteral("Get All"), "BtnGetAll", form);
  w.transfers.BtnSetAll = Button(QStringLiteral("Set All"), "BtnSetAll", form);
  w.transfers.BtnSetAllMore = new QToolButton(form);
  w.transfers.BtnSetAllMore->setObjectName(QStringLiteral("BtnSetAllMore"));
  w.transfers.BtnSetAllMore->setArrowType(Qt::DownArrow);
  w.transfers.BtnSetAllMore->setIconSize(QSize(8, 8));
  w.transfers.BtnSetAllMore->setPopupMode(QToolButton::InstantPopup);
  w.transfers.BtnSetAllMore->setAccessibleName(QStringLiteral("More ways to write"));
  w.transfers.BtnSetAllMore->setToolTip(QStringLiteral("Set Changed: write only what differs from the synthesizer; the Synthesizer view"));
  w.transfers.BtnGetGlobals = Button(QStringLiteral("Get Globals"), "BtnGetGlobals", form);
  w.transfers.BtnSetGlobals = Button(QStringLiteral("Set Globals"), "BtnSetGlobals", form);
  w.librarian.BtnImportSysEx = Button(QStringLiteral("Import SysEx..."), "BtnImportSysEx", form);
  w.librarian.BtnImportSysEx->setToolTip(QStringLiteral("Reads the programs of a SysEx file into PC memory"));
  w.librarian.BtnExportSysEx = Button(QStringLiteral("Export SysEx..."), "BtnExportSysEx", form);
  w.librarian.BtnExportSysEx->setToolTip(QStringLiteral("Writes all 400 programs as program dumps into one SysEx file"));
  w.transfers.udProgramNumber = new ValueBox(form);
  w.transfers.udProgramNumber->setObjectName(QStringLiteral("udProgramNumber"));
  w.transfers.udProgramNumber->setAccessibleName(QStringLiteral("Program number"));
  // 100 to 499 makes 400 numbers, one for each program. The range is set first so that the value
  // 100 lies within it.
  w.transfers.udProgramNumber->setRange(100, 499);
  w.transfers.udProgramNumber->setValue(100);
  w.transfers.udProgramNumber->SetDefaultValue(100);
  const std::array<std::array<QPushButton*, 4>, 3> rows = {{
      {w.librarian.BtnLoadSingle, w.librarian.BtnSaveSingle, w.transfers.BtnGetCurrSound, w.transfers.BtnSetCurrSound},
      {w.librarian.BtnLoadAll, w.librarian.BtnSaveAll, w.transfers.BtnGetProgNr, w.transfers.BtnSetProgNr},
      {w.transfers.BtnGetAll, w.transfers.BtnSetAll, w.transfers.BtnGetGlobals, w.transfers.BtnSetGlobals},
  }};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Column 4 sits beyond the program number, which stands between "Get Program nr" and
      // "Set Program nr".
      QPushButton* button = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      // Both sit in the first two columns, so their pairs need no shift past the program number.
      if (button == w.librarian.BtnLoadAll || button == w.transfers.BtnSetAll) {
        // The recent files hang on Load All, the command they shorten; Set Changed on Set All.
        auto* pair = new QHBoxLayout;
        // Without spacing the arrow touches its button and the two read as one control; the button
        // takes all the spare width.
        pair->setSpacing(0);
        pair->addWidget(button, 1);
        pair->addWidget(button == w.librarian.BtnLoadAll ? w.librarian.BtnRecentFiles : w.transfers.BtnSetAllMore);
        grid->addLayout(pair, r, c);
        continue;
      }
      // "Set Program nr" has c = 3 and lands in column 4, which leaves row 1, column 3 to the
      // number box. In rows 0 and 2 that cell stays empty.
      grid->addWidget(button, r, c < 3 ? c : 4);
    }
  }
  grid->addWidget(w.transfers.udProgramNumber, 1, 3);
  // The bank file commands under the other file commands.
  grid->addWidget(w.librarian.BtnImportSysEx, 3, 0);
  grid->addWidget(w.librarian.BtnExportSysEx, 3, 1);
  // Undo and Redo beside them, leaving the status line under the list room for its reports.
  w.editor.BtnUndo = Button(QStringLiteral("Undo"), "BtnUndo", form);
  w.editor.BtnRedo = Button(QStringLiteral("Redo"), "BtnRedo", form);
  // There is nothing to undo or redo yet.
  w.editor.BtnUndo->setEnabled(false);
  w.editor.BtnRedo->setEnabled(false);
  grid->addWidget(w.editor.BtnUndo, 3, 2);
  // Column 4 again, under the other buttons of the last column.
  grid->addWidget(w.editor.BtnRedo, 3, 4);
  auto* column = new QVBoxLayout;
  column->addLayout(grid);
  // Takes the height left over when the Globals beside it are taller, so the rows stay together at
  // the top.
  column->addStretch(1);
  return column;
}

// Builds the Program Buffer: a row with the name and the commands, and under it the parameter
// groups in four columns. `width` is the group's minimum width, and the last column is calculated
// from it.
QWidget* BuildProgramBuffer(FormWidgets& w, QWidget* form, int width) {
  w.editor.programBufferGroup = BoldGroup(QStringLiteral("Program Buffer"), form);
  w.editor.programBufferGroup->setMinimumWidth(width);
  auto* layout = new QVBoxLayout(w.editor.programBufferGroup);
  layout->setContentsMargins(3, 2, 3, 3);
  layout->setSpacing(4);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  auto* name = new QLabel(QStringLiteral("Name"), w.editor.programBufferGroup);
  w.editor.ebProgramName = new QLineEdit(QStringLiteral("INIT"), w.editor.programBufferGroup);
  w.editor.ebProgramName->setObjectName(QStringLiteral("ebProgramName"));
  // Starts from the font the field already has, so only the weight changes.
  QFont bold = w.editor.ebProgramName->font();
  bold.setBold(true);
  w.editor.ebProgramName->setFont(bold);
  // The desktop's hot-light blue, lighter on a dark window.
  KeepTextColour(w.editor.ebProgramName, {QColor(0, 102, 204), QColor(112, 176, 255)});
  name->setBuddy(w.editor.ebProgramName);
  w.librarian.BtnInitializeBuffer = Button(QStringLiteral("Initialize"), "BitBtnInitialize", w.editor.programBufferGroup);
  w.librarian.BtnCopyBuffer = Button(QStringLiteral("Copy to selected PC Memory"), "BitBtnCopyBuff", w.editor.programBufferGroup);
  w.editor.BtnLive = Switch(QStringLiteral("Live"), "BtnLive",
                     QStringLiteral("Sends every change of the Program Buffer to the synthesizer as its current sound"),
                     w.editor.programBufferGroup);
  w.editor.BtnCompare = Switch(QStringLiteral("Compare"), "BtnCompare",
                        QStringLiteral("Shows the program as it was brought in, read-only (with Live on the "
                                       "synthesizer plays it); off brings your edit back"),
                        w.editor.programBufferGroup);
  w.editor.BtnPlayOnSelect = Switch(QStringLiteral("Play on select"), "BtnPlayOnSelect",
                             QStringLiteral("Sends each row you select to the synthesizer as its current sound; "
                                            "the arrow chooses test notes to follow"),
                             w.editor.programBufferGroup);
  w.explore.BtnMutate = new QToolButton(w.editor.programBufferGroup);
  w.explore.BtnMutate->setObjectName(QStringLiteral("BtnMutate"));
  w.explore.BtnMutate->setText(QStringLiteral("Mutate"));
  w.explore.udMutateAmount = new ValueBox(w.editor.programBufferGroup);
  w.explore.udMutateAmount->setObjectName(QStringLiteral("udMutateAmount"));
  w.explore.udMutateAmount->setAccessibleName(QStringLiteral("Mutate amount in percent"));
  w.explore.udMutateAmount->setRange(1, 100);
  w.explore.udMutateAmount->SetDefaultValue(20);
  w.explore.udMutateAmount->setValue(20);
  auto* percent = new QLabel(QStringLiteral("%"), w.editor.programBufferGroup);
  percent->setBuddy(w.explore.udMutateAmount);
  auto* category = new QLabel(QStringLiteral("Category"), w.editor.programBufferGroup);
  w.editor.cbCategory = new ChoiceBox(CategoryNames, w.editor.programBufferGroup);
  w.editor.cbCategory->setObjectName(QStringLiteral("cbCategory"));
  category->setBuddy(w.editor.cbCategory);
  top->addWidget(name);
  top->addWidget(w.editor.ebProgramName, 1);
  top->addWidget(w.librarian.BtnInitializeBuffer);
  top->addWidget(w.librarian.BtnCopyBuffer);
  for (QToolButton* button : {w.editor.BtnLive, w.editor.BtnCompare, w.editor.BtnPlayOnSelect}) top->addWidget(button);
  top->addSpacing(4);
  top->addWidget(w.explore.BtnMutate);
  top->addWidget(w.explore.udMutateAmount);
  top->addWidget(percent);
  top->addSpacing(4);
  top->addWidget(category);
  top->addWidget(w.editor.cbCategory);
  // Has to be the first item of this layout, since SetFocusOrder looks for the row at index 0.
  layout->addLayout(top);

  auto* area = new QWidget(w.editor.programBufferGroup);
  ParameterColumns columns = DefaultParameterColumns();
  const QMargins frame = w.editor.programBufferGroup->contentsMargins();
  // The 6 is the layout's left and right margin of 3 each. The frame's own margins come off as
  // well, because the layout lies inside them.
  const int inner = width - frame.left() - frame.right() - 6;
  // The fourth column gets what the first three and the three gaps leave. With an inner width of
  // 690, three columns of 160 and a spacing of 4, that is 690 - 480 - 12 = 198.
  columns.widths[3] = inner - columns.widths[0] - columns.widths[1] - columns.widths[2] - 3 * columns.spacing;
  w.editor.program = BuildProgramGroups(area, columns);
  layout->addWidget(area, 1);
  // The computer keyboard's keys under the second column's groups, where it ends short.
  w.play.keysRow = new QVBoxLayout;
  w.play.keysRow->setSpacing(2);
  QVBoxLayout* second = w.editor.program.columns[1];
  // Goes in before the column's last item, which stays at the end: with three items the row takes
  // index 2 and the old last one moves to 3.
  second->insertLayout(second->count() - 1, w.play.keysRow);
  w.editor.mainGroup = w.editor.program.groups[static_cast<std::size_t>(GroupId::Main)];
  return w.editor.programBufferGroup;
}

// Tab follows the layout: down the left column, the buttons row by row, the Globals column by
// column, then the Program Buffer. The widgets were made in another order where a layout packs
// them afterwards.
void SetFocusOrder(const FormWidgets& w, QLayout* buttons) {
  // The first entry keeps the place it has from creation, and the others are strung behind it.
  std::vector<QWidget*> order = {w.BtnSounds, w.BtnAbout};
  AppendInLayoutOrder(buttons, order);
  for (QWidget* control : w.editor.globals.controls) {
    if (auto* radios = qobject_cast<RadioGroup*>(control)) {
      // A radio group is listed by its buttons, not as one widget. The loop relies on Button
      // returning null past the last one.
      for (int i = 0; QWidget* button = radios->Button(i); ++i) order.push_back(button);
    } else {
      order.push_back(control);
    }
  }
  AppendInLayoutOrder(w.editor.programBufferGroup->layout()->itemAt(0)->layout(), order);
  order.insert(order.end(), w.editor.program.focusOrder.begin(), w.editor.program.focusOrder.end());
  // Each call moves the second widget to just behind the first, so the pairs must run from front
  // to back: for A, B, C first A-B, then B-C.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Builds the window's widgets into `form`.
void BuildContent(FormWidgets& w, QWidget* form) {
  auto* root = new QHBoxLayout(form);
  root->setContentsMargins(4, 4, 4, 4);
  root->setSpacing(6);
  // The left column must be the first item here, because ScreenFit looks it up at index 0.
  root->addLayout(BuildLeftColumn(w, form));

  // What remains of the form's width beside the list: 8 is the outer margin of 4 on both sides, 6
  // the spacing between the two halves.
  const int rightWidth = kFormSize.width() - 8 - 6 - kProgramListSize.width();
  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  auto* strip = new QHBoxLayout;
  strip->setSpacing(6);
  QLayout* buttons = BuildButtons(w, form);
  strip->addLayout(buttons);
  w.editor.globalsGroup = BoldGroup(QStringLiteral("Globals"), form);
  w.editor.globals = BuildGlobalsControls(w.editor.globalsGroup, 5);
  strip->addStretch(1);
  strip->addWidget(w.editor.globalsGroup);
  right->addLayout(strip);
  right->addWidget(BuildProgramBuffer(w, form, rightWidth), 1);
  root->addLayout(right, 1);
  // Comes after everything else because it reads the finished layouts of the buttons and of the
  // Program Buffer.
  SetFocusOrder(w, buttons);
}

// Keeps the window within the available area of its screen: at its whole size where that fits,
// else as large as fits, its content scrolling and the report area (`footer`) kept in view under
// it, with room for two lines of a report.
class ScreenFit : public QObject {
 public:
  ScreenFit(QWidget* form, QWidget* content, QWidget* footer, QLabel* line)
      : QObject(form), form_(form), content_(content), footer_(footer), line_(line) {
    // Must run while the footer is still inside the content: the column is found through the
    // footer's parent, which Fit may change. The column is remembered because the footer has to
    // find its way back.
    column_ = qobject_cast<QBoxLayout*>(footer->parentWidget()->layout()->itemAt(0)->layout());
    form->installEventFilter(this);
    Fit();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // Qt sends this event to a window whose screen has changed. The event is only watched, and
    // false lets the form handle it as usual.
    if (event->type() == QEvent::ScreenChangeInternal) Fit();
    return false;
  }

 private:
  // Suppose the content needs 1000 x 700, the screen offers 1024 x 600, the frame takes 8 x 36 and
  // a scroll bar 16. The room is then 1016 x 564, so the height is cut to 564 and the width grows
  // by the bar to 1016. The footer goes below the scroll area, and the window may shrink to 400 x
  // 300.
  void Fit() {
    const QScreen* screen = form_->screen();
    if (screen == nullptr) return;
    // The explicit minimum BuildForm set, which stays the same when the footer leaves the content.
    // It must be set before this object is made.
    const QSize whole = content_->minimumSize();
    // Until the window is shown and framed, its outer and inner sizes are no guide to the frame,
    // so the allowance stands in.
    const QSize frame = form_->isVisible() && form_->frameGeometry().size() != form_->size()
                            ? form_->frameGeometry().size() - form_->size()
                            : kFrameAllowance;
    const QSize room = screen->availableGeometry().size() - frame;
    QSize size = whole.boundedTo(room);
    // A scroll bar takes room from the other direction.
    const int bar = form_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (size.height() < whole.height()) size.setWidth(std::min(room.width(), size.width() + bar));
    // Tested after the width has grown for the vertical bar, so a window that still has its whole
    // width needs no horizontal bar.
    if (size.width() < whole.width()) size.setHeight(std::min(room.height(), size.height() + bar));
    KeepFooterInView(size.height() < whole.height());
    // When everything fits, the minimum and the maximum are both the whole size, so the window
    // cannot be resized. Otherwise it can shrink to the small form and grow up to the whole size
    // or the size found here, whichever is larger in each direction.
    form_->setMinimumSize(size == whole ? whole : kSmallestForm.boundedTo(size));
    form_->setMaximumSize(size.expandedTo(whole));
    form_->resize(size);
  }

  // Under the scrolling content where the window is shorter than it, else in the left column.
  void KeepFooterInView(bool below) {
    auto* frame = qobject_cast<QBoxLayout*>(form_->layout());
    // The footer is already where it should be, so repeated calls change nothing.
    if (below == (footer_->parentWidget() == form_)) return;
    if (below) {
      // Taken out of its old layout before it changes parents, so that the layout lets go of it
      // first.
      column_->removeWidget(footer_);
      footer_->setParent(form_);
      // Outside the content the footer loses the margins around the left column, so it brings its
      // own.
      footer_->layout()->setContentsMargins(4, 2, 4, 4);
      // The list's width plus the left and right margins of 4 leaves the status line as wide as in
      // the column.
      footer_->setMinimumWidth(kProgramListSize.width() + 8);
      // Two lines as the status line counts them, whole pixels each.
      line_->setMinimumHeight(2 * (line_->fontMetrics().lineSpacing() + 1));
      frame->setStretchFactor(frame->itemAt(0)->widget(), 1);  // the scrolling content takes what is left
      frame->addWidget(footer_, 0, Qt::AlignLeft);
    } else {
      frame->removeWidget(footer_);
      footer_->setParent(content_);
      footer_->layout()->setContentsMargins(0, 0, 0, 0);
      // These resets undo what the other branch set; a leftover minimum would go on shaping the
      // left column.
      footer_->setMinimumWidth(0);
      line_->setMinimumHeight(0);
      column_->addWidget(footer_, 1);
    }
    // setParent hides a widget, so it has to be shown again after either move.
    footer_->show();
  }

  // A title bar and borders as window managers commonly draw them, until the window shows its own.
  static constexpr QSize kFrameAllowance{8, 36};
  static constexpr QSize kSmallestForm{400, 300};
  // Plain pointers, not owned: this object is a child of the form and only arranges its widgets.
  QWidget* form_;
  QWidget* content_;
  QWidget* footer_;
  QLabel* line_;
  QBoxLayout* column_ = nullptr;  // the left column, where the footer sits when all fits
};

}  // namespace

// Call it once on a form without a layout. The returned struct holds pointers only; the widgets
// belong to the form through their parents, so the pointers are good as long as the form lives.
FormWidgets BuildForm(QWidget* form) {
  InstallAccessibleInterfaces();  // before any widget is described
  FormWidgets w;
  auto* frame = new QVBoxLayout(form);
  frame->setContentsMargins(0, 0, 0, 0);
  w.scroller = new QScrollArea(form);
  w.scroller->setObjectName(QStringLiteral("formScroller"));
  w.scroller->setFrameShape(QFrame::NoFrame);
  // The content grows with the view but never below its own minimum size; where the view is
  // smaller, scroll bars appear.
  w.scroller->setWidgetResizable(true);
  // Nothing to do for Tab on the frame itself: it follows the focus (MainWindow) instead.
  w.scroller->setFocusPolicy(Qt::NoFocus);
  frame->addWidget(w.scroller);
  w.content = new QWidget;
  w.content->setObjectName(QStringLiteral("formContent"));
  BuildContent(w, w.content);
  // The usual size, or what a wider font needs.
  w.content->setMinimumSize(w.content->minimumSizeHint().expandedTo(kFormSize));
  // The scroll area takes ownership of the content here.
  w.scroller->setWidget(w.content);
  // The window shows through: it draws the background as it did before it scrolled.
  w.scroller->viewport()->setAutoFillBackground(false);
  // Must follow setWidget, which switches the background filling of its widget on.
  w.content->setAutoFillBackground(false);
  // Made last because it reads the content's layout and minimum size at once. The form owns it as
  // its parent, so no pointer is kept.
  new ScreenFit(form, w.content, w.footer, w.lblTransferState);
  return w;
}

}  // namespace ws::ui
