// Crash recovery: a window with unsaved work is killed (SIGKILL) while its copies are on disk;
// the next start offers them and restores the exact bytes and the unsaved mark, or discards them.
// A run that ends through Close leaves nothing to offer.
//
// The test binary is its own child: `RecoveryTest --child CASE LIBRARY` runs a window with the
// work of CASE, says "kept" once its copy is written and waits to be killed (or, for "close",
// closes the window).

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ListFixture.h"
#include "files/ProgramFiles.h"
#include "ui/Preferences.h"
#include "ui/Recovery.h"
#include "ui/UndoHistory.h"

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

void DoWork(Library& library) {
  library.SetSlot(3, Numbered(999));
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
  ui::RecoveryKeeper* keeper = ui::KeepRecovery(f.form, ui::DefaultRecoveryFolder(), std::chrono::milliseconds(20));
  Library& library = f.session.Library();
  FillBase(library);
  if (which == QStringLiteral("file")) {
    if (!SaveLibraryFile(PathOf(libraryFile), library.Globals(), library.Memory())) return 3;
    f.form.document().MarkSaved(PathOf(libraryFile));
  }
  DoWork(library);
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

// Clicks "Restore" or "Discard" in the recovery question once it is up, noting its text.
void AnswerRecovery(bool restore, QString* seen) {
  QTimer::singleShot(0, [restore, seen] {
    WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    *seen = box->windowTitle() + QLatin1Char('|') + box->informativeText();
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == (restore ? QStringLiteral("Restore") : QStringLiteral("&Discard")) ||
          (!restore && box->buttonRole(button) == QMessageBox::DestructiveRole)) {
        button->click();
        return;
      }
    }
  });
}

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString Data() { return dir.path() + QStringLiteral("/data"); }
  // Where the program keeps its copies, under the data folder the child was given.
  QString Folder() { return Data() + QStringLiteral("/Waystation/recovery"); }
  QString LibraryFile() { return dir.path() + QStringLiteral("/mine.asa"); }
  QStringList FilesLeft() { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden); }

  // Runs the child until its copy is written, then kills it or lets it close.
  void RunChild(const QString& which) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), Data());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), which, LibraryFile()});
    QVERIFY(child.waitForStarted());
    QVERIFY2(WaitFor([&] {
               child.waitForReadyRead(50);
               return child.peek(64).contains("kept");
             }),
             qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
    if (which == QStringLiteral("close")) {
      QVERIFY(child.waitForFinished(10000));
      QCOMPARE(child.exitCode(), 0);
      return;
    }
    child.kill();  // SIGKILL: no destructor, no Close
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.path() + QStringLiteral("/test.ini"));
  }
  void cleanup() { QDir(Data()).removeRecursively(); }

  void restartAfterKill_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileShown");
    QTest::newRow("untitled, restored") << "untitled" << true << "Untitled*" << "Untitled";
    QTest::newRow("library file, restored") << "file" << true << "mine.asa*" << "/mine.asa";
    QTest::newRow("discarded") << "untitled" << false << "" << "Untitled";
  }
  void restartAfterKill() {
    QFETCH(QString, which);
    QFETCH(bool, restore);
    QFETCH(QString, title);
    QFETCH(QString, fileShown);
    RunChild(which);
    QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));

    // What the killed window held, made again here.
    Library expected;
    FillBase(expected);
    DoWork(expected);

    ws::test::ListFixture f;
    f.ShowAndWait();
    QString seen;
    AnswerRecovery(restore, &seen);
    ui::KeepRecovery(f.form, Folder(), std::chrono::milliseconds(20));
    QVERIFY2(seen.startsWith(QStringLiteral("Warning|Saved at ")), qPrintable(seen));
    QVERIFY2(seen.contains(fileShown), qPrintable(seen));
    const Library& library = f.session.Library();
    if (restore) {
      QVERIFY(library.Memory() == expected.Memory());
      QVERIFY(library.Globals() == expected.Globals());
      QVERIFY(library.ProgramBuffer() == expected.ProgramBuffer());
      QVERIFY(library.Origin() == expected.Origin());
      QVERIFY(library.BufferEdited());
      QVERIFY(f.form.document().HasUnsavedWork());
      QVERIFY(f.form.windowTitle().startsWith(title + QStringLiteral(" - ")));
      // The restore is one step: undone, the start-up contents are back.
      QCOMPARE(f.form.History().Stack().undoText(), QStringLiteral("Restore unsaved work"));
      QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));
    } else {
      QVERIFY(!f.form.document().HasUnsavedWork());
      QVERIFY(library.Memory() == Library().Memory());
      QVERIFY(!FilesLeft().contains(QStringLiteral("info.txt")));
    }

    // A Close removes every file, the lock too.
    if (f.form.document().HasUnsavedWork()) ws::test::Answer(QMessageBox::Discard);
    QVERIFY(f.form.close());
    QCOMPARE(FilesLeft(), QStringList());
  }

  // A run that ends through Close leaves nothing, and the next start asks nothing.
  void closeLeavesNothing() {
    RunChild(QStringLiteral("close"));
    QCOMPARE(FilesLeft(), QStringList());
    ws::test::FormFixture f;
    ui::KeepRecovery(f.form, Folder());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!f.form.document().HasUnsavedWork());
  }

  // Saving the work (or undoing it back to the file) removes the copy; new work writes it again.
  void savedWorkIsNotKept() {
    ws::test::FormFixture f;
    ui::RecoveryKeeper* keeper = ui::KeepRecovery(f.form, Folder(), std::chrono::milliseconds(20));
    QSignalSpy written(keeper, &ui::RecoveryKeeper::written);
    f.session.Library().SetSlot(7, Numbered(7));
    QVERIFY(written.wait(5000));
    QVERIFY(FilesLeft().contains(QStringLiteral("library.asa")));
    QVERIFY(SaveLibraryFile(PathOf(LibraryFile()), f.session.Library().Globals(), f.session.Library().Memory()));
    f.form.document().MarkSaved(PathOf(LibraryFile()));
    QVERIFY(WaitFor([&] { return !FilesLeft().contains(QStringLiteral("info.txt")); }, 5000));
    f.session.Library().SetSlot(8, Numbered(8));
    QVERIFY(written.wait(5000));
    QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));
  }

  // A second window while the first runs keeps nothing and offers nothing: the copies are the first's.
  void secondWindowLeavesTheFolderAlone() {
    ws::test::FormFixture first;
    ui::RecoveryKeeper* keeper = ui::KeepRecovery(first.form, Folder(), std::chrono::milliseconds(20));
    QSignalSpy written(keeper, &ui::RecoveryKeeper::written);
    first.session.Library().SetSlot(7, Numbered(7));
    QVERIFY(written.wait(5000));
    ws::test::FormFixture second;
    ui::RecoveryKeeper* other = ui::KeepRecovery(second.form, Folder(), std::chrono::milliseconds(20));
    QVERIFY(!other->Keeps());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(keeper->Keeps());
    QVERIFY(FilesLeft().contains(QStringLiteral("info.txt")));
  }
};

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
  QApplication application(argc, argv);
  RecoveryTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "RecoveryTest.moc"
