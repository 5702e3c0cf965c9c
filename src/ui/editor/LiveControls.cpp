/*
 * Decides which program the synthesizer is offered and which one the controls show. `comparing_`
 * picks between the library's origin program and the Program Buffer for both, so SetCompare
 * switches it together with the guard, the marks and the button. Buffer changes arrive by signal
 * and pass through OfferLive to the LiveSender while Live is checked; Audition and Play hand the
 * sender a program the buffer need not hold. The constructor expects the editor's widgets to exist
 * already, because it restores their state from the preferences and puts the guard on them.
 */
#include "ui/editor/LiveControls.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "model/ParameterMap.h"
#include "transfers/LiveSender.h"
#include "transfers/Session.h"
#include "ui/editor/BufferMarks.h"
#include "ui/common/CommandGate.h"
#include "ui/editor/EditorWidgets.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/common/Preferences.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/widgets/Theme.h"

namespace ws::ui {
namespace {

const QString kLiveKey = QStringLiteral("editor/live");
const QString kPlayOnSelectKey = QStringLiteral("editor/playOnSelect");
const QString kPlayOnSelectNotesKey = QStringLiteral("editor/playOnSelectNotes");  // 0 none, 1..4 T1..T4

}  // namespace

// Swallows the input of the widgets it watches while on: they keep their look and their tips,
// and Tab still moves the focus through them.
class ReadOnlyGuard : public QObject {
 public:
  using QObject::QObject;
  // Set by SetCompare; while false, events pass through untouched.
  bool on = false;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!on) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // True ends the event here; false for Tab and Backtab lets the widget handle them, so the
        // focus can still move.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

LiveControls::LiveControls(const EditorWidgets& widgets, const std::vector<QWidget*>& commandsInBuffer,
                           ProgramListView& list, Session& session, BufferMarks& marks, ProgramEditor& editor,
                           const CommandGate& gate, QObject* parent)
    : QObject(parent), w_(widgets), session_(session), marks_(marks), editor_(editor), gate_(gate) {
  // The editor ends Compare through the same method as the button, so the guard, the marks and the
  // button go back together.
  editor_.SetCompareExit([this] { SetCompare(false); });
  connect(&gate_, &CommandGate::changed, this, &LiveControls::Update);
  live_ = new LiveSender(session_, this);
  QSettings& preferences = Preferences();
  // Restored before toggled is connected, so starting up neither writes the preference back nor
  // offers the buffer. That is also why the marks are told by hand on the next line.
  w_.BtnLive->setChecked(preferences.value(kLiveKey, false).toBool());
  marks_.SetLive(w_.BtnLive->isChecked());
  w_.BtnPlayOnSelect->setChecked(preferences.value(kPlayOnSelectKey, false).toBool());
  connect(w_.BtnLive, &QToolButton::toggled, this, [this](bool on) {
    Preferences().setValue(kLiveKey, on);
    marks_.SetLive(on);
    OfferLive();
  });
  connect(w_.BtnCompare, &QToolButton::toggled, this, &LiveControls::SetCompare);
  connect(w_.BtnPlayOnSelect, &QToolButton::toggled, this,
          [](bool on) { Preferences().setValue(kPlayOnSelectKey, on); });

  // The arrow beside "Play on select" chooses the notes that follow each program.
  auto* notes = new QMenu(w_.BtnPlayOnSelect);
  notes->setObjectName(QStringLiteral("PlayOnSelectNotes"));
  auto* choices = new QActionGroup(notes);
  const int chosen = preferences.value(kPlayOnSelectNotesKey, 0).toInt();
  // The loop number is the value stored in the preferences. A stored value outside 0..4 checks no
  // entry, and Play then sends no notes.
  for (int pattern = 0; pattern <= 4; ++pattern) {
    QAction* action = notes->addAction(pattern == 0 ? QStringLiteral("No test notes")
                                                    : QStringLiteral("Then test notes T%1").arg(pattern));
    action->setCheckable(true);
    action->setChecked(pattern == chosen);
    action->setActionGroup(choices);
    // `triggered` comes from the user's choice and not from setChecked above, so building the menu
    // writes nothing.
    connect(action, &QAction::triggered, this, [pattern] { Preferences().setValue(kPlayOnSelectNotesKey, pattern); });
  }
  w_.BtnPlayOnSelect->setMenu(notes);
  w_.BtnPlayOnSelect->setPopupMode(QToolButton::MenuButtonPopup);

  // Every change of the buffer, an edit or a whole program brought in, is heard with Live on; a
  // program brought in also ends Compare.
  connect(&session_.Library(), &Library::bufferChanged, this, [this](BufferChange change) {
    // Compare must end before the offer: with `comparing_` still set, OfferLive would send the
    // origin instead of the buffer.
    if (change == BufferChange::Replaced) SetCompare(false);
    OfferLive();
  });
  connect(&list, &ProgramListView::rowPicked, this, &LiveControls::PlayOnSelect);

  // The marks blend the theme's highlight into the theme's background: another theme marks anew.
  AfterThemeChange(w_.programBufferGroup, this, [this] {
    if (!comparing_) return;
    // Cleared first because MarkDifferences saves the palette it finds; a second marking on top
    // would save a marked palette as the one to restore.
    ClearDifferences();
    MarkDifferences();
  });

  guard_ = new ReadOnlyGuard(this);
  std::vector<QWidget*> commands = commandsInBuffer;
  commands.insert(commands.end(), {w_.BtnLive, w_.BtnCompare, w_.BtnPlayOnSelect});
  // The filter goes on the widgets that exist at this moment, so the group has to be filled before
  // this constructor runs; one added later would stay editable during Compare.
  for (QWidget* widget : w_.programBufferGroup->findChildren<QWidget*>()) {
    if (std::find(commands.begin(), commands.end(), widget) == commands.end()) widget->installEventFilter(guard_);
  }
}

void LiveControls::Update() {
  w_.BtnLive->setEnabled(gate_.Ports().setButtons);
  if (!gate_.MayChangeLibrary()) SetCompare(false);
}

// Reached from the button, the gate, the editor and a replaced buffer, so it has to bear repeated
// calls. The button is brought into line first, then a call that changes nothing returns before it
// touches controls or sound.
void LiveControls::SetCompare(bool on) {
  // A refused request carries on as "off" rather than returning, so the button the user just
  // pressed comes up again.
  if (on && !gate_.MayChangeLibrary()) on = false;
  // A number half typed into a box is committed to the edit before the controls change hands.
  if (QWidget* focus = w_.programBufferGroup->window()->focusWidget();
      on && !comparing_ && focus != nullptr && w_.programBufferGroup->isAncestorOf(focus)) {
    focus->clearFocus();
  }
  if (on != w_.BtnCompare->isChecked()) {
    // The button's toggled signal is connected to this method; without the blocker, setChecked
    // would call it again from inside itself.
    const QSignalBlocker quiet(w_.BtnCompare);
    w_.BtnCompare->setChecked(on);
  }
  if (on == comparing_) return;
  // Set before OfferLive at the end, which reads it to choose the program to send.
  comparing_ = on;
  guard_->on = on;
  marks_.SetComparing(on);
  const Library& library = session_.Library();
  editor_.ShowProgram(on ? library.Origin().program : library.ProgramBuffer());
  if (on) {
    MarkDifferences();
  } else {
    ClearDifferences();
  }
  OfferLive();
}

void LiveControls::MarkDifferences() {
  const Library& library = session_.Library();
  // Both sides are decoded from the library, not read from the controls, which show the origin by
  // now.
  const ProgramControls origin = DecodeProgram(library.Origin().program);
  const ProgramControls edit = DecodeProgram(library.ProgramBuffer());
  std::vector<QWidget*> differing;
  if (origin.name != edit.name) differing.push_back(w_.ebProgramName);
  if (origin.category != edit.category) differing.push_back(w_.cbCategory);
  for (std::size_t i = 0; i < kProgramFieldCount; ++i) {
    if (origin.values[i] != edit.values[i] && w_.program.controls[i] != nullptr) {
      differing.push_back(w_.program.controls[i]);
    }
  }
  // The highlight fills the control's background, which every kind of control shows.
  for (QWidget* control : differing) {
    // The look is saved before anything is changed, since ClearDifferences restores exactly this.
    marked_.push_back({control, control->palette(), control->autoFillBackground()});
    control->setProperty(kComparedDiffersProperty, true);
    QPalette marked = control->palette();
    const QColor mark = marked.color(QPalette::Highlight);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      QColor blended = marked.color(role);
      // Halfway between the role's colour and the highlight, channel by channel: 1.0 and 0.2 give
      // 0.6.
      blended.setRgbF((blended.redF() + mark.redF()) / 2, (blended.greenF() + mark.greenF()) / 2,
                      (blended.blueF() + mark.blueF()) / 2);
      marked.setColor(role, blended);
    }
    control->setPalette(marked);
    control->setAutoFillBackground(true);
  }
}

void LiveControls::ClearDifferences() {
  for (const Marked& m : marked_) {
    // The QPointer turns null when its control is destroyed, and there is nothing left to restore.
    if (m.control == nullptr) continue;
    // Setting an invalid QVariant removes a dynamic property altogether.
    m.control->setProperty(kComparedDiffersProperty, QVariant());
    m.control->setPalette(m.palette);
    m.control->setAutoFillBackground(m.autoFill);
  }
  marked_.clear();
}

void LiveControls::OfferLive() {
  if (!w_.BtnLive->isChecked()) return;
  const Library& library = session_.Library();
  live_->Offer(comparing_ ? library.Origin().program : library.ProgramBuffer());
}

bool LiveControls::Audition(const AStation& program) {
  if (!w_.BtnLive->isChecked()) return false;
  // Neither the buffer nor `comparing_` changes, so the next OfferLive replaces this program with
  // what the controls show.
  live_->Offer(program);
  return true;
}

void LiveControls::PlayOnSelect(int slot) {
  if (PlaysOnSelect()) Play(session_.Library().Slot(slot), PlayOnSelectNotes());
}

bool LiveControls::PlaysOnSelect() const { return w_.BtnPlayOnSelect->isChecked(); }

// Read from the preferences at each call, so a new choice in the menu counts from the next row
// picked.
int LiveControls::PlayOnSelectNotes() const { return Preferences().value(kPlayOnSelectNotesKey, 0).toInt(); }

bool LiveControls::Play(const AStation& program, int pattern) {
  if (!gate_.MaySend() || !gate_.Ports().setButtons) return false;
  Transfers& transfers = session_.Transfers();
  transfers.StopTestNotes();  // the last program's notes end with it
  // Straight to the sender, past the Live button: a row is heard with Live off too.
  live_->Offer(program);
  if (pattern >= 1 && pattern <= 4) {
    transfers.PlayTestNotes(pattern, editor_.MidiOutChannel());
  }
  return true;
}

}  // namespace ws::ui
