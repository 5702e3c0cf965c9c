#pragma once
// Crash recovery. While the window holds unsaved work (PC memory or the globals differ from the
// library file, or the Program Buffer holds an edit that no slot holds), a copy is written every
// few seconds into the window's own folder under the recovery folder (library/RecoveryCopies.h).
// The copy is taken on the UI thread and written on a worker thread, each file atomically. A
// Close removes the copy; copies found at the next start come from runs that ended otherwise, and
// the window offers each in turn: the one restored becomes its folder, the ones not answered stay
// for the next window.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

#include "library/RecoveryCopies.h"

class QMessageBox;
class QWidget;

namespace ws {
class Document;
class Library;
}

namespace ws::ui {

class FileCommands;

// The application's data folder + "/recovery" (~/.local/share/Waystation/recovery).
QString DefaultRecoveryFolder();

class RecoveryKeeper : public QObject {
  Q_OBJECT

 public:
  // Copies of `library` and `document` go into a folder of this window's own under `root`; a copy
  // restored goes back through `files`; the questions are asked over `window`.
  RecoveryKeeper(Library& library, Document& document, FileCommands& files, QWidget& window, const QString& root,
                 std::chrono::milliseconds interval, QObject* parent = nullptr);
  ~RecoveryKeeper() override;

  // This window has a folder for its copies.
  bool Keeps() const { return folder_ != nullptr; }
  // Its folder; empty while it has none.
  std::filesystem::path Folder() const;
  // Asks about each copy that runs which did not end through Close left, the latest first, until
  // one is restored (the rest stay for the next window) or the program is ending; then starts
  // keeping copies.
  void OfferLeftovers();
  // Takes a copy now when there is unsaved work that changed since the last copy.
  void KeepNow();
  // Waits for the copy being written.
  void WaitForWrites();
  // For a run that ends without Close: takes a copy of unsaved work now and waits until it is on
  // disk; true when the folder holds work for the next start. `stopped`: the report of the
  // transfer the end stopped, kept with the copy and shown with its question.
  bool KeepBeforeEnding(const QString& stopped = {});
  // Removes the copy (after a Close, or when the work was saved or discarded).
  void RemoveFiles();
  // The window was closed through Close: nothing is left to recover, and no copy is taken again.
  void Release();

 signals:
  // A copy is on disk.
  void written();

 private:
  void Changed() { ++generation_; }
  // PC memory or the globals differ from the library file, or the Program Buffer holds an edit
  // that no slot holds.
  bool WorkUnsaved() const;

  Library& library_;
  Document& document_;
  FileCommands& files_;
  QWidget& window_;
  std::filesystem::path root_;
  std::unique_ptr<CopyFolder> folder_;
  QTimer timer_;
  QThreadPool writer_;  // one thread: copies are written in order
  std::atomic<bool> writing_{false};
  unsigned generation_ = 1;  // bumped by every change of the library
  unsigned keptGeneration_ = 0;
  bool filesThere_ = false;
  QString stopped_;  // see KeepBeforeEnding
};

// The question after an unclean exit: "Warning", the time, the library file and the files that
// were damaged; Restore (when anything is intact) / Discard, or Keep Aside / Discard when nothing
// is. `waiting`: the number of other copies left.
std::unique_ptr<QMessageBox> RecoveryQuestion(const RecoveredWork& work, QWidget* parent, int waiting = 0);

// Makes the window's keeper under `root` and offers what earlier runs left.
RecoveryKeeper* KeepRecovery(Library& library, Document& document, FileCommands& files, QWidget& window,
                             const QString& root, std::chrono::milliseconds interval = std::chrono::seconds(3));

}  // namespace ws::ui
