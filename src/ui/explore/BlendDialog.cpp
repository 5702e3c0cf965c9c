/*
 * Blends the editor's program as the dialog found it, A, with a chosen program B by a slider from
 * 0 to 100. Choosing B enables the slider and OK; from then on each move computes the blend afresh
 * from both parents and auditions it. OK hands the result to the editor and, given a store,
 * records it with its parents, while leaving by Cancel auditions the Program Buffer again.
 */
#include "ui/librarian/ShownName.h"
#include "ui/explore/BlendDialog.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "explore/Explore.h"
#include "library/Library.h"
#include "sounds/SoundStore.h"
#include "ui/editor/EditorProgram.h"
#include "ui/explore/GroupLocks.h"
#include "ui/editor/LiveControls.h"
#include "ui/librarian/ProgramChooser.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/widgets/SoundDrag.h"

namespace ws::ui {

BlendDialog::BlendDialog(EditorProgram& editor, LiveControls& live, const GroupLocks& locks, const Library& library,
                         const ProgramListModel& rows, SoundStore* store, QWidget* parent)
    : QDialog(parent), editor_(editor), live_(live), locks_(locks), library_(library), store_(store), a_(editor.Current()) {
  setObjectName(QStringLiteral("BlendDialog"));
  setWindowTitle(QStringLiteral("Blend"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("A"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("%1 (the editor as it was)").arg(NameOrSuggestion(a_)), this),
                  0, 1, 1, 3);
  auto* bLabel = new QLabel(QStringLiteral("B"), this);
  b_ = new ProgramChooser(library, rows, QStringLiteral("Choose B: a row, or drop a row or a sound here"), this);
  bLabel->setBuddy(b_);
  grid->addWidget(bLabel, 1, 0);
  grid->addWidget(b_, 1, 1, 1, 3);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("BlendSlider"));
  slider_->setAccessibleName(QStringLiteral("From A to B"));
  slider_->setRange(0, 100);
  slider_->setValue(50);
  slider_->setPageStep(10);
  // The slider and OK wait for B, since without it Result returns A unchanged.
  slider_->setEnabled(false);
  at_ = new QLabel(this);
  // Room for the longest text the label shows, so the slider does not change its width as digits
  // come and go.
  at_->setMinimumWidth(at_->fontMetrics().horizontalAdvance(QStringLiteral("100 % B")));
  grid->addWidget(new QLabel(QStringLiteral("A"), this), 2, 0);
  grid->addWidget(slider_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("B"), this), 2, 2);
  grid->addWidget(at_, 2, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(1, 260);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
  buttons_->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Puts the blend into the editor (Ctrl+Z undoes)"));
  buttons_->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Leaves the editor as it was"));
  unheard_ = new QLabel(QStringLiteral("Live is off in the editor: the slider is not heard"), this);
  unheard_->setObjectName(QStringLiteral("BlendUnheard"));
  unheard_->hide();
  grid->addWidget(unheard_, 3, 0, 1, 4);
  grid->addWidget(buttons_, 4, 0, 1, 4);
  setAcceptDrops(true);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(b_, &ProgramChooser::chosen, this, [this] {
    slider_->setEnabled(true);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(true);
    // A new B changes the blend without moving the slider, so valueChanged would not report it.
    Moved();
  });
  connect(slider_, &QSlider::valueChanged, this, &BlendDialog::Moved);
  Moved();
}

AStation BlendDialog::Result() const {
  if (!b_->Chosen()) return a_;
  // The slider's percent becomes B's share: 25 gives 0.25. The locks are asked at each call, not
  // kept from the opening.
  return explore::Blend(a_, *b_->Chosen(), slider_->value() / 100.0, locks_.Locks());
}

void BlendDialog::Moved() {
  at_->setText(QStringLiteral("%1 % B").arg(slider_->value()));
  // The notice follows each audition's result, so it goes away again once one succeeds.
  if (b_->Chosen()) unheard_->setVisible(!live_.Audition(Result()));
}

void BlendDialog::dragEnterEvent(QDragEnterEvent* event) {
  // Anywhere on the window a row or a sound becomes B.
  const QMimeData* mime = event->mimeData();
  if (!mime->hasFormat(QString::fromLatin1(kProgramRowMimeType)) && !mime->hasFormat(QString::fromLatin1(kSoundMimeType))) return;
  // accept() keeps the copy action set here, where acceptProposedAction() would bring back the one
  // the source proposed.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void BlendDialog::dropEvent(QDropEvent* event) {
  // A drop the chooser turns down leaves the event unaccepted.
  if (!b_->TakeDrop(event->mimeData())) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void BlendDialog::accept() {
  // While the editor is busy OK does nothing, and the dialog stays open with B and the slider as
  // they are.
  if (editor_.Busy()) return;
  editor_.Current();
  // Computed once, so the editor and the store get the same program.
  const AStation made = Result();
  editor_.Show(made);
  editor_.Keep(QStringLiteral("Blend with %1 at %2 %").arg(b_->ChosenName()).arg(slider_->value()));
  if (store_ != nullptr && b_->Chosen()) {
    // Each parent with its share of the blend.
    const double t = slider_->value() / 100.0;
    // The shares add up to 1: with the slider at 30, A has 0.7 and B 0.3.
    const MadeSound sound{.program = made, .operation = QStringLiteral("Blend"),
                          .parents = {{a_, 1.0 - t}, {*b_->Chosen(), t}}, .seed = {}};
    store_->RecordMade(std::span(&sound, 1), QStringLiteral("Blend"));
  }
  QDialog::accept();
}

void BlendDialog::reject() {
  // Escape and closing the window come through here too, so the last blend auditioned gives way to
  // the buffer's program however the dialog is dismissed.
  live_.Audition(library_.ProgramBuffer());
  QDialog::reject();
}

}  // namespace ws::ui
