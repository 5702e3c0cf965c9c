// The program list in the window: the first display, when a return to the window rebuilds it,
// double-click, the context menu and its Copy, Paste and Initialize, the Program Buffer's two
// buttons, sorting by the headers, dragging rows, "Update Sorting", the "Main" drop, and the
// list kept current by dumps from the emulated synthesizer.

#include <QDrag>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ListFixture.h"
#include "app/AboutBox.h"
#include "app/Version.h"
#include "library/ProgramRow.h"
#include "midi/EmulatedSynth.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::Numbered;
using ws::test::WaitFor;
using ws::test::WaitForSignal;

namespace {

QString ModeText(const AStation& record) { return QString::fromStdString(RowTexts(record).mode); }

}  // namespace

class LibrarianTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ListFixture> f;

  void Connect() {
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
  }
  SynthModel& Synth() { return f->midi.Emulator(Flavour::AStation).Model(); }
  void ClickHeader(int column) {
    QHeaderView* header = f->List()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  void Select(int row) { f->List()->SelectRow(row); }

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    for (int slot = 0; slot < kProgramCount; ++slot) f->session.Library().SetSlot(slot, Numbered(slot + 100));
  }
  void cleanup() { f.reset(); }

  // The first display builds 400 rows in slot order, selects program 100 and copies it into the
  // Program Buffer without showing it in the controls.
  void firstDisplay() {
    const AStation shown = f->Store();
    QCOMPARE(f->List()->SelectedRow(), -1);
    QSignalSpy activated(&f->form, &ui::MainWindow::formActivated);
    QSignalSpy resets(&f->Model(), &QAbstractItemModel::modelReset);
    QSignalSpy rowChanges(&f->Model(), &QAbstractItemModel::dataChanged);
    f->ShowAndWait();
    QCOMPARE(activated.size(), 1);
    QCOMPARE(resets.size(), 1);  // one reset, not 400 row updates
    QCOMPARE(rowChanges.size(), 0);
    QCOMPARE(f->Model().rowCount(), 400);
    QCOMPARE(f->N(0), QStringLiteral("100"));
    QCOMPARE(f->N(399), QStringLiteral("499"));
    QCOMPARE(f->Text(0, ColName), QStringLiteral("Sound 100"));
    QCOMPARE(f->List()->SelectedRow(), 0);
    QVERIFY(f->Store() == shown);  // the editor keeps its program

    ui::ProgramListView* list = f->List();
    QList<int> widths;
    for (int c = 0; c < 8; ++c) widths << list->columnWidth(c);
    QCOMPARE(widths, (QList<int>{28, 80, 70, 46, 22, 32, 20, 19}));
    QCOMPARE(list->size(), QSize(188, 532));
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list->showGrid());
    QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
             list->palette().color(QPalette::Active, QPalette::Highlight));
  }

  // A return from another window of the program rebuilds the list (a sort not written back is
  // lost); popups, message boxes, file dialogs and other applications do not.
  void returnToTheWindow_data() {
    QTest::addColumn<QString>("away");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("about box") << "about" << true;
    QTest::newRow("message box") << "message" << false;
    QTest::newRow("file dialog") << "file" << false;
    QTest::newRow("context menu") << "menu" << false;
    QTest::newRow("another application") << "other" << false;
  }
  void returnToTheWindow() {
    QFETCH(QString, away);
    QFETCH(bool, rebuilt);
    f->ShowAndWait();
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    ClickHeader(ColN);
    QCOMPARE(f->N(0), QStringLiteral("499"));
    QSignalSpy activated(&f->form, &ui::MainWindow::formActivated);

    // A dialog counts as active while its owner is; only the focus shows the switch.
    const auto focused = [](QWidget& window) {
      return WaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, 5000);
    };
    const auto visit = [&](QWidget& window) {
      window.show();
      window.activateWindow();
      QVERIFY(focused(window));
      window.close();
      f->form.activateWindow();
      QVERIFY(focused(f->form));
    };
    if (away == QStringLiteral("about")) {
      app::TAboutBoxA box(app::ReadProgramVersion(), &f->form);
      visit(box);
    } else if (away == QStringLiteral("message")) {
      QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("?"), QMessageBox::Ok, &f->form);
      visit(box);
    } else if (away == QStringLiteral("file")) {
      QFileDialog dialog(&f->form);
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      visit(dialog);
    } else if (away == QStringLiteral("menu")) {
      f->rooms.list->Menu()->popup(f->form.mapToGlobal(QPoint(40, 200)));
      QVERIFY(QTest::qWaitForWindowExposed(f->rooms.list->Menu()));
      f->rooms.list->Menu()->close();
      f->form.activateWindow();
      QVERIFY(focused(f->form));
    } else {
      // The system takes the focus from the application and gives it back.
      emit qGuiApp->focusWindowChanged(nullptr);
      emit qGuiApp->focusWindowChanged(f->form.windowHandle());
    }
    QTest::qWait(20);
    QCOMPARE(activated.size(), rebuilt ? 1 : 0);
    QCOMPARE(f->N(0), rebuilt ? QStringLiteral("100") : QStringLiteral("499"));
  }

  // Double-click shows the row's program in the editor; nothing is sent, PC memory stays.
  void doubleClick() {
    Connect();
    f->ShowAndWait();
    const auto memory = f->session.Library().Memory();
    const std::size_t sent = Synth().MessagesReceived();
    const QPoint at = f->RowPoint(42);
    QTest::mouseClick(f->List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f->List()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(f->session.Library().ProgramBuffer() == memory[42]);
    QVERIFY(f->Store() == memory[42]);
    QCOMPARE(f->Find<QLineEdit>("ebProgramName")->text(), QStringLiteral("Sound 142"));
    QVERIFY(f->session.Library().Memory() == memory);
    QTest::qWait(20);
    QCOMPARE(Synth().MessagesReceived(), sent);
  }

  void contextMenu_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("copied");
    QTest::newRow("no row selected") << false << false;
    QTest::newRow("row, empty clipboard") << true << false;
    QTest::newRow("row and clipboard") << true << true;
    QTest::newRow("clipboard, no row") << false << true;
  }
  void contextMenu() {
    QFETCH(bool, selected);
    QFETCH(bool, copied);
    f->ShowAndWait();
    if (copied) f->session.Library().SetClipboard(AStation{});
    if (!selected) f->List()->clearSelection();
    QWidget* viewport = f->List()->viewport();
    const QPoint at = f->RowPoint(3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = f->rooms.list->Menu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QStringList items;
    QString enabled;
    for (QAction* a : menu->actions()) {
      items << a->text();
      if (!a->isSeparator()) enabled += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    menu->close();
    QCOMPARE(items, (QStringList{"Copy", "Paste", "Copy as text", "", "Initialize", "", "Load Single...",
                                 "Save Single...", "", "Import SysEx...", "Export SysEx...", "", "Differences...", "",
                                 "Blend with...", "Find similar...", "Name from sound", "Name all unnamed",
                                 "Guess categories"}));
    const QChar s = selected ? QLatin1Char('1') : QLatin1Char('0');
    const QChar p = selected && copied ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(enabled, QString(s) + p + s + s + s + s + QStringLiteral("11") + s + s + s + s + QStringLiteral("11"));
  }

  // Copy program 105, initialize it, paste into 107 and 109: both get the record as copied.
  void copyInitializePaste() {
    f->ShowAndWait();
    const AStation original = f->session.Library().Slot(5);
    const AStation buffer = f->session.Library().ProgramBuffer();
    const auto trigger = [&](const char* name) { f->rooms.list->Menu()->findChild<QAction*>(name)->trigger(); };
    Select(5);
    trigger("Copy1");
    trigger("Initialize1");
    AStation initialized;
    InitProgram(initialized);
    QVERIFY(f->session.Library().Slot(5) == initialized);
    QVERIFY(!f->Model().SuggestedName(5).isEmpty());  // the unnamed default shows its suggestion
    QCOMPARE(f->Text(5, ColName), f->Model().SuggestedName(5));
    for (int row : {7, 9}) {
      Select(row);
      trigger("Paste1");
      QVERIFY(f->session.Library().Slot(row) == original);
      QCOMPARE(f->Text(row, ColName), QStringLiteral("Sound 105"));
    }
    QVERIFY(f->session.Library().Slot(8) == Numbered(108));
    QVERIFY(f->session.Library().ProgramBuffer() == buffer);
  }

  // "Initialize" resets the Program Buffer and the editor only; "Copy to selected PC Memory"
  // stores what the controls show, edits never sent included.
  void programBufferButtons() {
    Connect();
    f->ShowAndWait();
    const auto memory = f->session.Library().Memory();
    QTest::mouseClick(f->Find<QPushButton>("BitBtnInitialize"), Qt::LeftButton);
    AStation initialized;
    InitProgram(initialized);
    QVERIFY(f->session.Library().ProgramBuffer() == initialized);
    QVERIFY(f->session.Library().Memory() == memory);

    f->Show(Numbered(300));
    f->Find<ui::ValueBox>("udVoiceLevel")->setValue(3);
    f->Find<QLineEdit>("ebProgramName")->setText(QStringLiteral("Edited"));
    Select(12);
    const std::size_t sent = Synth().MessagesReceived();
    QTest::mouseClick(f->Find<QPushButton>("BitBtnCopyBuff"), Qt::LeftButton);
    QVERIFY(f->session.Library().Slot(12) == f->Store());
    QCOMPARE(f->session.Library().Slot(12).params[125], Byte{3});
    QCOMPARE(f->Text(12, ColName), QStringLiteral("Edited"));
    QVERIFY(f->session.Library().Slot(11) == memory[11]);
    QTest::qWait(20);
    QCOMPARE(Synth().MessagesReceived(), sent);
  }

  // Header clicks follow the rule; the selection stays on its program.
  void sortByHeaders() {
    f->ShowAndWait();
    Select(10);
    ClickHeader(ColN);
    QCOMPARE(f->N(0), QStringLiteral("499"));
    QCOMPARE(f->List()->SelectedSlot(), 10);
    QCOMPARE(f->List()->SelectedRow(), 389);
    QVERIFY(f->List()->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(f->List()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    ClickHeader(ColN);
    QCOMPARE(f->N(0), QStringLiteral("100"));
    ClickHeader(ColMode);
    for (int row = 1; row < 400; ++row) {
      QVERIFY(QString::compare(f->Text(row - 1, ColMode), f->Text(row, ColMode), Qt::CaseInsensitive) <= 0);
    }
    ClickHeader(ColMode);
    QVERIFY(QString::compare(f->Text(0, ColMode), f->Text(399, ColMode), Qt::CaseInsensitive) > 0);
    // PC memory is untouched by sorting.
    QVERIFY(f->session.Library().Slot(0) == Numbered(100));
  }

  // Program 120 dropped on 105 lands before it; "Update Sorting" makes it program 105 and moves
  // 105..119 to 106..120. "No" changes nothing.
  void dragThenUpdateSorting() {
    f->ShowAndWait();
    const auto memory = f->session.Library().Memory();
    const auto data = f->RowData(20);
    QVERIFY(ws::test::Drop(f->List()->viewport(), f->RowPoint(5), data.get()));
    QCOMPARE(f->N(5), QStringLiteral("120"));
    QCOMPARE(f->N(6), QStringLiteral("105"));
    QCOMPARE(f->N(20), QStringLiteral("119"));
    QCOMPARE(f->N(21), QStringLiteral("121"));
    QVERIFY(f->session.Library().Memory() == memory);

    QString question;
    ws::test::Answer(QMessageBox::No, &question);
    QTest::mouseClick(f->Find<QPushButton>("BtnUpdateSorting"), Qt::LeftButton);
    QCOMPARE(question, QStringLiteral("Warning|You are going to move sound PROGRAMS into different PC memory "
                                      "locations.\nAre you sure you want to proceed?"));
    QVERIFY(f->session.Library().Memory() == memory);
    QCOMPARE(f->N(5), QStringLiteral("120"));

    ws::test::Answer(QMessageBox::Yes);
    QTest::mouseClick(f->Find<QPushButton>("BtnUpdateSorting"), Qt::LeftButton);
    const auto& now = f->session.Library().Memory();
    QVERIFY(now[5] == memory[20]);
    for (int program = 106; program <= 120; ++program) QVERIFY(now[program - 100] == memory[program - 101]);
    QVERIFY(now[4] == memory[4]);
    QVERIFY(now[21] == memory[21]);
    for (int row = 0; row < 400; ++row) QCOMPARE(f->N(row).toInt(), row + 100);
    QCOMPARE(f->Text(5, ColName), QStringLiteral("Sound 120"));
    QCOMPARE(f->List()->SelectedRow(), 0);
  }

  // A drag only starts once the pointer has moved past the drag distance.
  void dragStartsPastTheDragDistance() {
    f->ShowAndWait();
    QWidget* viewport = f->List()->viewport();
    const QPoint at = f->RowPoint(30);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseMove(viewport, at + QPoint(0, 1));
    QVERIFY(f->List()->findChild<QDrag*>() == nullptr);
    QTest::mouseMove(viewport, at + QPoint(0, QApplication::startDragDistance() + 4));
    auto* drag = f->List()->findChild<QDrag*>();
    QVERIFY(drag != nullptr);
    QCOMPARE(f->Model().DraggedSlot(drag->mimeData()), 30);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  }

  // On itself a row stays; a foreign row or text is refused.
  void dropsThatChangeNothing_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("taken");
    QTest::newRow("onto itself") << "self" << true;
    QTest::newRow("row of another list") << "foreign" << false;
    QTest::newRow("text") << "text" << false;
  }
  void dropsThatChangeNothing() {
    QFETCH(QString, source);
    QFETCH(bool, taken);
    f->ShowAndWait();
    const RowOrder before = f->Model().Order();
    std::array<AStation, kProgramCount> otherMemory{};
    ui::ProgramListModel other(otherMemory);
    std::unique_ptr<QMimeData> data;
    if (source == QStringLiteral("self")) {
      data = f->RowData(12);
    } else if (source == QStringLiteral("foreign")) {
      data.reset(other.mimeData({other.index(20, 0)}));
    } else {
      data = std::make_unique<QMimeData>();
      data->setText(QStringLiteral("120"));
    }
    QCOMPARE(ws::test::Drop(f->List()->viewport(), f->RowPoint(12), data.get()), taken);
    QVERIFY(f->Model().Order() == before);
  }

  // A row dropped on "Main" itself becomes the Program Buffer and is sent as the current sound;
  // the controls inside the group and foreign data take no drop.
  void dropOnMain() {
    Connect();
    f->ShowAndWait();
    QGroupBox* main = f->rooms.widgets->editor.mainGroup;
    QPoint free(-1, -1);
    for (int y = main->height() - 3; y > 0 && free.x() < 0; --y) {
      for (int x = 3; x < main->width() - 3; ++x) {
        if (main->childAt(x, y) == nullptr) {
          free = QPoint(x, y);
          break;
        }
      }
    }
    QVERIFY(free.x() >= 0);
    const auto memory = f->session.Library().Memory();
    const AStation before = f->session.Library().ProgramBuffer();
    QWidget* control = f->Find("udVoiceLevel");
    const QPoint onControl = control->mapTo(main, control->rect().center());
    QVERIFY(!ws::test::Drop(main, onControl, f->RowData(7).get()));
    QMimeData text;
    text.setText(QStringLiteral("7"));
    QVERIFY(!ws::test::Drop(main, free, &text));
    QVERIFY(f->session.Library().ProgramBuffer() == before);

    ClickHeader(ColN);  // the row of program 107 is now row 392
    QVERIFY(ws::test::Drop(main, free, f->RowData(392).get()));
    QVERIFY(f->session.Library().ProgramBuffer() == memory[7]);
    QVERIFY(f->Store() == memory[7]);
    QVERIFY(WaitFor([&] { return Synth().CurrentSound().params == memory[7].params; }, 5000));
    QVERIFY(f->session.Library().Memory() == memory);
    QCOMPARE(f->N(0), QStringLiteral("499"));
  }

  // A current-sound dump goes into the selected row's slot, whatever the order shown.
  void currentSoundIntoSelectedSlot() {
    Connect();
    f->ShowAndWait();
    ClickHeader(ColN);
    Select(2);  // program 497
    Synth().CurrentSound() = EmulatedProgram(222);
    QTest::mouseClick(f->Find<QPushButton>("BtnGetCurrSound"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return f->session.Library().Slot(397).params == EmulatedProgram(222).params; }, 5000));
    QVERIFY(f->session.Library().Slot(397) == f->session.Library().ProgramBuffer());  // the whole Program Buffer
    QCOMPARE(f->Text(2, ColMode), ModeText(EmulatedProgram(222)));
    QVERIFY(f->session.Library().Slot(396) == Numbered(496));
  }

  // The end of Get All rebuilds the list: slot order, program 100 selected, the new sounds.
  void getAllRebuildsTheList() {
    TransferTimings fast;
    fast.getAllPause = std::chrono::milliseconds(2);
    f->session.Transfers().SetTimings(fast);
    Connect();
    f->ShowAndWait();
    ClickHeader(ColName);
    ClickHeader(ColName);
    QCOMPARE(f->N(0), QStringLiteral("499"));
    f->rooms.document->MarkSaved({});
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QTest::mouseClick(f->Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitForSignal(finished, 20000));
    QCOMPARE(f->N(0), QStringLiteral("100"));
    QCOMPARE(f->List()->SelectedRow(), 0);
    for (int row = 0; row < 400; ++row) QCOMPARE(f->Text(row, ColMode), ModeText(Synth().Programs()[row]));
    QVERIFY(f->session.Library().ProgramBuffer() == f->session.Library().Slot(0));
  }
};

QTEST_MAIN(LibrarianTest)
#include "LibrarianTest.moc"
