// The window's keys and its feedback: each file shortcut opens its command's dialog, typing in the
// list finds a row by name, every button has a tip (naming its key where it has one), the Load All
// button offers the recent library files, the status line reports each command's outcome, and
// focus does not come to rest on Close by itself.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QToolButton>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "ListFixture.h"
#include "files/ProgramFiles.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "ui/common/Preferences.h"
#include "ui/transfers/SetAllBackup.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::Numbered;
using ws::test::WaitFor;
using ws::test::WaitForSignal;

namespace {

std::filesystem::path In(const QString& dir, const QString& name) {
  return std::filesystem::path(QFile::encodeName(dir + QLatin1Char('/') + name).toStdString());
}

// The name of the next modal file dialog, which is then cancelled.
void CancelFileDialog(QString* seen) {
  QTimer::singleShot(0, [seen] {
    WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      *seen = dialog->objectName();
      dialog->reject();
    }
  });
}

struct StatusCase {
  const char* name;
  std::function<void(ListFixture&, const QString& dir)> run;
  QString expected;  // the status line starts with this
};

void Click(ListFixture& f, const char* button) { QTest::mouseClick(f.Find<QPushButton>(button), Qt::LeftButton); }

const std::vector<StatusCase>& StatusCases() {
  static const std::vector<StatusCase> cases = {
      {"Get Curr Sound",
       [](ListFixture& f, const QString&) {
         QSignalSpy arrived(&f.session.Dispatcher(), &Dispatcher::currentSoundArrived);
         Click(f, "BtnGetCurrSound");
         QVERIFY(WaitForSignal(arrived, 5000));
       },
       QStringLiteral("Current sound received")},
      {"Get Program nr",
       [](ListFixture& f, const QString&) {
         QSignalSpy arrived(&f.session.Dispatcher(), &Dispatcher::programArrived);
         f.Find<ui::ValueBox>("udProgramNumber")->setValue(150);
         Click(f, "BtnGetProgNr");
         QVERIFY(WaitForSignal(arrived, 5000));
       },
       QStringLiteral("Program 150 received")},
      {"Get All",
       [](ListFixture& f, const QString&) {
         QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
         Click(f, "BtnGetAll");
         QVERIFY(WaitForSignal(finished, 20000));
       },
       QStringLiteral("Get All: 400 programs and the global settings received in ")},
      {"Set All",
       [](ListFixture& f, const QString&) {
         QSignalSpy finished(&f.session.Transfers(), &Transfers::setAllFinished);
         QTimer::singleShot(0, [] {  // Yes, without the verify, whose report would follow
           WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
           box->checkBox()->setChecked(false);
           box->button(QMessageBox::Yes)->click();
         });
         Click(f, "BtnSetAll");
         QVERIFY(WaitForSignal(finished, 30000));
       },
       QStringLiteral("Set All: 400 programs sent in ")},
      {"no reply",
       [](ListFixture& f, const QString&) {
         SynthFaults faults;
         faults.answerLimit = 0;
         f.midi.Emulator(Flavour::AStation).Model().SetFaults(faults);
         QSignalSpy failed(&f.session.Transfers(), &Transfers::errorOccurred);
         Click(f, "BtnGetCurrSound");
         QVERIFY(WaitForSignal(failed, 10000));
       },
       QStringLiteral("Get Curr Sound: no reply from the synthesizer")},
      {"output lost",
       [](ListFixture& f, const QString&) {
         f.midi.Emulator(Flavour::AStation).SetVanishAfter(0);
         Click(f, "BtnSetCurrSound");
         QVERIFY(WaitFor([&] { return !f.midi.IsOutputOpen(); }, 5000));
       },
       QStringLiteral("Output port lost")},
      {"Save All",
       [](ListFixture& f, const QString& dir) {
         f.rooms.document->MarkSaved(In(dir, QStringLiteral("keys.asa")));
         f.session.Library().SetSlot(3, Numbered(3));
         f.form.activateWindow();
         QVERIFY(QTest::qWaitForWindowActive(&f.form));
         QTest::keyClick(&f.form, Qt::Key_S, Qt::ControlModifier);
       },
       QStringLiteral("Saved keys.asa")},
      {"Load All",
       [](ListFixture& f, const QString& dir) {
         QVERIFY(SaveLibraryFile(In(dir, QStringLiteral("other.asa")), f.session.Library().Globals(),
                                 f.session.Library().Memory()));
         f.rooms.files->OpenFile(dir + QStringLiteral("/other.asa"));
       },
       QStringLiteral("Loaded other.asa")},
  };
  return cases;
}

}  // namespace

class KeysTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ListFixture> f;
  QTemporaryDir dir;

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTest::keyClick(&f->form, key, modifiers);
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    ui::UsePreferencesFile(dir.path() + QStringLiteral("/keys.ini"));
  }
  void init() {
    ui::Preferences().clear();
    // A plain Set All: the backup and the verify have suites of their own.
    ui::Preferences().setValue(QString::fromLatin1(ui::kBackupBeforeSetAllKey), false);
    ui::Preferences().setValue(QString::fromLatin1(ui::kVerifyAfterSetAllKey), false);
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    TransferTimings fast;
    fast.getAllPause = std::chrono::milliseconds(2);
    fast.retryInterval = std::chrono::milliseconds(50);
    fast.replyTimeout = std::chrono::milliseconds(200);
    fast.storeTime = std::chrono::milliseconds(1);
    f->session.Transfers().SetTimings(fast);
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    for (int slot = 0; slot < kProgramCount; ++slot) f->session.Library().SetSlot(slot, Numbered(slot + 100));
    f->rooms.document->MarkSaved({});
    f->ShowAndWait();
    f->List()->SelectRow(7);
  }
  void cleanup() {
    if (f->rooms.document->HasUnsavedWork()) f->rooms.document->MarkSaved({});
    f.reset();
  }

  // Each file key opens its command's dialog; Ctrl+S asks where only while there is no file yet.
  void fileKeysOpenTheirDialogs_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "odLoadAll";
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "sdSaveAll";
    QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::ShiftModifier) << "odLoadSingle";
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "sdSaveSingle";
  }
  void fileKeysOpenTheirDialogs() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, dialog);
    QString seen;
    CancelFileDialog(&seen);
    Key(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, dialog);
  }

  // Typing finds the next row by name, from the selected one on, whichever column was clicked.
  void typeAheadByName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("slot");
    QTest::newRow("whole name") << "Sound 250" << 150;
    QTest::newRow("any case") << "sound 3" << 200;  // "Sound 3.." after row 7: the first is slot 200
    QTest::newRow("renamed row") << "warm" << 42;
  }
  void typeAheadByName() {
    QFETCH(QString, typed);
    QFETCH(int, slot);
    AStation warm = Numbered(1);
    SetProgramName(warm, "Warm Pad");
    f->session.Library().SetSlot(42, warm);
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    f->List()->setFocus();
    QTest::keyClicks(f->List(), typed);
    QCOMPARE(f->List()->SelectedSlot(), slot);
  }

  // Every button says what it does; those with a key name it.
  void everyButtonHasATip() {
    for (QPushButton* button : f->form.findChildren<QPushButton*>()) {
      if (button->window() != &f->form) continue;
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"BtnLoadAll", "Ctrl+O"},        {"BtnSaveAll", "Ctrl+S"},       {"BtnLoadSingle", "Ctrl+Shift+O"},
        {"BtnSaveSingle", "Ctrl+Shift+S"}, {"BitBtn1", "Ctrl+Q"},        {"BtnUndo", "Ctrl+Z"},
        {"BtnRedo", "Ctrl+Y"}};
    for (const auto& [name, key] : keys) {
      QVERIFY2(f->Find<QPushButton>(name)->toolTip().contains(QString::fromLatin1(key)), name);
    }
  }

  // The last 8 library files loaded or saved, the latest first, on the Load All button's menu;
  // choosing one loads it.
  void recentFiles() {
    for (int i = 1; i <= 10; ++i) {
      const QString name = QStringLiteral("lib%1.asa").arg(i);
      AStation marker = Numbered(i);
      f->session.Library().SetSlot(0, marker);
      QVERIFY(SaveLibraryFile(In(dir.path(), name), f->session.Library().Globals(), f->session.Library().Memory()));
      f->rooms.document->MarkSaved(In(dir.path(), name));
    }
    f->rooms.document->MarkSaved(In(dir.path(), QStringLiteral("lib4.asa")));  // again: moves to the top
    const QStringList recent = ui::RecentLibraryFiles();
    QCOMPARE(recent.size(), 8);
    QCOMPARE(QFileInfo(recent[0]).fileName(), QStringLiteral("lib4.asa"));
    QCOMPARE(QFileInfo(recent[1]).fileName(), QStringLiteral("lib10.asa"));
    QCOMPARE(QFileInfo(recent[7]).fileName(), QStringLiteral("lib3.asa"));

    // The arrow beside Load All opens the same menu as a right-click on it.
    for (const bool arrow : {false, true}) {
      if (arrow) {
        QTest::mouseClick(f->Find<QToolButton>("BtnRecentFiles"), Qt::LeftButton);
      } else {
        auto* button = f->Find<QPushButton>("BtnLoadAll");
        emit button->customContextMenuRequested(button->rect().center());
      }
      auto* menu = f->form.findChild<QMenu*>(QStringLiteral("RecentFiles"));
      QVERIFY(menu != nullptr);
      QCOMPARE(menu->actions().size(), 10);  // the files, a separator, "Reopen the last library at start"
      QCOMPARE(menu->actions()[2]->text(), QStringLiteral("lib9.asa"));
      QVERIFY(menu->actions()[9]->isChecked());
      if (arrow) {
        menu->actions()[2]->trigger();
        QVERIFY(f->session.Library().Slot(0) == Numbered(9));
        QVERIFY(f->form.windowTitle().startsWith(QStringLiteral("lib9.asa - ")));
      }
      menu->close();
      delete menu;
    }
  }

  // At start the last library opens again, unless work was restored, a file was opened or the
  // user switched it off; a library that is gone is named on the status line.
  void reopensTheLastLibraryAtStart() {
    const std::filesystem::path last = In(dir.path(), QStringLiteral("last.asa"));
    f->session.Library().SetSlot(0, Numbered(7));
    QVERIFY(SaveLibraryFile(last, f->session.Library().Globals(), f->session.Library().Memory()));
    f->rooms.document->MarkSaved(last);
    const auto startAfresh = [&] {
      f.reset();
      f = std::make_unique<ListFixture>();
      f->rooms.files->ReopenLastLibrary();
    };
    startAfresh();
    QVERIFY(f->session.Library().Slot(0) == Numbered(7));
    QVERIFY(f->form.windowTitle().startsWith(QStringLiteral("last.asa - ")));

    f.reset();
    f = std::make_unique<ListFixture>();
    f->session.Library().SetSlot(3, Numbered(2));  // work restored from the last run
    f->rooms.files->ReopenLastLibrary();
    QVERIFY(f->session.Library().Slot(0) != Numbered(7));

    ws::ui::Preferences().setValue(QStringLiteral("files/reopenLast"), false);
    startAfresh();
    QVERIFY(f->session.Library().Slot(0) != Numbered(7));
    ws::ui::Preferences().remove(QStringLiteral("files/reopenLast"));

    QVERIFY(std::filesystem::remove(last));
    startAfresh();
    QVERIFY(f->session.Library().Slot(0) != Numbered(7));
    QVERIFY2(f->Status().startsWith(QStringLiteral("The last library, ")), qPrintable(f->Status()));
  }

  void statusReportsOutcome_data() {
    QTest::addColumn<int>("command");
    for (std::size_t i = 0; i < StatusCases().size(); ++i) QTest::newRow(StatusCases()[i].name) << static_cast<int>(i);
  }
  void statusReportsOutcome() {
    QFETCH(int, command);
    const StatusCase& c = StatusCases()[static_cast<std::size_t>(command)];
    c.run(*f, dir.path());
    QVERIFY2(WaitFor([&] { return f->Status().startsWith(c.expected); }, 5000), qPrintable(f->Status()));
  }

  // A cancelled Set All disables the focused Cancel button; the focus goes to the list, not to
  // Close, and a Space press after it closes nothing.
  void focusNeverFallsOnClose() {
    ws::test::Answer(QMessageBox::Yes);
    Click(*f, "BtnSetAll");
    QVERIFY(f->session.Transfers().Running() == BulkTransfer::SetAll);
    auto* cancel = f->Find<QPushButton>("BtnCancelTransfer");
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    cancel->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(cancel, Qt::Key_Space);
    QCOMPARE(f->session.Transfers().Running(), BulkTransfer::None);
    QVERIFY(QApplication::focusWidget() != f->Find<QWidget>("BitBtn1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(f->form.isVisible());
  }
};

QTEST_MAIN(KeysTest)
#include "KeysTest.moc"
