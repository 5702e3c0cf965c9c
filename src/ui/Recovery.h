#pragma once
// Crash recovery. While the window holds unsaved work (PC memory or the globals differ from the
// library file, or the Program Buffer holds an edit no slot holds), a copy is written every few seconds into the
// recovery folder: PC memory and the globals as a library file, the Program Buffer and the
// program it was brought in as from native program files, and an info file (time, library file,
// source slot). The copy is taken on the UI thread and written on a worker thread, each file
// atomically. A Close removes the folder's files; files found at the next start come from a run
// that ended otherwise, and the window offers to restore them.
//
// One running window keeps the folder, through a lock file; a second one keeps no copies.

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "library/Library.h"

class QMessageBox;

namespace ws::ui {

class TAStationForm;

// The application's data folder + "/recovery" (~/.local/share/Waystation/recovery).
QString DefaultRecoveryFolder();

// What a recovery folder holds.
struct RecoveredWork {
  QDateTime time;
  std::filesystem::path libraryFile;  // empty: the work had no library file yet
  std::unique_ptr<ProgramMemory> memory;
  GlobalsRecord globals{};
  AStation buffer{};
  BufferOrigin origin;
};

class RecoveryKeeper : public QObject {
  Q_OBJECT

 public:
  RecoveryKeeper(TAStationForm& form, const QString& folder, std::chrono::milliseconds interval,
                 QObject* parent = nullptr);
  ~RecoveryKeeper() override;

  // This window keeps the folder (no other running window does).
  bool Keeps() const { return locked_; }
  // What a run that did not end through Close left, if anything readable.
  std::optional<RecoveredWork> Leftover() const;
  // Asks "Restore / Discard" when there is a leftover, then restores it or removes it; then
  // starts keeping copies.
  void OfferLeftover();
  // Takes a copy now when there is unsaved work that changed since the last copy.
  void KeepNow();
  // Waits for the copy being written.
  void WaitForWrites();
  // For a run that ends without Close: takes a copy of unsaved work now and waits until it is on
  // disk; true when the folder holds work for the next start.
  bool KeepBeforeEnding();
  // Removes the copies (after a Close, or when the work was saved or discarded).
  void RemoveFiles();

 signals:
  // A copy is on disk.
  void written();

 private:
  void Changed() { ++generation_; }
  // PC memory or the globals differ from the library file, or the Program Buffer holds an edit
  // that no slot holds.
  bool WorkUnsaved() const;
  void OfferRestore();

  TAStationForm& form_;
  std::filesystem::path folder_;
  QLockFile lock_;
  bool locked_ = false;
  QTimer timer_;
  QThreadPool writer_;  // one thread: copies are written in order
  std::atomic<bool> writing_{false};
  unsigned generation_ = 1;  // bumped by every change of the library
  unsigned keptGeneration_ = 0;
  bool filesThere_ = false;
};

// The question after an unclean exit: "Warning", the time and the library file, Restore / Discard.
std::unique_ptr<QMessageBox> RecoveryQuestion(const RecoveredWork& work, QWidget* parent);

// Makes the window's keeper on `folder` and offers what a previous run left.
RecoveryKeeper* KeepRecovery(TAStationForm& form, const QString& folder,
                             std::chrono::milliseconds interval = std::chrono::seconds(3));

}  // namespace ws::ui
