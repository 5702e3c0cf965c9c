/*
 * Copies unsaved work to a folder while the window runs, and offers what is found there at the
 * next start. The constructor takes the folder's lock and counts library changes in generation_;
 * OfferLeftover settles an old copy first and then starts the timer. Each tick runs KeepNow, which
 * takes a snapshot on the UI thread and passes it to the single writer thread. Without the lock
 * nothing is copied or offered. Code that removes the files or ends the keeper waits for the
 * writer first.
 */
#include "ui/Recovery.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include <string>
#include <system_error>

#include "platform/FileAccess.h"
#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "transfers/Session.h"
#include "ui/AStationForm.h"
#include "ui/FileCommands.h"

namespace ws::ui {
namespace {

constexpr const char* kLibraryName = "library.asa";
constexpr const char* kBufferName = "buffer.vxp";
constexpr const char* kOriginName = "origin.vxp";
constexpr const char* kInfoName = "info.txt";  // written last: the copy is whole once it is there
constexpr const char* kLockName = "lock";

// What the UI thread hands the writer.
struct Snapshot {
  ProgramMemory memory;
  GlobalsRecord globals;
  AStation buffer;
  BufferOrigin origin;
  std::string libraryFile;
  QDateTime time;
};

std::string ProgramBytes(const AStation& record) {
  std::string bytes;
  WriteProgramRecord(record, bytes);
  return bytes;
}

// Stops at the first failure and returns it, so this snapshot's info file is written only after
// the other three succeeded.
Status WriteSnapshot(const std::filesystem::path& folder, const Snapshot& s) {
  if (Status r = WriteFileAtomically(folder / kLibraryName, SerializeLibrary(s.globals, s.memory)); !r) return r;
  if (Status r = WriteFileAtomically(folder / kBufferName, ProgramBytes(s.buffer)); !r) return r;
  if (Status r = WriteFileAtomically(folder / kOriginName, ProgramBytes(s.origin.program)); !r) return r;
  // One "key=value" a line; the library file's name is the rest of its line.
  const std::string info = "time=" + s.time.toString(Qt::ISODateWithMs).toStdString() + "\n" +
                           "slot=" + std::to_string(s.origin.slot) + "\n" + "library=" + s.libraryFile + "\n";
  return WriteFileAtomically(folder / kInfoName, info);
}

// Goes through Qt's file name encoding; Shown is the way back, so names survive the round trip.
std::filesystem::path PathOf(const QString& folder) { return std::filesystem::path(QFile::encodeName(folder).toStdString()); }

QString Shown(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

QString DefaultRecoveryFolder() {
  return Shown(RecoveryFolder());
}

RecoveryKeeper::RecoveryKeeper(TAStationForm& form, const QString& folder, std::chrono::milliseconds interval,
                               QObject* parent)
    : QObject(parent), form_(form), folder_(PathOf(folder)), lock_(folder + QLatin1Char('/') + QLatin1String(kLockName)) {
  std::error_code error;
  // The lock file lies inside the folder, so the folder has to exist before the lock is tried.
  std::filesystem::create_directories(folder_, error);
  // A lock left by a process that is gone is taken over; one held by a running window is not.
  locked_ = !error && lock_.tryLock(0);
  writer_.setMaxThreadCount(1);
  if (!locked_) return;
  // An info file from an earlier run counts as files being there, so KeepBeforeEnding reports it
  // even if this run writes nothing.
  filesThere_ = std::filesystem::exists(folder_ / kInfoName, error);
  Library& library = form_.session().Library();
  // These two signals share one signature and fit in a list; the other two need their own connect.
  // All four only raise the counter, and the copying waits for the timer.
  for (auto signal : {&Library::memoryReset, &Library::globalsChanged}) connect(&library, signal, this, &RecoveryKeeper::Changed);
  connect(&library, &Library::slotChanged, this, &RecoveryKeeper::Changed);
  connect(&library, &Library::bufferChanged, this, &RecoveryKeeper::Changed);
  connect(&form_, &TAStationForm::closed, this, [this] {
    // The timer stops first so that no tick writes a new copy after the removal, and the files go
    // while the lock is still held. With locked_ false, later calls to KeepNow and
    // KeepBeforeEnding do nothing.
    timer_.stop();
    RemoveFiles();
    lock_.unlock();
    locked_ = false;
  });
  connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::KeepNow);
  timer_.setInterval(interval);
}

// The writer's task uses this object, so it must finish before the members are destroyed.
RecoveryKeeper::~RecoveryKeeper() { WaitForWrites(); }

bool RecoveryKeeper::WorkUnsaved() const {
  return form_.document().HasWorkToLose();
}

void RecoveryKeeper::WaitForWrites() { writer_.waitForDone(); }

void RecoveryKeeper::KeepNow() {
  if (!locked_) return;
  if (!WorkUnsaved()) {
    // Saved, or undone back to what the file holds: nothing to recover.
    if (filesThere_) RemoveFiles();
    return;
  }
  // The counters start at 1 and 0, so the first unsaved work found is copied even without a
  // counted change. After that copy both are 1, and the next change makes generation_ 2. A change
  // made during a write leaves them unequal, and a later tick picks it up.
  if (keptGeneration_ == generation_ || writing_) return;
  keptGeneration_ = generation_;
  const Library& library = form_.session().Library();
  // Everything is copied here on the UI thread, so the writer never reads the library while it is
  // being edited. The shared pointer lets the task be copied without copying the program memory.
  auto snapshot = std::make_shared<Snapshot>(Snapshot{library.Memory(), library.Globals(), library.ProgramBuffer(),
                                                      library.Origin(), form_.document().File().string(),
                                                      QDateTime::currentDateTime()});
  // Set before the task starts; set afterwards, it could overwrite the false of a task that had
  // already finished.
  writing_ = true;
  // Set before anything is written, so that a partly written copy is also removed later.
  filesThere_ = true;
  writer_.start([this, snapshot, folder = folder_] {
    const bool ok = static_cast<bool>(WriteSnapshot(folder, *snapshot));
    writing_ = false;
    // Hands the result back to the keeper's own thread, where keptGeneration_ is used without a
    // lock; writing_ is atomic because the worker clears it directly.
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
  // A write still running could put files back after they were removed.
  WaitForWrites();
  std::error_code error;
  // The info file goes first: if the removal is cut short, what remains is not taken for a whole
  // copy. Errors are ignored, as a file may simply not exist.
  for (const char* name : {kInfoName, kLibraryName, kBufferName, kOriginName}) std::filesystem::remove(folder_ / name, error);
  filesThere_ = false;
  // Lets the present generation be copied again, even if it was copied before the removal.
  keptGeneration_ = 0;
}

// Gives a result only when the info file can be read and all three data files load; otherwise
// nothing, so a partial copy is never offered.
std::optional<RecoveredWork> RecoveryKeeper::Leftover() const {
  if (!locked_) return std::nullopt;
  std::string info;
  std::uintmax_t size = 0;
  if (!ReadFilePrefix(folder_ / kInfoName, 64 * 1024, info, size)) return std::nullopt;
  RecoveredWork work;
  for (const QString& line : QString::fromUtf8(info.data(), static_cast<qsizetype>(info.size())).split(QLatin1Char('\n'))) {
    // Splits at the first equals sign only, so "library=/a=b" gives the path "/a=b". Lines without
    // one, such as the empty one after the last line break, are skipped.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = line.left(equals);
    const QString value = line.mid(equals + 1);
    if (key == QStringLiteral("time")) work.time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (key == QStringLiteral("slot")) work.origin.slot = IsValidSlot(value.toInt()) ? value.toInt() : -1;
    if (key == QStringLiteral("library")) work.libraryFile = value.toStdString();
  }
  work.memory = std::make_unique<ProgramMemory>();
  if (!LoadLibraryFile(folder_ / kLibraryName, work.globals, *work.memory)) return std::nullopt;
  if (!LoadNativeProgramFile(folder_ / kBufferName, work.buffer)) return std::nullopt;
  if (!LoadNativeProgramFile(folder_ / kOriginName, work.origin.program)) return std::nullopt;
  return work;
}

// Only builds the box; the caller shows it and reads the answer by button role. Discard has the
// destructive role in Qt, and Restore is given the accept role.
std::unique_ptr<QMessageBox> RecoveryQuestion(const RecoveredWork& work, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                           QStringLiteral("The last run ended without Close and left unsaved work."),
                                           QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("RecoveryBox"));
  const QString file = work.libraryFile.empty() ? QStringLiteral("Untitled (no library file yet)") : Shown(work.libraryFile);
  box->setInformativeText(QStringLiteral("Saved at %1\nLibrary file: %2\n\nRestore it into PC memory and the Program "
                                         "Buffer, or discard it?")
                              .arg(QLocale().toString(work.time, QLocale::LongFormat), file));
  QPushButton* restore = box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
  box->addButton(QMessageBox::Discard);
  box->setDefaultButton(restore);
  return box;
}

void RecoveryKeeper::OfferLeftover() {
  if (!locked_) return;
  OfferRestore();
  // Copies begin once the question is answered: until then the leftover is all there is.
  timer_.start();
}

void RecoveryKeeper::OfferRestore() {
  std::optional<RecoveredWork> work = Leftover();
  if (!work) {
    // Also reached when the folder held nothing, where the removal has no effect.
    RemoveFiles();  // an incomplete copy cannot be restored
    return;
  }
  const auto question = RecoveryQuestion(*work, &form_);
  // Runs an event loop until answered. The timer is not yet started, so no tick can write over the
  // leftover meanwhile.
  question->exec();
  const QMessageBox::ButtonRole answer = question->buttonRole(question->clickedButton());
  if (answer == QMessageBox::AcceptRole) {
    form_.Files().RestoreWork(*work->memory, work->globals, work->buffer, work->origin, work->libraryFile);
    keptGeneration_ = 0;  // kept again at the next tick, under this run's time
  } else if (answer == QMessageBox::DestructiveRole) {
    RemoveFiles();
  }
  // Unanswered (the program is ending): the leftover stays for the next start.
}

bool RecoveryKeeper::KeepBeforeEnding() {
  if (!locked_) return false;
  // KeepNow returns early while a write is running, which would lose the newest changes, so that
  // write is waited for first. The second wait below is for the copy KeepNow has just started.
  WaitForWrites();
  // Never removes: a leftover whose question was not answered stays too.
  if (WorkUnsaved()) KeepNow();
  WaitForWrites();
  return filesThere_;
}

RecoveryKeeper* KeepRecovery(TAStationForm& form, const QString& folder, std::chrono::milliseconds interval) {
  // The window is the keeper's parent and deletes it, so callers must not. The call returns only
  // after a leftover's question is answered or closed.
  auto* keeper = new RecoveryKeeper(form, folder, interval, &form);
  keeper->OfferLeftover();
  return keeper;
}

}  // namespace ws::ui
