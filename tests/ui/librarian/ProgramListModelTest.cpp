// The program list's model with QAbstractItemModelTester attached: the row texts, the header
// rule of sorting, rows moved by dragging, the rebuild, and which drags it takes as its own.

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "library/Library.h"
#include "library/SynthMemory.h"
#include "transfers/SlotMarks.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/widgets/RowMarks.h"

using namespace ws;
using ws::ui::ProgramListModel;
using ws::ui::RowMarkText;

namespace {

using Memory = std::array<AStation, kProgramCount>;

// The captions ("N") of the first rows.
QStringList FirstNumbers(const ProgramListModel& model, int n) {
  QStringList out;
  for (int row = 0; row < n; ++row) out << model.index(row, 0).data().toString();
  return out;
}

QString RowText(const ProgramListModel& model, int row) {
  QStringList cells;
  for (int c = 0; c < model.columnCount(); ++c) cells << model.index(row, c).data().toString();
  return cells.join(QLatin1Char('|'));
}

}  // namespace

class ProgramListModelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Memory> memory;
  std::unique_ptr<ProgramListModel> model;

 private slots:
  void init() {
    memory = std::make_unique<Memory>();
    model = std::make_unique<ProgramListModel>(*memory);
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
  }

  void headers() {
    QCOMPARE(model->rowCount(), 400);
    QCOMPARE(model->columnCount(), 8);
    QStringList titles;
    for (int c = 0; c < 8; ++c) titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles.join(QLatin1Char(' ')), QStringLiteral("N Name Category Mode P Oct A V"));
  }

  // Every letter the Mode column can show is spelt out in its header's tooltip.
  void modeHeaderExplainsItsLetters() {
    const QString legend = model->headerData(ColMode, Qt::Horizontal, Qt::ToolTipRole).toString();
    for (const char* meaning : {"M mono", "G autoglide", "P poly", "p poly snvs", "S sine", "T triangle", "w saw",
                                "P pulse", "oscillators 1, 2 and 3"}) {
      QVERIFY2(legend.contains(QLatin1String(meaning)), meaning);
    }
  }

  // A slot's record as its row shows it after UpdateSlot: N, Name, Category, Mode, P, Oct, A, V.
  void rowTexts_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<QList<int>>("bytes");  // parameter byte, value, parameter byte, value...
    QTest::addColumn<QString>("row");
    QTest::newRow("all zero") << QByteArray() << 0 << QList<int>{} << "117||{unknown}|MSSS||---||";
    QTest::newRow("name, category") << QByteArray("Warm Pad") << 4 << QList<int>{} << "117|Warm Pad|Pad|MSSS||---||";
    QTest::newRow("category outside the table") << QByteArray() << 18 << QList<int>{} << "117|||MSSS||---||";
    QTest::newRow("poly snvs, tri saw pulse") << QByteArray() << 0 << QList<int>{0, 0x18, 5, 0x39}
                                              << "117||{unknown}|pTwP||---||";
    QTest::newRow("autoglide, portamento 16") << QByteArray() << 0 << QList<int>{0, 0x08, 3, 16}
                                              << "117||{unknown}|GSSS|1|---||";
    QTest::newRow("portamento 17") << QByteArray() << 0 << QList<int>{3, 17} << "117||{unknown}|MSSS|2|---||";
    QTest::newRow("portamento 127") << QByteArray() << 0 << QList<int>{3, 127} << "117||{unknown}|MSSS|8|---||";
    QTest::newRow("octave fields 0 1 3") << QByteArray() << 0 << QList<int>{6, 0x34} << "117||{unknown}|MSSS||-02||";
    QTest::newRow("octave fields 2 2 2") << QByteArray() << 0 << QList<int>{6, 0x2A} << "117||{unknown}|MSSS||111||";
    QTest::newRow("arpeggiator, vocoder 17") << QByteArray() << 0 << QList<int>{88, 0x04, 89, 17}
                                             << "117||{unknown}|MSSS||---|a|2";
  }
  void rowTexts() {
    QFETCH(QByteArray, name);
    QFETCH(int, category);
    QFETCH(QList<int>, bytes);
    QFETCH(QString, row);
    AStation& record = (*memory)[17];
    SetProgramName(record, name.toStdString());
    record.category = category;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) record.params[bytes[i]] = static_cast<Byte>(bytes[i + 1]);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->UpdateSlot(17);
    QCOMPARE(changed.size(), 1);
    // A row without a name shows what its sound suggests, marked as such.
    const QModelIndex nameCell = model->index(model->RowOfSlot(17), ColName);
    QCOMPARE(nameCell.data(ui::kSuggestedNameRole).toBool(), name.isEmpty());
    if (name.isEmpty()) {
      QVERIFY(!model->SuggestedName(17).isEmpty());
      row.replace(QStringLiteral("117||"), QStringLiteral("117|%1|").arg(model->SuggestedName(17)));
    }
    QCOMPARE(RowText(*model, 17), row);
  }

  // First click on "N" descends, a new column ascends, the same column flips; a rebuild shows
  // slot order and keeps the direction last in force.
  void sortRules() {
    model->ClickColumn(ColN);
    QCOMPARE(FirstNumbers(*model, 3), (QStringList{"499", "498", "497"}));
    model->ClickColumn(ColN);
    QCOMPARE(FirstNumbers(*model, 3), (QStringList{"100", "101", "102"}));

    SetProgramName((*memory)[0], "zither");
    SetProgramName((*memory)[1], "Alto");
    (*memory)[0].category = 1;  // "Bass"
    (*memory)[1].category = 14;  // "SFX"
    model->UpdateAllSlots();
    model->ClickColumn(ColName);
    model->ClickColumn(ColName);  // descending: "zither", "Alto", then the 398 empty names
    QCOMPARE(FirstNumbers(*model, 2), (QStringList{"100", "101"}));
    model->ClickColumn(ColCategory);  // ascending whatever the last direction; '{' comes after letters
    QVERIFY(model->Sort().ascending);
    QCOMPARE(model->index(0, ColCategory).data().toString(), QStringLiteral("Bass"));
    QCOMPARE(model->index(1, ColCategory).data().toString(), QStringLiteral("SFX"));
    QCOMPARE(model->index(2, ColCategory).data().toString(), QStringLiteral("{unknown}"));

    model->Rebuild();
    QCOMPARE(FirstNumbers(*model, 2), (QStringList{"100", "101"}));
    model->ClickColumn(ColCategory);
    QVERIFY(!model->Sort().ascending);
    QCOMPARE(model->index(0, ColCategory).data().toString(), QStringLiteral("{unknown}"));
    QCOMPARE(model->index(399, ColCategory).data().toString(), QStringLiteral("Bass"));
  }

  // "poly" and "poly snvs" with the same waveforms read "PwwP" and "pwwP": equal, so they stay
  // together in the order they had.
  void modeSortKeepsPolyAndPolySnvsTogether() {
    for (int slot : {40, 7, 300}) (*memory)[slot].params[5] = 0x32;  // saw, pulse... wave fields 2,0,3
    (*memory)[40].params[0] = 2 << 3;   // poly
    (*memory)[7].params[0] = 3 << 3;    // poly snvs
    (*memory)[300].params[0] = 2 << 3;  // poly
    (*memory)[200].params[0] = 1 << 3;  // autoglide, sorts before both
    model->UpdateAllSlots();
    model->ClickColumn(ColMode);
    QCOMPARE(model->index(0, ColMode).data().toString(), QStringLiteral("GSSS"));
    QCOMPARE(FirstNumbers(*model, 400).mid(396), (QStringList{"499", "107", "140", "400"}));
    QCOMPARE(model->index(397, ColMode).data().toString(), QStringLiteral("pwSP"));
    QCOMPARE(model->index(398, ColMode).data().toString(), QStringLiteral("PwSP"));
  }

  // Selections and other persistent indexes stay with their slot through sorts and moves.
  void persistentIndexesFollowTheirSlot() {
    const QPersistentModelIndex kept = model->index(20, ColName);
    model->ClickColumn(ColN);
    QCOMPARE(kept.row(), 379);
    QCOMPARE(kept.column(), static_cast<int>(ColName));
    QCOMPARE(model->MoveRow(379, 0), 0);
    QCOMPARE(kept.row(), 0);
    QCOMPARE(model->SlotAt(0), 20);
    QCOMPARE(model->RowOfSlot(20), 0);
  }

  // A mark change reaches the row the slot is shown in, after the rows were sorted.
  void slotMarksMarkTheirRow() {
    Library library;
    SynthMemory synth;
    SlotStates states;
    SlotMarks marks(library, synth, states);
    ProgramListModel shown(library.Memory());
    shown.Rebuild();
    shown.ShowSlotMarks(&marks);
    shown.ClickColumn(ColN);  // descending: slot 20 is row 379
    QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);
    states.Set(20, SlotState::Missing);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>(), shown.index(379, ColName));
    QCOMPARE(shown.index(379, ColName).data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 0, 0), RowMarkText({SlotMark::Missing}));
    QVERIFY(!shown.index(379, ColName).data(Qt::DecorationRole).isNull());
    synth.Received(21, library.Slot(21).params.data());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].value<QModelIndex>(), shown.index(378, ColName));
    QVERIFY(shown.index(378, ColName).data(Qt::ToolTipRole).toString().startsWith("Same as the synthesizer (received "));
    QVERIFY(shown.index(0, ColName).data(Qt::ToolTipRole).toString().startsWith("The synthesizer's program is unknown"));
  }

  void moves_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("landsAt");
    QTest::addColumn<QStringList>("around");  // rows 4..7 afterwards
    QTest::newRow("row 120 onto row 105") << 20 << 5 << 5 << QStringList{"104", "120", "105", "106"};
    QTest::newRow("onto itself") << 5 << 5 << 5 << QStringList{"104", "105", "106", "107"};
    QTest::newRow("onto the row below") << 5 << 6 << 5 << QStringList{"104", "105", "106", "107"};
    QTest::newRow("down, before row 108") << 5 << 8 << 7 << QStringList{"104", "106", "107", "105"};
    QTest::newRow("below the last row") << 5 << -1 << 399 << QStringList{"104", "106", "107", "108"};
  }
  void moves() {
    QFETCH(int, from);
    QFETCH(int, target);
    QFETCH(int, landsAt);
    QFETCH(QStringList, around);
    const Memory before = *memory;
    QCOMPARE(model->MoveRow(from, target), landsAt);
    QCOMPARE(FirstNumbers(*model, 8).mid(4), around);
    QCOMPARE(model->SlotAt(landsAt), from);
    QVERIFY(*memory == before);  // only the order changed
  }

  // Only a row dragged from this very list carries a slot.
  void draggedSlot() {
    std::unique_ptr<QMimeData> own(model->mimeData({model->index(33, 2)}));
    QCOMPARE(model->DraggedSlot(own.get()), 33);
    model->ClickColumn(ColN);  // row 33 now shows slot 366
    std::unique_ptr<QMimeData> sorted(model->mimeData({model->index(33, 0)}));
    QCOMPARE(model->DraggedSlot(sorted.get()), 366);

    Memory otherMemory{};
    ProgramListModel other(otherMemory);
    std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(33, 0)}));
    QCOMPARE(model->DraggedSlot(foreign.get()), -1);
    QMimeData text;
    text.setText(QStringLiteral("33"));
    QCOMPARE(model->DraggedSlot(&text), -1);
    QCOMPARE(model->DraggedSlot(nullptr), -1);
  }
};

QTEST_MAIN(ProgramListModelTest)
#include "ProgramListModelTest.moc"
