/*
 * Puts an edited sound that would otherwise be lost into the sound store, and words the question
 * and the note about it. Dropped handles an edit that the library reports as replaced,
 * KeepBeforeEnding one that is still in the buffer; both end in KeepEditOf, which needs a store
 * that is set and open. The question and the note get canKeep from their caller and offer keeping
 * only when it is true.
 */
#include "ui/editor/EditKeeping.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <span>

#include "library/Library.h"
#include "sounds/SoundStore.h"
#include "ui/common/StatusLine.h"

namespace ws::ui {

EditKeeper::EditKeeper(Library& library, StatusLine& status, QObject* parent)
    : QObject(parent), library_(library), status_(status) {
  connect(&library_, &Library::unstoredEditDropped, this, &EditKeeper::Dropped);
}

bool EditKeeper::CanKeep() const { return store_ != nullptr && store_->IsOpen(); }

// Takes the parent from the library's present origin, so it suits an edit still in the buffer;
// Dropped receives the parent along with the signal.
bool EditKeeper::Keep(const AStation& edit) { return KeepEditOf(edit, library_.Origin().program); }

bool EditKeeper::KeepEditOf(const AStation& edit, const AStation& editOf) {
  if (!CanKeep()) return false;
  const QString source = QString::fromLatin1(kEditedNotStored);
  // The edit is linked to its parent only if their params differ and the store knows the parent.
  // Otherwise, as when params are equal, the sound is recorded without a parent.
  if (edit.params != editOf.params && store_->IdOf(editOf)) {
    const MadeSound made{.program = edit, .operation = QStringLiteral("Edit"), .parents = {{editOf, std::nullopt}}, .seed = {}};
    store_->RecordMade(std::span(&made, 1), source);
  } else {
    store_->Record(std::span(&edit, 1), source);
  }
  // A store that is no longer open after the write counts as not kept, so Dropped then reports the
  // sound as lost.
  return store_->IsOpen();
}

void EditKeeper::KeepBeforeEnding() {
  if (library_.HoldsUnstoredEdit()) Keep(library_.ProgramBuffer());
}

void EditKeeper::Dropped(const AStation& edit, const AStation& editOf) {
  // Without a store nothing is said; one that is set but not open still leads to the message that
  // the sound is lost.
  if (store_ == nullptr) return;
  const QString said = KeepEditOf(edit, editOf) ? QStringLiteral("The edited sound that was in the editor is kept in the Sounds as \"%1\"")
                                        .arg(QLatin1String(kEditedNotStored))
                                  : QStringLiteral("The edited sound that was in the editor is lost: the sound database "
                                                   "is not kept");
  // After the report of what replaced it (a dump's "Program 117 received"), which follows at once
  // from whichever part replaced it; none of them says when it has reported, so this waits for
  // the event loop.
  QTimer::singleShot(0, this, [this, said] { status_.Show(said); });
}

std::unique_ptr<QMessageBox> UnstoredEditQuestion(bool canKeep, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                           QStringLiteral("The edited sound in the editor is not stored."),
                                           QMessageBox::Discard | QMessageBox::Cancel, parent);
  box->setObjectName(QStringLiteral("UnstoredEditBox"));
  if (!canKeep) {
    box->setInformativeText(QStringLiteral("No slot of PC memory holds it, and the sound database is not kept. "
                                           "Discard it?"));
    box->setDefaultButton(QMessageBox::Cancel);
    return box;
  }
  box->setInformativeText(QStringLiteral("No slot of PC memory holds it. Keep it in the Sounds (as \"%1\"), or "
                                         "discard it?")
                              .arg(QLatin1String(kEditedNotStored)));
  // This is not a standard button, so a caller has to recognise it by clickedButton or its role,
  // not by comparing the result of exec with a StandardButton.
  QPushButton* keep = box->addButton(QStringLiteral("Keep in the Sounds"), QMessageBox::AcceptRole);
  box->setDefaultButton(keep);
  return box;
}

// The text names buttons of the box it appears in, Save and Discard if canKeep is true and Close
// if not, so that box has to offer the matching ones.
QString UnstoredEditNote(bool canKeep) {
  return canKeep ? QStringLiteral("The edited sound in the editor is not stored either: Save also keeps it in the "
                                  "Sounds (as \"%1\"), Discard drops it.")
                       .arg(QLatin1String(kEditedNotStored))
                 : QStringLiteral("The edited sound in the editor is not stored either, and the sound database is "
                                  "not kept: Close drops it.");
}

}  // namespace ws::ui
