// Crash recovery: a window with unsaved work is killed (SIGKILL) while its copies are on disk;
// the next start offers them and restores the exact bytes and the unsaved mark, or discards them.
// A damaged file of a copy is named and set aside while the rest is restored; each of two killed
// windows is offered; a run that ends through Close leaves nothing to offer.
//
// The test binary is its own child: `RecoveryTest --child CASE LIBRARY` runs a window with the
// work of CASE, says "kept" once its copy is written and waits to be killed (or, for "close",
// closes the window).

#include <QDir>
#include <QGuiApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ListFixture.h"
#include "files/ProgramFiles.h"
#include "ui/common/Preferences.h"
#include "ui/librarian/Recovery.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::Numbered;
using ws::test::WaitFor;

namespace {

// The library file's contents before the work, and the work: every slot, one global, and a
// program brought in from slot 5 and edited.
void FillBase(Library& library) {
  auto memory = std::make_unique<ProgramMemory>();
  for (int slot = 0; slot < kProgramCount; ++slot) (*memory)[static_cast<std::size_t>(slot)] = Numbered(slot + 3);
  library.SetMemory(*memory);
}

// `mark`: what slot 3 gets, to tell the work of two windows apart.
void DoWork(Library& library, int mark = 999) {
  library.SetSlot(3, Numbered(mark));
  GlobalsRecord globals = library.Globals();
  globals.bytes[2] = static_cast<Byte>(globals.bytes[2] ^ 1);
  library.SetGlobals(globals);
  library.SetProgramBuffer(library.Slot(5), BufferChange::Replaced, 5);
  AStation edited = library.ProgramBuffer();
  edited.params[10] = static_cast<Byte>((edited.params[10] + 7) % 128);
  library.SetProgramBuffer(edited, BufferChange::Edited);
}

std::filesystem::path PathOf(const QString& file) { return std::filesystem::path(QFile::encodeName(file).toStdString()); }

// The child: a window whose work is copied every 20 ms.
int RunChild(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Waystation"));
  ui::UsePreferencesFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/child.ini"));
  const QString which = QString::fromLocal8Bit(argv[2]);
  const QString libraryFile = QString::fromLocal8Bit(argv[3]);
  ws::test::FormFixture f;
  f.form.show();
  ui::RecoveryKeeper* keeper = f.KeepRecovery(ui::DefaultRecoveryFolder(), std::chrono::milliseconds(20));
  Library& library = f.session.Library();
  FillBase(library);
  if (which == QStringLiteral("file")) {
    if (!SaveLibraryFile(PathOf(libraryFile), library.Globals(), library.Memory())) return 3;
    f.rooms.document->MarkSaved(PathOf(libraryFile));
  }
  DoWork(library, which == QStringLiteral("second") ? 998 : 999);
  QObject::connect(keeper, &ui::RecoveryKeeper::written, &application, [&] {
    std::puts("kept");
    std::fflush(stdout);
    if (which == QStringLiteral("close")) {
      ws::test::Answer(QMessageBox::Discard);
      f.form.close();
      QTimer::singleShot(0, &application, &QApplication::quit);
    }
  });
  return QApplication::exec();
}

// Clicks `button` ("Restore", "Keep Aside" or "Discard") in the recovery question once it is up,
// noting its title, informative text and text.
void AnswerRecovery(const QString& button, QString* seen) {
  QTimer::singleShot(0, [button, seen] {
    WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    *seen = box->windowTitle() + QLatin1Char('|') + box->informativeText() + QLatin1Char('|') + box->text();
    for (QAbstractButton* b : box->buttons()) {
      const bool discard = box->buttonRole(b) == QMessageBox::DestructiveRole;
      if (button == QStringLiteral("Discard") ? discard : b->text() == button) {
        b->click();
        return;
      }
    }
  });
}

void AnswerRecovery(bool restore, QString* seen) {
  AnswerRecovery(restore ? QStringLiteral("Restore") : QStringLiteral("Discard"), seen);
}

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString Data() { return dir.path() + QStringLiteral("/data"); }
  // Where the program keeps its copies, under the data folder the child was given.
  QString Folder() { return Data() + QStringLiteral("/Waystation/recovery"); }
  QString LibraryFile() { return dir.path() + QStringLiteral("/mine.asa"); }
  // Every file under the recovery folder, by name.
  QStringList FilesLeft() {
    QStringList names;
    QDirIterator it(Folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      names << it.fileName();
    }
    names.sort();
    return names;
  }
  // The folders of copies under the recovery folder.
  QStringList CopyFolders() {
    QStringList folders;
    for (const QString& name : QDir(Folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) folders << Folder() + QLatin1Char('/') + name;
    return folders;
  }

  // Starts a child and waits until its copy is written; `library` is named to it as given, from
  // `workingFolder` (the test's own when empty).
  void StartChild(QProcess& child, const QString& which, const QString& library, const QString& workingFolder = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), Data());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    child.setProcessEnvironment(env);
    if (!workingFolder.isEmpty()) child.setWorkingDirectory(workingFolder);
    // The parent's platform goes as an argument: Wine hands no QT_* variable on to a child.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), which, library, QStringLiteral("-platform"), QGuiApplication::platformName()});
    QVERIFY(child.waitForStarted());
    QVERIFY2(WaitFor([&] {
               child.waitForReadyRead(50);
               return child.peek(64).contains("kept");
             }),
             qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
  }

  void Kill(QProcess& child) {
    child.kill();  // SIGKILL: no destructor, no Close
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
  }

  // Runs the child until its copy is written, then kills it or lets it close.
  void RunChild(const QString& which, const QString& library = {}, const QString& workingFolder = {}) {
    QProcess child;
    StartChild(child, which, library.isEmpty() ? LibraryFile() : library, workingFolder);
    if (QTest::currentTestFailed()) return;
    if (which == QStringLiteral("close")) {
      QVERIFY(child.waitForFinished(10000));
      QCOMPARE(child.exitCode(), 0);
      return;
    }
    Kill(child);
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.path() + QStringLiteral("/test.ini"));
  }
  void cleanup() { QDir(Data()).removeRecursively(); }

  void restartAfterKill_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileShown");
    QTest::newRow("untitled, restored") << "untitled" << "" << true << "Untitled*" << "Untitled";
    QTest::newRow("library file, restored") << "file" << "" << true << "mine.asa*" << "/mine.asa";
    // Named relative to the killed run's working folder: still that file after the restart.
    QTest::newRow("library file named relative, restored") << "file" << "mine.asa" << true << "mine.asa*" << "/mine.asa";
    QTest::newRow("discarded") << "untitled" << "" << false << "" << "Untitled";
  }
  void restartAfterKill() {
    QFETCH(QString, which);
    QFETCH(QString, library);
    QFETCH(bool, restore);
    QFETCH(QString, title);
    QFETCH(QString, fileShown);
    RunChild(which, library, dir.path());
    QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));

    // What the killed window held, made again here.
    Library expected;
    FillBase(expected);
    DoWork(expected);

    ws::test::ListFixture f;
    f.ShowAndWait();
    QString seen;
    AnswerRecovery(restore, &seen);
    f.KeepRecovery(Folder(), std::chrono::milliseconds(20));
    QVERIFY2(seen.startsWith(QStringLiteral("Warning|Saved at ")), qPrintable(seen));
    QVERIFY2(seen.contains(fileShown), qPrintable(seen));
    const Library& now = f.session.Library();
    if (restore) {
      QVERIFY(now.Memory() == expected.Memory());
      QVERIFY(now.Globals() == expected.Globals());
      QVERIFY(now.ProgramBuffer() == expected.ProgramBuffer());
      QVERIFY(now.Origin() == expected.Origin());
      QVERIFY(now.BufferEdited());
      QVERIFY(f.rooms.document->HasUnsavedWork());
      QVERIFY(f.form.windowTitle().startsWith(title + QStringLiteral(" - ")));
      // Ctrl+S writes the file the work came from.
      if (which == QStringLiteral("file")) QCOMPARE(f.rooms.document->File(), PathOf(LibraryFile()));
      // The restore is one step: undone, the start-up contents are back.
      QCOMPARE(f.rooms.history->Stack().undoText(), QStringLiteral("Restore unsaved work"));
      QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));
    } else {
      QVERIFY(!f.rooms.document->HasUnsavedWork());
      QVERIFY(now.Memory() == Library().Memory());
      QVERIFY(!FilesLeft().contains(QStringLiteral("info.txt")));
    }

    // A Close removes every file, the lock too.
    if (f.rooms.document->HasUnsavedWork()) ws::test::Answer(QMessageBox::Discard);
    QVERIFY(f.form.close());
    QCOMPARE(FilesLeft(), QStringList());
  }

  // A run that ends through Close leaves nothing, and the next start asks nothing.
  // Ended by a signal during a Set All: it stops in order, and how far it came is said in the
  // status line, kept with the copy and shown with the next start's question.
  void endingDuringSetAllKeepsHowFarItCame() {
    ws::test::FormFixture f;
    QVERIFY(f.ConnectToEmulator());
    ui::RecoveryKeeper* keeper = f.KeepRecovery(Folder(), std::chrono::hours(1));
    DoWork(f.session.Library());
    TransferTimings slow = f.session.Transfers().Timings();
    slow.storeTime = std::chrono::milliseconds(20);
    f.session.Transfers().SetTimings(slow);
    QVERIFY(f.session.Transfers().StartSetAll());
    QVERIFY(WaitFor([&] { return f.Synth().MessagesReceived() >= 10; }));
    const ui::EndingWithoutClose ended = ui::EndWithoutClose(f.rooms, keeper, QStringLiteral("by SIGTERM"));
    QCOMPARE(f.session.Transfers().Running(), BulkTransfer::None);
    QVERIFY2(QRegularExpression(QStringLiteral("^Set All stopped by SIGTERM: programs 100–\\d+ are written, \\d+–499 not yet\\.$"))
                 .match(ended.stopped)
                 .hasMatch(),
             qPrintable(ended.stopped));
    QCOMPARE(f.Status(), ended.stopped);
    QVERIFY(ended.kept);
    const std::optional<RecoveredWork> work = ReadWorkCopy(keeper->Folder());
    QVERIFY(work && work->HasWork());
    QCOMPARE(QString::fromStdString(work->stopped), ended.stopped);
    QVERIFY(ui::RecoveryQuestion(*work, nullptr)->informativeText().contains(ended.stopped));
  }

  void closeLeavesNothing() {
    RunChild(QStringLiteral("close"));
    QCOMPARE(FilesLeft(), QStringList());
    ws::test::FormFixture f;
    f.KeepRecovery(Folder());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!f.rooms.document->HasUnsavedWork());
  }

  // Saving the work (or undoing it back to the file) removes the copy; new work writes it again.
  void savedWorkIsNotKept() {
    ws::test::FormFixture f;
    ui::RecoveryKeeper* keeper = f.KeepRecovery(Folder(), std::chrono::milliseconds(20));
    QSignalSpy written(keeper, &ui::RecoveryKeeper::written);
    f.session.Library().SetSlot(7, Numbered(7));
    QVERIFY(written.wait(5000));
    QVERIFY(FilesLeft().contains(QStringLiteral("library.asa")));
    QVERIFY(SaveLibraryFile(PathOf(LibraryFile()), f.session.Library().Globals(), f.session.Library().Memory()));
    f.rooms.document->MarkSaved(PathOf(LibraryFile()));
    QVERIFY(WaitFor([&] { return !FilesLeft().contains(QStringLiteral("info.txt")); }, 5000));
    f.session.Library().SetSlot(8, Numbered(8));
    QVERIFY(written.wait(5000));
    QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));
  }

  // A cut library file in the copy: the Program Buffer is restored, PC memory stays as it is, and
  // the damaged file is named and kept aside until a later start's Discard.
  void damagedFileIsSetAsideAndTheRestRestored() {
    RunChild(QStringLiteral("untitled"));
    QCOMPARE(CopyFolders().size(), 1);
    const QString folder = CopyFolders().first();
    QFile::resize(folder + QStringLiteral("/library.asa"), 100);
    const QByteArray cut = [&] {
      QFile file(folder + QStringLiteral("/library.asa"));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Library expected;
    FillBase(expected);
    DoWork(expected);
    {
      ws::test::ListFixture f;
      f.ShowAndWait();
      QString seen;
      AnswerRecovery(QStringLiteral("Restore"), &seen);
      f.KeepRecovery(Folder(), std::chrono::milliseconds(20));
      QVERIFY2(seen.contains(QStringLiteral("part of its copy is damaged")), qPrintable(seen));
      QVERIFY2(seen.contains(QStringLiteral("PC memory and the globals: %1/damaged-library.asa").arg(folder)), qPrintable(seen));
      QVERIFY2(seen.contains(QStringLiteral("Restore the Program Buffer, or discard it with the damaged files?")), qPrintable(seen));
      const Library& now = f.session.Library();
      QVERIFY(now.ProgramBuffer() == expected.ProgramBuffer());
      QVERIFY(now.Origin() == expected.Origin());
      QVERIFY(now.Memory() == Library().Memory());
      QVERIFY(!f.rooms.document->HasUnsavedWork());
      QFile aside(folder + QStringLiteral("/damaged-library.asa"));
      QVERIFY(aside.open(QIODevice::ReadOnly));
      QCOMPARE(aside.readAll(), cut);
      // The edit is dropped here, so that Close asks nothing.
      f.session.Library().SetProgramBuffer(now.Origin().program, BufferChange::Replaced, now.Origin().slot);
      QVERIFY(f.form.close());
    }
    QCOMPARE(FilesLeft(), QStringList{QStringLiteral("damaged-library.asa")});

    ws::test::ListFixture f;
    f.ShowAndWait();
    QString seen;
    AnswerRecovery(QStringLiteral("Discard"), &seen);
    f.KeepRecovery(Folder(), std::chrono::milliseconds(20));
    QVERIFY2(seen.contains(QStringLiteral("Keep the damaged files aside, or discard them?")), qPrintable(seen));
    QVERIFY(f.session.Library().ProgramBuffer() == Library().ProgramBuffer());
    QVERIFY(f.form.close());
    QCOMPARE(FilesLeft(), QStringList());
  }

  // Two windows killed: each kept its own copy; the next window offers the latest, and a window
  // started beside it the other.
  void eachWindowKeepsItsOwnCopy() {
    QProcess first;
    StartChild(first, QStringLiteral("untitled"), LibraryFile());
    QProcess second;
    StartChild(second, QStringLiteral("second"), LibraryFile());
    Kill(first);
    Kill(second);
    QCOMPARE(CopyFolders().size(), 2);

    ws::test::ListFixture latest;
    latest.ShowAndWait();
    QString seen;
    AnswerRecovery(QStringLiteral("Restore"), &seen);
    ui::RecoveryKeeper* keeper = latest.KeepRecovery(Folder(), std::chrono::milliseconds(20));
    QVERIFY2(seen.contains(QStringLiteral("1 more copy")), qPrintable(seen));
    QVERIFY(latest.session.Library().Slot(3) == Numbered(998));

    ws::test::ListFixture beside;
    beside.ShowAndWait();
    AnswerRecovery(QStringLiteral("Restore"), &seen);
    ui::RecoveryKeeper* other = beside.KeepRecovery(Folder(), std::chrono::milliseconds(20));
    QVERIFY2(!seen.contains(QStringLiteral("more cop")), qPrintable(seen));
    QVERIFY(beside.session.Library().Slot(3) == Numbered(999));
    QVERIFY(keeper->Keeps() && other->Keeps());
    QVERIFY(keeper->Folder() != other->Folder());

    for (ws::test::ListFixture* f : {&latest, &beside}) {
      ws::test::Answer(QMessageBox::Discard);
      QVERIFY(f->form.close());
    }
    QCOMPARE(FilesLeft(), QStringList());
  }
};

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
  QApplication application(argc, argv);
  RecoveryTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "RecoveryTest.moc"
