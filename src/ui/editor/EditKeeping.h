#pragma once
// An edit in the Program Buffer that no slot holds is the only copy of a sound the user made.
// Whatever drops it without asking (a dump from the synthesizer, a row or a sound brought into
// the editor, a signal that ends the session) keeps it in the sound database first, under the
// source "Edited, not stored", and the status line says where it went. Close asks instead
// (UnstoredEditQuestion, or the save question when the library is unsaved too). An edit of a sound
// the database holds is kept as that sound's child, made by "Edit".

#include <QObject>
#include <QString>

#include <memory>

#include "model/AStation.h"

class QMessageBox;
class QWidget;

namespace ws {
class Library;
class SoundStore;
}  // namespace ws

namespace ws::ui {

class StatusLine;

// The source a dropped edit is kept under in the sound database.
inline constexpr const char* kEditedNotStored = "Edited, not stored";

class EditKeeper : public QObject {
  Q_OBJECT

 public:
  EditKeeper(Library& library, StatusLine& status, QObject* parent = nullptr);

  // The sound database edits go into; none (the default): they are not kept.
  void SetStore(SoundStore* store) { store_ = store; }
  // There is an open sound database to keep an edit in.
  bool CanKeep() const;
  // Keeps `edit`, the Program Buffer's, in the sound database; false when it could not.
  bool Keep(const AStation& edit);
  // For a run that ends without Close: keeps an unstored edit now.
  void KeepBeforeEnding();

 private:
  void Dropped(const AStation& edit, const AStation& editOf);
  bool KeepEditOf(const AStation& edit, const AStation& editOf);

  Library& library_;
  StatusLine& status_;
  SoundStore* store_ = nullptr;
};

// Close with an unstored edit and no unsaved library: "The edited sound in the editor is not
// stored.", with "Keep in the Sounds" (when `canKeep`), Discard and Cancel.
std::unique_ptr<QMessageBox> UnstoredEditQuestion(bool canKeep, QWidget* parent);
// Under "Save changes to NAME?" when the editor holds an unstored edit too.
QString UnstoredEditNote(bool canKeep);

}  // namespace ws::ui
