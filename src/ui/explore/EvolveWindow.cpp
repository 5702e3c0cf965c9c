/*
 * Shows one generation of an explore::Evolution as eight tiles and turns clicks and keys into
 * calls on it. The constructor seeds the evolution from the editor's program; from then on the
 * parents come from the evolution itself, and the editor is touched only by Take. Next and Back
 * change the generation and then call ShowGeneration, which rewrites every tile from the
 * evolution's state. The buttons and the keys end in the same methods, so both ways leave the
 * tiles and the evolution in step. Amount and locks are read anew for each generation and do not
 * alter children already bred.
 */
#include "ui/librarian/ShownName.h"
#include "ui/explore/EvolveWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "ui/librarian/ProgramChooser.h"
#include "explore/Similarity.h"
#include "sounds/SoundStore.h"
#include "ui/editor/EditorProgram.h"
#include "ui/explore/GroupLocks.h"
#include "ui/editor/LiveControls.h"
#include "ui/common/Preferences.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {
namespace {

// Both choices are stored as soon as they change, so the next Evolve window starts with them.
const QString kEvolveAmountKey = QStringLiteral("explore/evolveAmount");  // percent
const QString kEvolveNotesKey = QStringLiteral("explore/evolveNotes");    // 0 none, 1..4 T1..T4

// Drawn once for each generation, at construction and in Next. Play stores the seed of each bred
// sound beside its parents and amount.
std::uint64_t NewSeed() { return QRandomGenerator::global()->generate64(); }

// The child a digit key names, 0..7. Shift+1 arrives as "!" on a US keyboard: the digits'
// shifted signs there name the child too, kept rather than played.
struct ChildKey {
  std::size_t child;
  // True when the key arrived as a shifted sign; keyPressEvent then keeps the child even if the
  // Shift modifier is not reported.
  bool sign;
};

// Gives no value for keys that name no child, 9 and 0 among them. Qt's digit codes are
// consecutive, so Key_5 less Key_1 gives child 4, and "%", at index 4 of the table below, gives
// child 4 too.
std::optional<ChildKey> ChildOfKey(int key) {
  if (key >= Qt::Key_1 && key <= Qt::Key_8) return ChildKey{static_cast<std::size_t>(key - Qt::Key_1), false};
  // The position in this table is the child's index, so the order has to follow the digits 1 to 8.
  static constexpr std::array<int, 8> shifted = {Qt::Key_Exclam,      Qt::Key_At,        Qt::Key_NumberSign,
                                                 Qt::Key_Dollar,      Qt::Key_Percent,   Qt::Key_AsciiCircum,
                                                 Qt::Key_Ampersand,   Qt::Key_Asterisk};
  const auto found = std::find(shifted.begin(), shifted.end(), key);
  if (found != shifted.end()) return ChildKey{static_cast<std::size_t>(found - shifted.begin()), true};
  return std::nullopt;
}

}  // namespace

// `store` may be null: children are then played without being recorded. Qt::Window gives the
// widget a window of its own even though it has a parent.
EvolveWindow::EvolveWindow(EditorProgram& editor, LiveControls& live, const GroupLocks& locks, SoundStore* store,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), editor_(editor), live_(live), locks_(locks), store_(store) {
  setObjectName(QStringLiteral("EvolveWindow"));
  setWindowTitle(QStringLiteral("Evolve"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  parents_ = new QLabel(this);
  parents_->setObjectName(QStringLiteral("EvolveParents"));
  parents_->setWordWrap(true);
  top->addWidget(parents_, 1);
  auto* amountLabel = new QLabel(QStringLiteral("Amount"), this);
  amount_ = new ValueBox(this);
  amount_->setObjectName(QStringLiteral("udEvolveAmount"));
  amount_->setAccessibleName(QStringLiteral("Evolve amount in percent"));
  amount_->setRange(1, 100);
  amount_->SetDefaultValue(20);
  // Set before valueChanged is connected, so loading the stored amount does not write it straight
  // back. The same order holds for the notes box below.
  amount_->setValue(Preferences().value(kEvolveAmountKey, 20).toInt());
  amountLabel->setBuddy(amount_);
  connect(amount_, &ValueBox::valueChanged, this, [](int value) { Preferences().setValue(kEvolveAmountKey, value); });
  notes_ = new QComboBox(this);
  notes_->setObjectName(QStringLiteral("cbEvolveNotes"));
  notes_->setAccessibleName(QStringLiteral("Test notes after each child"));
  notes_->addItem(QStringLiteral("No test notes"));
  // An item's index is the pattern number, 0 for none and 1 to 4 for T1 to T4. Play hands
  // currentIndex() on unchanged and the preference stores it, so the items cannot be reordered
  // freely.
  for (int pattern = 1; pattern <= 4; ++pattern) notes_->addItem(QStringLiteral("Then test notes T%1").arg(pattern));
  notes_->setCurrentIndex(Preferences().value(kEvolveNotesKey, 1).toInt());
  connect(notes_, &QComboBox::currentIndexChanged, this, [](int index) { Preferences().setValue(kEvolveNotesKey, index); });
  top->addWidget(amountLabel);
  top->addWidget(amount_);
  top->addWidget(new QLabel(QStringLiteral("%"), this));
  top->addSpacing(8);
  top->addWidget(notes_);
  layout->addLayout(top);

  auto* grid = new QGridLayout;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    Tile& tile = tiles_[i];
    const int n = static_cast<int>(i) + 1;
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(6, 4, 6, 6);
    tile.caption = new QLabel(frame);
    tile.caption->setToolTip(QStringLiteral("How far the child lies from the first parent"));
    tile.play = new QPushButton(QStringLiteral("Play"), frame);
    tile.play->setObjectName(QStringLiteral("EvolvePlay%1").arg(n));
    tile.play->setToolTip(QStringLiteral("Sends child %1 to the synthesizer as its current sound (%1)").arg(n));
    tile.keep = new QPushButton(QStringLiteral("Keep"), frame);
    tile.keep->setObjectName(QStringLiteral("EvolveKeep%1").arg(n));
    tile.keep->setCheckable(true);
    tile.keep->setToolTip(QStringLiteral("A parent of the next generation (Shift+%1)").arg(n));
    tile.take = new QPushButton(QStringLiteral("Into editor"), frame);
    tile.take->setObjectName(QStringLiteral("EvolveTake%1").arg(n));
    tile.take->setToolTip(QStringLiteral("Puts child %1 into the editor (Ctrl+Z undoes)").arg(n));
    for (QPushButton* button : {tile.play, tile.keep, tile.take}) {
      button->setAutoDefault(false);
      box->addWidget(button);
    }
    // The loop above has already added the three buttons, so the caption is inserted at place 0 to
    // stand over them.
    box->insertWidget(0, tile.caption);
    // Four tiles to a row: index 5, child 6, lands in row 1, column 1.
    grid->addWidget(frame, static_cast<int>(i / 4), static_cast<int>(i % 4));
    connect(tile.play, &QPushButton::clicked, this, [this, i] { Play(i); });
    // Listens to toggled, which setChecked also emits; SetKept blocks the button's signals for
    // that reason.
    connect(tile.keep, &QPushButton::toggled, this, [this, i](bool on) { SetKept(i, on); });
    connect(tile.take, &QPushButton::clicked, this, [this, i] { Take(i); });
  }
  layout->addLayout(grid);

  auto* bottom = new QHBoxLayout;
  back_ = new QPushButton(QStringLiteral("Back"), this);
  back_->setObjectName(QStringLiteral("EvolveBack"));
  back_->setToolTip(QStringLiteral("The generation before, as it was (B)"));
  next_ = new QPushButton(QStringLiteral("Next generation"), this);
  next_->setObjectName(QStringLiteral("EvolveNext"));
  next_->setToolTip(QStringLiteral("Eight new children of the ones kept, or of the same parents when none is (N)"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setToolTip(QStringLiteral("Closes the window; the editor keeps what was taken into it"));
  for (QPushButton* button : {back_, next_, close}) button->setAutoDefault(false);
  unplayed_ = new QLabel(QStringLiteral("Not played: no MIDI output is open, or a transfer runs"), this);
  unplayed_->hide();
  bottom->addWidget(back_);
  bottom->addWidget(unplayed_);
  bottom->addStretch(1);
  bottom->addWidget(next_);
  bottom->addWidget(close);
  layout->addLayout(bottom);
  connect(back_, &QPushButton::clicked, this, &EvolveWindow::Back);
  connect(next_, &QPushButton::clicked, this, &EvolveWindow::Next);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  // Comes after the widgets because Amount() reads the amount box, and before ShowGeneration,
  // which reads the evolution.
  evolution_ = std::make_unique<explore::Evolution>(editor_.Current(), Amount(), locks_.Locks(), NewSeed());
  ShowGeneration();
  // Not the amount box: there the digit keys would type instead of playing.
  tiles_[0].play->setFocus();
}

EvolveWindow::~EvolveWindow() = default;

// The box holds percent, the evolution takes a fraction: 20 becomes 0.2.
double EvolveWindow::Amount() const { return amount_->value() / 100.0; }

// Sends the child first and records it only if it was sent, so a refused play leaves the database
// and the button's text as they were and just shows the notice. The notice goes away with the next
// play that succeeds.
void EvolveWindow::Play(std::size_t child) {
  const AStation& program = evolution_->Current().children[child];
  const bool played = live_.Play(program, notes_->currentIndex());
  unplayed_->setVisible(!played);
  if (!played) return;
  if (store_ != nullptr) {
    std::vector<MadeSound> made;
    // Kept in a local because the loop tells the played child from its ancestors by address,
    // comparing with lineage.back(). The last entry is the child itself and is recorded on every
    // play; the ones before it only when the store has no id for them.
    const std::vector<explore::Bred> lineage = evolution_->Lineage(child);
    for (const explore::Bred& bred : lineage) {
      // An ancestor the database holds already was not heard now: it is not seen again.
      if (&bred != &lineage.back() && store_->IdOf(bred.child)) continue;
      MadeSound& sound = made.emplace_back();
      sound.program = bred.child;
      sound.operation = QStringLiteral("Evolve");
      // Each parent is stored with the same amount, the one this child was bred with.
      for (const AStation& parent : bred.parents) sound.parents.push_back({parent, bred.amount});
      sound.seed = bred.seed;
    }
    store_->RecordMade(made, QString::fromLatin1(kEvolveSource));
  }
  tiles_[child].play->setText(QStringLiteral("Play again"));
}

// Reached from the keep button, from the keys and from ShowGeneration. The evolution holds the
// state, and the button is made to follow it.
void EvolveWindow::SetKept(std::size_t child, bool kept) {
  evolution_->SetKept(child, kept);
  // Without this, setChecked would emit toggled and call SetKept again from within itself.
  const QSignalBlocker quiet(tiles_[child].keep);
  tiles_[child].keep->setChecked(kept);
  tiles_[child].keep->setText(kept ? QStringLiteral("Kept") : QStringLiteral("Keep"));
}

// Does nothing while the editor is busy. Show puts the child into the editor and Keep then names
// the step; the index counts from 0 and the text from 1, so index 2 in generation 4 reads "child 3
// of generation 4".
void EvolveWindow::Take(std::size_t child) {
  if (editor_.Busy()) return;
  editor_.Current();
  editor_.Show(evolution_->Current().children[child]);
  editor_.Keep(QStringLiteral("Evolve: child %1 of generation %2").arg(child + 1).arg(evolution_->Number()));
}

void EvolveWindow::Next() {
  evolution_->Next(Amount(), locks_.Locks(), NewSeed());
  ShowGeneration();
}

// The B key arrives here even when the Back button is disabled, so the evolution's answer decides:
// false means no earlier generation, and the tiles stay untouched.
void EvolveWindow::Back() {
  if (evolution_->Back()) ShowGeneration();
}

// Reads everything from the current generation, so it serves a new generation and an earlier one
// alike.
void EvolveWindow::ShowGeneration() {
  const explore::Generation& now = evolution_->Current();
  const std::size_t parents = now.parents.size();
  parents_->setText(evolution_->Number() == 1
                        ? QStringLiteral("Generation 1: eight variations of %1")
                              .arg(NameOrSuggestion(now.parents.front()))
                        : QStringLiteral("Generation %1: bred from %2")
                              .arg(evolution_->Number())
                              .arg(parents == 1 ? QStringLiteral("one parent") : QStringLiteral("%1 parents").arg(parents)));
  // Distances are measured from the first parent alone, even when the generation was bred from
  // several.
  const explore::SoundPrint first = explore::PrintOf(now.parents.front());
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const double away = explore::Distance(first, explore::PrintOf(now.children[i]));
    // The distance is shown as a rounded percentage: 0.137 reads "14 % away".
    tiles_[i].caption->setText(QStringLiteral("<b>Child %1</b> &nbsp;%2 % away").arg(i + 1).arg(qRound(away * 100)));
    tiles_[i].play->setText(QStringLiteral("Play"));
    // Writes back the mark the generation already holds; the purpose is to bring the button's
    // state and text into line with it.
    SetKept(i, now.kept.test(i));
  }
  back_->setEnabled(evolution_->Number() > 1);
}

// Receives the keys the focused child widget did not use. The keypad flag is removed first, so
// digits on the numeric keypad count like those in the top row.
void EvolveWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (const std::optional<ChildKey> key = ChildOfKey(event->key());
      key && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    // Shift+3 may arrive as Key_3 with Shift or as "#"; either way child index 2 has its mark
    // flipped rather than being played.
    if (key->sign || modifiers == Qt::ShiftModifier) {
      SetKept(key->child, !evolution_->Current().kept.test(key->child));
    } else {
      Play(key->child);
    }
    return;
  }
  // Only the bare letters count; combinations such as Ctrl+B go on to the base class.
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_N) return Next();
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_B) return Back();
  QWidget::keyPressEvent(event);
}

}  // namespace ws::ui
