// "Differences" from the program list: two rows, or a row against the Program Buffer, listed
// group by group with the values as the controls show them; a group copied into the editor is
// one undo step.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <memory>

#include "ListFixture.h"
#include "model/ParameterMap.h"
#include "ui/librarian/DifferencesDialog.h"
#include "ui/common/Preferences.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::ListFixture;

namespace {

AStation WithValues(const AStation& base, const char* name,
                    std::initializer_list<std::pair<const char*, int>> values) {
  ProgramControls c = DecodeProgram(base);
  c.name = name;
  for (const auto& [control, value] : values) c[control] = value;
  AStation r = base;
  EncodeProgram(c, r);
  // Portamento mode is shown but never stored back by EncodeProgram: its bit is set by hand.
  if (const auto at = std::find_if(values.begin(), values.end(),
                                   [](const auto& v) { return std::string_view(v.first) == "cbPortaMode"; });
      at != values.end()) {
    r.params[5] = static_cast<Byte>((r.params[5] & ~0x40) | (at->second << 6));
  }
  return r;
}

// Two programs that differ in a chosen handful of list-valued, bipolar, plain and check rows,
// in an inner group (Portamento inside Main), and in bits no control shows.
const AStation kBase = ws::test::Numbered(1);
const AStation kFirst = WithValues(kBase, "Alpha",
                                   {{"udVoiceLevel", 100}, {"cbPortaMode", 0}, {"cbOSC1WF", 2}, {"udOsc2ST", -12},
                                    {"udFltFreq", 10}, {"cbReverbType", 1}, {"cbArpOn", 0}, {"rbPhaser", 0}});
AStation Second() {
  AStation r = WithValues(kBase, "Beta",
                          {{"udVoiceLevel", 90}, {"cbPortaMode", 1}, {"cbOSC1WF", 3}, {"udOsc2ST", 7},
                           {"udFltFreq", 127}, {"cbReverbType", 5}, {"cbArpOn", 1}, {"rbPhaser", 1}});
  r.params[71] ^= 0x15;  // a byte no control covers
  r.params[37] |= 0x80;  // the Osc 1 mix level: only its low seven bits reach the synthesizer
  return r;
}

}  // namespace

class DifferencesTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ListFixture> f;
  QTemporaryDir dir;

  Library& Lib() { return f->session.Library(); }
  void Click(int row, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::mouseClick(f->List()->viewport(), Qt::LeftButton, modifiers, f->RowPoint(row));
  }
  QAction* MenuAction() { return f->rooms.list->Menu()->findChild<QAction*>(QStringLiteral("Differences1")); }
  // Opens the menu as a right click does (which sets the enabled states) and closes it again.
  bool MenuEnabled() {
    emit f->rooms.list->Menu()->aboutToShow();
    const bool enabled = MenuAction()->isEnabled();
    emit f->rooms.list->Menu()->aboutToHide();
    return enabled;
  }
  ui::DifferencesDialog* Open() {
    emit f->rooms.list->Menu()->aboutToShow();
    MenuAction()->trigger();
    emit f->rooms.list->Menu()->aboutToHide();
    return f->form.findChild<ui::DifferencesDialog*>(QStringLiteral("DifferencesDialog"));
  }
  // The table as "group | caption | first | second" lines, in the order shown.
  static QStringList Rows(ui::DifferencesDialog& dialog) {
    QStringList rows;
    const QTreeWidget& table = dialog.Table();
    for (int g = 0; g < table.topLevelItemCount(); ++g) {
      const QTreeWidgetItem* group = table.topLevelItem(g);
      for (int r = 0; r < group->childCount(); ++r) {
        const QTreeWidgetItem* row = group->child(r);
        rows << QStringLiteral("%1 | %2 | %3 | %4").arg(group->text(0), row->text(0), row->text(1), row->text(2));
      }
    }
    return rows;
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }
  void init() {
    f = std::make_unique<ListFixture>();
    Lib().SetSlot(3, kFirst);
    Lib().SetSlot(5, Second());
    f->ShowAndWait();
  }
  void cleanup() { f.reset(); }

  void twoRowsListEveryShownDifference() {
    Click(3, Qt::NoModifier);
    Click(5);
    QCOMPARE(f->List()->SelectedSlots(), (QList<int>{3, 5}));
    QVERIFY(MenuEnabled());
    ui::DifferencesDialog* dialog = Open();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->Table().headerItem()->text(1), QStringLiteral("103 Alpha"));
    QCOMPARE(dialog->Table().headerItem()->text(2), QStringLiteral("105 Beta"));
    QCOMPARE(Rows(*dialog), (QStringList{
                                "Program | Name | Alpha | Beta",
                                "Main | Voice Lev | 100 | 90",
                                "Portamento/Glide | Mode | Exponential | Linear",
                                "OSC 1 | Waveform | Saw | Pulse",
                                "OSC 2 | Semitones | -12 | 7",
                                "Filter | Freq | 10 | 127",
                                "Chorus/Phaser | Chorus/Phaser | Chorus | Phaser",
                                "Reverb | Type | Small room | Grand hall",
                                "Arpeggiator | Arpeggiator | off | on",
                            }));
    QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("lblNoDifferences"))->isVisible());
    QVERIFY(dialog->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^btnCopyGroup"))).isEmpty());

    // The table follows a change of either side while it is open.
    Lib().SetSlot(5, WithValues(kFirst, "Alpha", {{"udFltFreq", 11}}));
    QCOMPARE(Rows(*dialog), (QStringList{"Filter | Freq | 10 | 11"}));

    // Three rows have no comparison; the size the user gave the dialog is kept.
    Click(7);
    QVERIFY(!MenuEnabled());
    dialog->resize(640, 300);
    dialog->close();
    QCOMPARE(ui::Preferences().value(QStringLiteral("differences/size")).toSize(), QSize(640, 300));
  }

  void equalProgramsShowNoDifferences() {
    // The row differs from the Program Buffer only in bits no control shows.
    AStation buffer = Second();
    buffer.params[71] = 0;
    buffer.params[37] &= 0x7F;
    // A slot without a name is headed by its number alone.
    SetProgramName(buffer, "");
    Lib().SetProgramBuffer(buffer);
    AStation unnamed = Second();
    SetProgramName(unnamed, "");
    Lib().SetSlot(5, unnamed);
    Click(5, Qt::NoModifier);
    ui::DifferencesDialog* dialog = Open();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->Table().headerItem()->text(1), QStringLiteral("Program Buffer"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Differences: Program Buffer / 105"));
    QVERIFY(Rows(*dialog).isEmpty());
    QVERIFY(!dialog->Table().isVisible());
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblNoDifferences"))->isVisible());
  }

  // Copying a group takes exactly that group's values (the portamento mode too, which the
  // editor never stores back) and is undone as one step, back to the same bytes and origin.
  void copiedGroupIsOneUndoStep() {
    Lib().SetProgramBuffer(kFirst, BufferChange::Replaced, 3);
    Lib().SetProgramBuffer(WithValues(kFirst, "Alpha", {{"udFltRes", 33}}), BufferChange::Edited);
    f->rooms.history->Record(QStringLiteral("setup"));
    f->rooms.history->Stack().clear();
    const AStation before = Lib().ProgramBuffer();
    const BufferOrigin origin = Lib().Origin();

    Click(5, Qt::NoModifier);
    ui::DifferencesDialog* dialog = Open();
    QVERIFY(dialog != nullptr);
    for (GroupId group : {GroupId::Osc1, GroupId::Portamento}) {
      auto* copy = dialog->findChild<QPushButton*>(QStringLiteral("btnCopyGroup%1").arg(static_cast<int>(group)));
      QVERIFY(copy != nullptr);
      QTest::mouseClick(copy, Qt::LeftButton);
    }
    QCOMPARE(f->rooms.history->Stack().count(), 2);
    QCOMPARE(f->Shown("cbOSC1WF"), QStringLiteral("Pulse"));  // the editor shows it
    const QStringList left = Rows(*dialog);
    QVERIFY(!left.join(u'\n').contains(QStringLiteral("OSC 1")));
    QVERIFY(!left.join(u'\n').contains(QStringLiteral("Portamento")));
    QVERIFY(left.contains(QStringLiteral("Filter | Res | 33 | %1").arg(DecodeProgram(Second())["udFltRes"])));
    QCOMPARE(Lib().Origin(), origin);

    f->rooms.history->Stack().undo();
    f->rooms.history->Stack().undo();
    QVERIFY(Lib().ProgramBuffer() == before);
    QCOMPARE(Lib().Origin(), origin);
    QCOMPARE(f->Shown("cbOSC1WF"), QStringLiteral("Saw"));
  }

  // With several rows selected the row commands act on the current row alone.
  void rowCommandsTakeTheCurrentRow() {
    Click(5, Qt::NoModifier);
    Click(3);
    QCOMPARE(f->List()->SelectedSlot(), 3);
    f->rooms.list->Menu()->findChild<QAction*>(QStringLiteral("Initialize1"))->trigger();
    AStation initial;
    InitProgram(initial);
    QVERIFY(Lib().Slot(3) == initial);
    QVERIFY(Lib().Slot(5) == Second());
  }
};

QTEST_MAIN(DifferencesTest)
#include "DifferencesTest.moc"
