/*
 * Keeps a copy of unsaved work on disk while a window is open and offers the copies that earlier
 * runs left behind. OfferLeftovers must run first: it settles which folder this window writes to
 * and starts the timer, and without a folder no copy is made. Each tick runs KeepNow, which takes
 * a snapshot on the window's thread and writes it on a single background thread. keptGeneration_
 * tells which state was last copied, and filesThere_ whether there may be files to remove.
 * Whatever removes files or ends the keeper waits for the writer first.
 */
#include "ui/librarian/Recovery.h"

#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "library/DataFolders.h"
#include "transfers/Session.h"
#include "library/Document.h"
#include "library/Library.h"
#include "ui/librarian/FileCommands.h"
#include "ui/librarian/FileDialogs.h"

namespace ws::ui {
namespace {

// What a Restore brings back.
QString IntactParts(const RecoveredWork& work) {
  // Assumes at least one part is intact, as with neither it would still name the Program Buffer;
  // RecoveryQuestion uses it only when HasWork() holds.
  if (work.memory && work.buffer) return QStringLiteral("PC memory and the Program Buffer");
  return work.memory ? QStringLiteral("PC memory") : QStringLiteral("the Program Buffer");
}

}  // namespace

QString DefaultRecoveryFolder() {
  return FileShown(RecoveryFolder());
}

// Library, document, files and window are kept by reference and must outlive the keeper. The timer
// gets its interval here but is not started.
RecoveryKeeper::RecoveryKeeper(Library& library, Document& document, FileCommands& files, QWidget& window,
                               const QString& root, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), library_(library), document_(document), files_(files), window_(window), root_(PathOf(root)) {
  // One thread, so two writes into the folder can never overlap.
  writer_.setMaxThreadCount(1);
  for (auto signal : {&Library::memoryReset, &Library::globalsChanged}) connect(&library, signal, this, &RecoveryKeeper::Changed);
  connect(&library, &Library::slotChanged, this, &RecoveryKeeper::Changed);
  connect(&library, &Library::bufferChanged, this, &RecoveryKeeper::Changed);
  connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::KeepNow);
  timer_.setInterval(interval);
}

// A write still running uses this object, so it has to finish before the members go.
RecoveryKeeper::~RecoveryKeeper() { WaitForWrites(); }

// The timer stops first so that no tick starts a new copy during the removal. Once folder_ is
// empty, KeepNow and KeepBeforeEnding do nothing more.
void RecoveryKeeper::Release() {
  timer_.stop();
  if (!folder_) return;
  RemoveFiles();
  folder_.reset();  // released, and removed unless damaged files wait in it
}

std::filesystem::path RecoveryKeeper::Folder() const { return folder_ ? folder_->Path() : std::filesystem::path(); }

bool RecoveryKeeper::WorkUnsaved() const {
  return document_.HasWorkToLose();
}

void RecoveryKeeper::WaitForWrites() { writer_.waitForDone(); }

void RecoveryKeeper::KeepNow() {
  if (!folder_) return;
  if (!WorkUnsaved()) {
    // Saved, or undone back to what the file holds: nothing to recover.
    if (filesThere_) RemoveFiles();
    return;
  }
  // If a write is still running, the tick is skipped without touching keptGeneration_, so the next
  // tick picks the change up.
  if (keptGeneration_ == generation_ || writing_) return;
  // Noted before the write, not after it. If generation 7 is being written and generation_ goes to
  // 8 meanwhile, the two differ at the next tick and a new copy follows.
  keptGeneration_ = generation_;
  const Library& library = library_;
  // The snapshot is taken here, on the thread that changes the library, so the writer never reads
  // the library while it is being edited.
  auto copy = std::make_shared<WorkCopy>(WorkCopy{library.Memory(), library.Globals(), library.ProgramBuffer(),
                                                  library.Origin(), document_.File(),
                                                  QDateTime::currentDateTime(), stopped_.toStdString()});
  writing_ = true;
  // Set before the outcome is known, so that a later save also clears away what an incomplete
  // write may have left.
  filesThere_ = true;
  writer_.start([this, copy, folder = folder_->Path()] {
    const bool ok = static_cast<bool>(WriteWorkCopy(folder, *copy));
    writing_ = false;
    // Hands the result back to the keeper's own thread, where keptGeneration_ is used and
    // written() is emitted. That happens only once its event loop runs, so it can come after
    // WaitForWrites has returned.
    QMetaObject::invokeMethod(this, [this, ok] {
      if (ok) {
        emit written();
      } else {
        keptGeneration_ = 0;  // a folder that cannot be written is tried again at the next tick
      }
    });
  });
}

void RecoveryKeeper::RemoveFiles() {
  // Without this wait a running write could put the files back after they were removed.
  WaitForWrites();
  if (folder_) RemoveWorkCopy(folder_->Path());
  filesThere_ = false;
  // Makes the next unsaved state count as not yet copied, even if generation_ has not moved since
  // the last copy.
  keptGeneration_ = 0;
}

// Builds the box without showing it. OfferLeftovers reads the answer from the button's role:
// accept restores, destructive discards, reject keeps the damaged files aside.
std::unique_ptr<QMessageBox> RecoveryQuestion(const RecoveredWork& work, QWidget* parent, int waiting) {
  const bool damaged = !work.damaged.empty();
  const QString text = !work.HasWork() ? QStringLiteral("The last run ended without Close; its copy of the unsaved work is damaged.")
                       : damaged ? QStringLiteral("The last run ended without Close and left unsaved work; part of its copy is damaged.")
                                 : QStringLiteral("The last run ended without Close and left unsaved work.");
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("RecoveryBox"));
  const QString time = work.time.isValid() ? QLocale().toString(work.time, QLocale::LongFormat) : QStringLiteral("an unknown time");
  // An empty file path means "Untitled" only when the time is valid; without a valid time the file
  // is given as not known.
  const QString file = !work.time.isValid()       ? QStringLiteral("not known")
                       : work.libraryFile.empty() ? QStringLiteral("Untitled (no library file yet)")
                                                  : FileShown(work.libraryFile);
  QString informative = QStringLiteral("Saved at %1\nLibrary file: %2\n").arg(time, file);
  if (!work.stopped.empty()) informative += QString::fromStdString(work.stopped) + QLatin1Char('\n');
  if (damaged) {
    informative += QStringLiteral("\nDamaged, kept aside until you discard it:\n");
    for (const DamagedCopyFile& aside : work.damaged) {
      informative += QStringLiteral("%1: %2\n").arg(QString::fromStdString(aside.holds), FileShown(aside.keptAs));
    }
  }
  informative += work.HasWork() ? QStringLiteral("\nRestore %1, or discard it%2?")
                                      .arg(IntactParts(work), damaged ? QStringLiteral(" with the damaged files") : QString())
                                : QStringLiteral("\nKeep the damaged files aside, or discard them?");
  if (waiting > 0) {
    informative += (waiting == 1 ? QStringLiteral("\n\n1 more copy, of another window, follows or waits for the next window.")
                                 : QStringLiteral("\n\n%1 more copies, of other windows, follow or wait for the next window.")
                                       .arg(waiting));
  }
  box->setInformativeText(informative);
  QPushButton* first = work.HasWork() ? box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole)
                                      : box->addButton(QStringLiteral("Keep Aside"), QMessageBox::RejectRole);
  box->addButton(QMessageBox::Discard);
  // The default button is Restore or Keep Aside, so pressing Enter does not discard anything.
  box->setDefaultButton(first);
  return box;
}

void RecoveryKeeper::OfferLeftovers() {
  std::vector<Leftover> leftovers = TakeLeftovers(root_);
  std::unique_ptr<CopyFolder> restored;
  // Ends at the first restored copy, since this window can hold only one. The waiting count covers
  // those after the present one: with three leftovers, the first question says 2.
  for (std::size_t i = 0; i < leftovers.size() && !restored; ++i) {
    Leftover& leftover = leftovers[i];
    const auto question = RecoveryQuestion(leftover.work, &window_, static_cast<int>(leftovers.size() - i - 1));
    question->exec();
    const QMessageBox::ButtonRole answer = question->buttonRole(question->clickedButton());
    if (answer == QMessageBox::AcceptRole) {
      files_.RestoreWork(leftover.work);
      // Its folder becomes this window's: the copy stays there until this run's replaces it.
      restored = std::move(leftover.folder);
      // Has the restored work written again at the next tick, if it is unsaved by then.
      keptGeneration_ = 0;
    } else if (answer == QMessageBox::DestructiveRole) {
      RemoveWorkCopyAndDamaged(leftover.folder->Path());
    } else if (answer != QMessageBox::RejectRole) {
      break;  // unanswered, the program is ending: the copies stay for the next start
    }
  }
  leftovers.clear();  // the rest are released for the next window
  // A folder taken over still holds the old copy, so it counts as having files, and saving the
  // work will remove them. This must be read before restored is moved from.
  filesThere_ = restored != nullptr;
  folder_ = restored ? std::move(restored) : NewCopyFolder(root_);
  // Copies begin once the questions are answered: until then the leftovers are all there is.
  if (folder_) timer_.start();
}

// Returns whether a copy may be in the folder, which includes one taken over from an earlier run
// and not replaced yet.
bool RecoveryKeeper::KeepBeforeEnding(const QString& stopped) {
  if (!folder_) return false;
  // KeepNow gives up while a write is running, so that one has to finish before the last copy can
  // be made.
  WaitForWrites();
  if (!stopped.isEmpty()) {
    stopped_ = stopped;
    keptGeneration_ = 0;  // the copy on disk does not say it yet
  }
  // Never removes: a leftover whose question was not answered stays too.
  if (WorkUnsaved()) KeepNow();
  // The last copy is written in the background too, and the program must not end before it is
  // done.
  WaitForWrites();
  return filesThere_;
}

// The window is the keeper's parent and deletes it. The questions are modal, so this returns only
// after they have been dealt with.
RecoveryKeeper* KeepRecovery(Library& library, Document& document, FileCommands& files, QWidget& window,
                             const QString& root, std::chrono::milliseconds interval) {
  auto* keeper = new RecoveryKeeper(library, document, files, window, root, interval, &window);
  keeper->OfferLeftovers();
  return keeper;
}

}  // namespace ws::ui
