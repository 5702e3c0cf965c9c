/*
 * Blends four programs according to a point on a pad. The constructor copies the editor's program
 * as corner A, and every choice of a corner or move of the point ends in Moved, which sends a
 * fresh Result to the live controls and leaves the editor alone. On accept the same computation
 * goes into the editor and, with its parents' weights, into the store. On reject the library's
 * program buffer is sent to the live controls again. No blend is stored between calls: the
 * corners, the point and the locks are read anew each time.
 */
#include "ui/librarian/ShownName.h"
#include "ui/explore/MorphDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "explore/Explore.h"
#include "library/Library.h"
#include "sounds/SoundStore.h"
#include "ui/editor/EditorProgram.h"
#include "ui/explore/GroupLocks.h"
#include "ui/editor/LiveControls.h"
#include "ui/widgets/MorphPad.h"
#include "ui/librarian/ProgramChooser.h"

namespace ws::ui {

MorphDialog::MorphDialog(EditorProgram& editor, LiveControls& live, const GroupLocks& locks, const Library& library,
                         const ProgramListModel& rows, SoundStore* store, QWidget* parent)
    : QDialog(parent), editor_(editor), live_(live), locks_(locks), library_(library), store_(store), a_(editor.Current()) {
  setObjectName(QStringLiteral("MorphDialog"));
  setWindowTitle(QStringLiteral("Morph"));
  auto* grid = new QGridLayout(this);
  const QString aName = NameToShow(a_).text;
  auto* a = new QLabel(QStringLiteral("A  %1 (the editor as it was)").arg(NameOrSuggestion(a_)), this);
  grid->addWidget(a, 0, 0);
  static constexpr std::array<const char*, 3> letters = {"B", "C", "D"};
  // Pad corners count from 0 with A first, but A has no chooser, so letters and corners_ are one
  // behind: c = 2 is letter "C" and corners_[1].
  for (int c = 1; c <= 3; ++c) {
    auto* chooser = new ProgramChooser(library, rows, QStringLiteral("Choose %1: a row, or drop one here").arg(QString::fromLatin1(letters[static_cast<std::size_t>(c - 1)])), this);
    chooser->setObjectName(QStringLiteral("MorphCorner%1").arg(QString::fromLatin1(letters[static_cast<std::size_t>(c - 1)])));
    corners_[static_cast<std::size_t>(c - 1)] = chooser;
    // The pad is built further down; pad_ is read through this when a choice is made, so it must
    // exist by then, not at the time of connecting.
    connect(chooser, &ProgramChooser::chosen, this, [this, c, chooser] {
      pad_->SetCornerName(c, chooser->ChosenName());
      Moved();
    });
  }
  grid->addWidget(corners_[0], 0, 1);
  pad_ = new MorphPad(this);
  pad_->setObjectName(QStringLiteral("MorphPad"));
  pad_->setAccessibleName(QStringLiteral("Morph point"));
  pad_->setToolTip(QStringLiteral("Drag the point between the corners, or move it with the arrow keys; drop a row or a sound on a corner"));
  pad_->SetCornerName(0, aName);
  for (int c = 1; c <= 3; ++c) pad_->SetCornerName(c, QStringLiteral("(as A)"));
  grid->addWidget(pad_, 1, 0, 1, 2);
  grid->addWidget(corners_[1], 2, 0);
  grid->addWidget(corners_[2], 2, 1);
  grid->setRowStretch(1, 1);
  connect(pad_, &MorphPad::moved, this, &MorphDialog::Moved);
  connect(pad_, &MorphPad::droppedOnCorner, this,
          [this](int corner, const QMimeData* mime) { Corner(corner).TakeDrop(mime); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Puts the morph into the editor (Ctrl+Z undoes)"));
  buttons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Leaves the editor as it was"));
  unheard_ = new QLabel(QStringLiteral("Live is off in the editor: the pad is not heard"), this);
  unheard_->hide();
  grid->addWidget(unheard_, 3, 0, 1, 2);
  grid->addWidget(buttons, 4, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, 500);
}

// Takes 1 to 3 only, since corner 0 (A) has no chooser to ask.
const AStation& MorphDialog::CornerProgram(int corner) const {
  const auto& chosen = corners_[static_cast<std::size_t>(corner - 1)]->Chosen();
  return chosen ? *chosen : a_;
}

// The locks are asked at each call, so one set while the dialog is open counts from the next move
// on.
AStation MorphDialog::Result() const {
  return explore::Morph(a_, CornerProgram(1), CornerProgram(2), CornerProgram(3), pad_->X(), pad_->Y(), locks_.Locks());
}

// Weights are bilinear and add up to 1. At x = 0.25, y = 0.5 they are A 0.375, B 0.125, C 0.375, D
// 0.125. With only D chosen, B and C stand for A and are added to it: A 0.875, D 0.125.
std::vector<MadeFrom> MorphDialog::Shares() const {
  const double x = pad_->X(), y = pad_->Y();
  const std::array<double, 4> weights = {(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y};
  std::vector<MadeFrom> shares;
  for (int corner = 0; corner < 4; ++corner) {
    const AStation& program = corner == 0 ? a_ : CornerProgram(corner);
    const double weight = weights[static_cast<std::size_t>(corner)];
    // Programs count as the same when their parameters match, whatever their names; the first one
    // met, A before the others, stays as the parent.
    const auto same = std::find_if(shares.begin(), shares.end(),
                                   [&program](const MadeFrom& share) { return share.program.params == program.params; });
    if (same != shares.end()) *same->amount += weight;
    else shares.push_back({program, weight});
  }
  // A corner with no share in the point gave nothing to the sound.
  std::erase_if(shares, [](const MadeFrom& share) { return *share.amount <= 0.0; });
  return shares;
}

void MorphDialog::Moved() { unheard_->setVisible(!live_.Audition(Result())); }

// While the editor is busy the dialog stays open and nothing changes, so OK can be pressed again.
void MorphDialog::accept() {
  if (editor_.Busy()) return;
  editor_.Current();
  const AStation made = Result();
  editor_.Show(made);
  // Follows Show because Keep is given only the step's text. The point (0.25, 0.5) reads "Morph at
  // 0.25, 0.50".
  editor_.Keep(QStringLiteral("Morph at %1, %2").arg(pad_->X(), 0, 'f', 2).arg(pad_->Y(), 0, 'f', 2));
  if (store_ != nullptr) {
    // The seed stays empty: a morph draws nothing at random, its corners and weights describe it.
    const MadeSound sound{.program = made, .operation = QStringLiteral("Morph"), .parents = Shares(), .seed = {}};
    store_->RecordMade(std::span(&sound, 1), QStringLiteral("Morph"));
  }
  QDialog::accept();
}

// Escape and the window's close button end here too, as QDialog sends both to reject.
void MorphDialog::reject() {
  live_.Audition(library_.ProgramBuffer());
  QDialog::reject();
}

}  // namespace ws::ui
