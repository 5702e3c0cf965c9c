// The Sounds window over a database of 300 sounds (400 programs, the last 100 repeating the
// first 100 under other names): search, filters, sorting, editing in place, dragging, the
// duplicates of PC memory, double-clicks and Find similar, a sound's family, the where box, and a
// database that could not be opened.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "model/ParameterMap.h"
#include "support/EventLoop.h"
#include "support/TempDir.h"
#include "support/VirtualClock.h"
#include "ui/sounds/SoundsWindow.h"
#include "ui/widgets/SoundDrag.h"

using namespace ws;
using ws::ui::SoundsWindow;

namespace {

using Memory = std::array<AStation, 400>;

// n is split into its low seven bits in params[1] and the rest in params[2], so different numbers
// below 32768 give different parameters: 299 becomes 43 and 2 (2 * 128 + 43). The voice mode sits
// above the low three bits of params[0]. Name and category are stored outside params.
AStation MakeProgram(int n, const std::string& name, std::int32_t category, Byte voice) {
  AStation p;
  p.params[1] = static_cast<Byte>(n & 0x7f);
  p.params[2] = static_cast<Byte>(n >> 7);
  p.params[0] = static_cast<Byte>(voice << 3);
  SetProgramName(p, name);
  p.category = category;
  return p;
}

// `base` with the filter's resonance at `resonance`, named as `base` is (a made sound's name).
AStation WithResonance(const AStation& base, int resonance, std::int32_t category) {
  ProgramControls controls = DecodeProgram(base);
  controls["udFltRes"] = resonance;
  AStation out = base;
  EncodeProgram(controls, out);
  out.category = category;
  return out;
}

// Slot n holds sound n (Pad for odd n, Bass for even; poly for n < 50, else mono); slots
// 300..399 hold sounds 0..99 again as "Echo n".
std::unique_ptr<Memory> MakeMemory() {
  auto memory = std::make_unique<Memory>();
  for (int n = 0; n < 400; ++n) {
    // Slot 312 wraps to sound 12: same parameters and category as slot 12, and only the name
    // differs, "Echo 12" against "Sound 12".
    const int sound = n < 300 ? n : n - 300;
    const std::string name = (n < 300 ? "Sound " : "Echo ") + std::to_string(sound);
    (*memory)[static_cast<std::size_t>(n)] = MakeProgram(sound, name, sound % 2 ? 4 : 1, sound < 50 ? 2 : 0);
  }
  return memory;
}

}  // namespace

class SoundsWindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ws::test::VirtualClock> clock;
  std::unique_ptr<ws::test::TempDir> dir;
  std::unique_ptr<SoundStore> store;
  std::unique_ptr<SoundsWindow> window;
  std::unique_ptr<Memory> memory;

  template <typename T>
  T* Find(const char* name) {
    // The lookup needs both the type and the object name to match. A miss aborts the whole run
    // with the name, instead of a null pointer failing later.
    auto* w = window->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no child %s", name);
    return w;
  }
  // This is the model the view shows, so row numbers in the tests follow the current filters and
  // sort order.
  QAbstractItemModel* Model() { return Find<QTableView>("sounds")->model(); }
  int Rows() { return Model()->rowCount(); }
  QString Cell(int row, int column) { return Model()->index(row, column).data().toString(); }
  // Entries are chosen by their data, not by the text shown. If no entry carries the data,
  // findData gives -1 and the box is left with no selection.
  void SelectData(const char* combo, const QVariant& data) {
    QComboBox* box = Find<QComboBox>(combo);
    box->setCurrentIndex(box->findData(data));
  }

  // Sound 1's children: two mutations and a blend with sound 2, and a mutation of the first child;
  // each arrives with sound 1's name, which is not its own.
  struct Family {
    SoundId one = 0, first = 0, second = 0, blend = 0, grandchild = 0;
  };
  Family MakeFamily() {
    const AStation one = (*memory)[1], two = (*memory)[2];
    const AStation first = WithResonance(one, 110, 7), second = WithResonance(one, 111, 1),
                   blend = WithResonance(one, 112, 1), grandchild = WithResonance(one, 113, 7);
    const std::vector<MadeSound> made = {
        {.program = first, .operation = QStringLiteral("Mutate"), .parents = {{one, 0.2}}, .seed = 5},
        {.program = second, .operation = QStringLiteral("Randomise"), .parents = {{one, std::nullopt}}, .seed = 6},
        {.program = blend, .operation = QStringLiteral("Blend"), .parents = {{one, 0.7}, {two, 0.3}}, .seed = {}},
        {.program = grandchild, .operation = QStringLiteral("Mutate"), .parents = {{first, 0.1}}, .seed = 7},
    };
    store->RecordMade(made, QStringLiteral("Mutate"));
    return {*store->IdOf(one), *store->IdOf(first), *store->IdOf(second), *store->IdOf(blend), *store->IdOf(grandchild)};
  }
  QStringList Items(const char* list) {
    QStringList texts;
    auto* items = Find<QListWidget>(list);
    for (int i = 0; i < items->count(); ++i) texts << items->item(i)->text();
    return texts;
  }
  QString SelectedName() {
    const QModelIndex current = Find<QTableView>("sounds")->currentIndex();
    return Model()->index(current.row(), 1).data().toString();
  }

 private slots:
  void init() {
    dir = std::make_unique<ws::test::TempDir>();
    store = std::make_unique<SoundStore>(QString::fromStdString((*dir / "sounds.sqlite").string()));
    memory = MakeMemory();
    store->Record(*memory, QStringLiteral("Get All"));
    clock = std::make_unique<ws::test::VirtualClock>();
    window = std::make_unique<SoundsWindow>(*store, *clock);
    window->show();
  }
  void cleanup() {
    window.reset();
    store.reset();
    dir.reset();
    clock.reset();
  }

  void searchIsInstantAndFindsEveryName() {
    QCOMPARE(Rows(), 300);
    QCOMPARE(Find<QLabel>("status")->text(), QStringLiteral("300 sounds"));
    QTest::keyClicks(Find<QLineEdit>("search"), QStringLiteral("ECHO 4"));
    QCOMPARE(Rows(), 11);  // Echo 4, Echo 40..49, shown under their first names
    QCOMPARE(Cell(0, 1), QStringLiteral("Sound 4"));
    QCOMPARE(Model()->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Sound 4\nEcho 4"));
    QCOMPARE(Find<QLabel>("status")->text(), QStringLiteral("11 sounds"));
    QTest::keyClick(Find<QLineEdit>("search"), Qt::Key_2);
    QCOMPARE(Rows(), 1);
    QTest::keyClick(Find<QLineEdit>("search"), Qt::Key_2);
    QCOMPARE(Rows(), 0);
    QCOMPARE(Find<QLabel>("status")->text(), QStringLiteral("No sound matches"));
    Find<QLineEdit>("search")->clear();
    QCOMPARE(Rows(), 300);
  }

  void filtersCombine() {
    SelectData("category", 4);  // Pad: the odd sounds
    QCOMPARE(Rows(), 150);
    SelectData("voiceMode", QChar(u'P'));  // poly: sounds 0..49
    QCOMPARE(Rows(), 25);
    // The data is compared by case: 'p' is another choice than 'P', and no sound here has it.
    SelectData("voiceMode", QChar(u'p'));
    QCOMPARE(Rows(), 0);
    SelectData("voiceMode", QVariant());
    SelectData("wave", QChar(u'S'));  // every oscillator here is a sine
    QCOMPARE(Rows(), 150);
    // Everything was recorded moments ago, so this filter removes nothing. The count stays 150,
    // not 300, because the category is still Pad.
    SelectData("since", 1);
    QCOMPARE(Rows(), 150);
    // 1000 gives parameters 104 and 7, which no sound in memory has, so it is recorded as new.
    // Category 4 lets it pass the Pad filter that is still set.
    const AStation fromFile = MakeProgram(1000, "Filed", 4, 0);
    store->Record(std::span(&fromFile, 1), QStringLiteral("/songs/Filed.syx"));
    SelectData("source", QStringLiteral("/songs/Filed.syx"));  // the list learnt the new source
    QCOMPARE(Rows(), 1);
    QCOMPARE(Cell(0, 1), QStringLiteral("Filed"));
  }

  void favouritesTagsAndNotesAreEditedInPlace() {
    // Matches Sound 7 and Sound 70 to 79. In name order Sound 7 is row 0, the row edited below.
    QTest::keyClicks(Find<QLineEdit>("search"), QStringLiteral("sound 7"));
    QCOMPARE(Rows(), 11);
    QVERIFY(Model()->setData(Model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // The tags are split at commas, trimmed, sorted and stripped of repeats, so this reads back as
    // "live set, warm".
    QVERIFY(Model()->setData(Model()->index(0, 4), QStringLiteral("warm, live set ,warm"), Qt::EditRole));
    QVERIFY(Model()->setData(Model()->index(0, 5), QStringLiteral("the intro"), Qt::EditRole));
    QCOMPARE(Cell(0, 4), QStringLiteral("live set, warm"));
    QCOMPARE(Model()->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Reading through the store shows that the edits reached it and not just the model.
    const SoundId id = *store->IdOf((*memory)[7]);
    QVERIFY(store->Get(id)->favourite);
    QCOMPARE(store->Get(id)->note, QStringLiteral("the intro"));

    // The search also covers tags and notes, again without regard to case.
    Find<QLineEdit>("search")->setText(QStringLiteral("LIVE SET"));
    QCOMPARE(Rows(), 1);
    Find<QLineEdit>("search")->setText(QStringLiteral("intro"));
    QCOMPARE(Rows(), 1);
    Find<QLineEdit>("search")->clear();
    Find<QCheckBox>("favourites")->setChecked(true);
    QCOMPARE(Rows(), 1);
    QCOMPARE(Cell(0, 1), QStringLiteral("Sound 7"));
  }

  // Names sort as text, so "Sound 10" comes before "Sound 2", and "Sound 99" is last even though
  // there is a Sound 299.
  void columnsSort() {
    auto* table = Find<QTableView>("sounds");
    QCOMPARE(Cell(0, 1), QStringLiteral("Sound 0"));  // by name
    QCOMPARE(Cell(1, 1), QStringLiteral("Sound 1"));
    QCOMPARE(Cell(2, 1), QStringLiteral("Sound 10"));
    table->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(Cell(0, 1), QStringLiteral("Sound 99"));
    // Exactly 100 sounds were recorded twice, so rows 0 to 99 show 2 and row 100 is the first to
    // show 1.
    table->sortByColumn(6, Qt::DescendingOrder);  // seen: the repeated ones first
    QCOMPARE(Cell(0, 6), QStringLiteral("2"));
    QCOMPARE(Cell(99, 6), QStringLiteral("2"));
    QCOMPARE(Cell(100, 6), QStringLiteral("1"));
    table->sortByColumn(2, Qt::AscendingOrder);  // category: Bass before Pad
    QCOMPARE(Cell(0, 2), QStringLiteral("Bass"));
    QCOMPARE(Cell(299, 2), QStringLiteral("Pad"));
    table->sortByColumn(4, Qt::AscendingOrder);  // tags do not sort: order and arrow stay
    QCOMPARE(Cell(299, 2), QStringLiteral("Pad"));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 2);
  }

  void aSoundIsDraggedAsItsRecordAndDoubleClickBringsItIn() {
    Find<QLineEdit>("search")->setText(QStringLiteral("echo 12"));
    QCOMPARE(Rows(), 1);
    std::unique_ptr<QMimeData> mime(Model()->mimeData({Model()->index(0, 1)}));
    QVERIFY(mime);
    const QByteArray bytes = mime->data(QString::fromLatin1(ui::kSoundMimeType));
    QCOMPARE(bytes.size(), 256);
    AStation dragged;
    ReadProgramRecord(dragged, std::span(reinterpret_cast<const Byte*>(bytes.constData()), 256));
    QVERIFY(dragged.params == (*memory)[12].params);
    QCOMPARE(ProgramName(dragged), std::string("Sound 12"));
    QCOMPARE(dragged.category, 1);

    QSignalSpy activated(window.get(), &SoundsWindow::soundActivated);
    auto* table = Find<QTableView>("sounds");
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QPoint at = table->visualRect(Model()->index(0, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(activated.count(), 1);
    QVERIFY(activated[0][0].value<AStation>().params == (*memory)[12].params);

    // "Find similar" on the row's menu asks for the sounds like it.
    QSignalSpy similar(window.get(), &SoundsWindow::similarRequested);
    table->findChild<QAction*>(QStringLiteral("FindSimilarSound"))->trigger();
    QCOMPARE(similar.count(), 1);
    QVERIFY(similar[0][0].value<AStation>().params == (*memory)[12].params);
  }

  void duplicatesListTheSlotsThatHoldTheSameSound() {
    Memory changed = *memory;
    changed[5] = changed[6];  // sound 6 at programs 105, 106 and 406; sound 5 only at 405
    window->ShowDuplicates(changed);
    QCOMPARE(Find<QTabWidget>("tabs")->currentWidget(), Find<QTreeWidget>("duplicates"));
    auto* list = Find<QTreeWidget>("duplicates");
    // Sound 5 is left only in slot 305, so of the 100 repeated sounds 99 remain. The list shows
    // program numbers, which are slot + 100: slots 0 and 300 read "100, 400".
    QCOMPARE(list->topLevelItemCount(), 99);  // sounds 0..99 twice, sound 5 gone, sound 6 thrice
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("100, 400"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Sound 0"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Sound 0, Echo 0"));
    // Groups stand in order of their first program, so sound 6 moves up to the place that starts
    // at 105.
    QCOMPARE(list->topLevelItem(5)->text(0), QStringLiteral("105, 106, 406"));
    QCOMPARE(list->topLevelItem(5)->text(3), QStringLiteral("sound %1").arg(*store->IdOf(changed[6])));

    QSignalSpy activated(window.get(), &SoundsWindow::soundActivated);
    emit list->itemDoubleClicked(list->topLevelItem(5), 0);
    QCOMPARE(activated.count(), 1);
    QVERIFY(activated[0][0].value<AStation>() == changed[5]);

    Memory distinct = *memory;
    // Numbers 300 to 399 give parameters that slots 0 to 299 do not use, so all 400 programs
    // differ and a single line of text replaces the groups.
    for (int n = 300; n < 400; ++n) distinct[static_cast<std::size_t>(n)] = MakeProgram(n, "New", 0, 0);
    window->ShowDuplicates(distinct);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("No two programs hold the same sound"));
  }

  // An unnamed child is called after its first parent and its place among that parent's children,
  // as a suggestion; the selected sound says where it came from and lists its parents and
  // children, and activating one selects it, clearing the filters only when they hide it.
  void aSoundsFamilyIsShownAndItsMembersSelected() {
    const Family family = MakeFamily();
    QCOMPARE(Rows(), 304);
    QVERIFY(window->SelectSound(family.first));
    QCOMPARE(SelectedName(), QStringLiteral("Sound 1 \u00b7 2"));
    const QModelIndex current = Find<QTableView>("sounds")->currentIndex();
    QCOMPARE(Model()->index(current.row(), 1).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("suggested name"));
    QCOMPARE(Find<QLabel>("familyFrom")->text(), QStringLiteral("from: Sound 1 (Mutate 20 %)"));
    QCOMPARE(Items("familyParents"), QStringList{QStringLiteral("Sound 1 (Mutate 20 %)")});
    QCOMPARE(Items("familyChildren"), QStringList{QStringLiteral("Sound 1 \u00b7 2 \u00b7 2 (Mutate 10 %)")});

    QVERIFY(window->SelectSound(family.blend));
    QCOMPARE(SelectedName(), QStringLiteral("Sound 1 \u00b7 4"));
    QCOMPARE(Find<QLabel>("familyFrom")->text(), QStringLiteral("from: Sound 1 (Blend 70 %) and Sound 2 (Blend 30 %)"));
    QVERIFY(window->SelectSound(family.one));
    QVERIFY(Find<QLabel>("familyFrom")->isHidden());
    QCOMPARE(Items("familyParents"), QStringList{QStringLiteral("None")});
    QCOMPARE(Items("familyChildren"),
             (QStringList{QStringLiteral("Sound 1 \u00b7 2 (Mutate 20 %)"), QStringLiteral("Sound 1 \u00b7 3 (Randomise)"),
                          QStringLiteral("Sound 1 \u00b7 4 (Blend 70 %)")}));

    // Category 7 lists the first child and its child alone.
    SelectData("category", 7);
    QCOMPARE(Rows(), 2);
    QVERIFY(window->SelectSound(family.grandchild));
    QCOMPARE(Find<QLabel>("familyFrom")->text(), QStringLiteral("from: Sound 1 \u00b7 2 (Mutate 10 %)"));
    const auto activateParent = [this] {
      auto* parents = Find<QListWidget>("familyParents");
      parents->setFocus();
      parents->setCurrentRow(0);
      QTest::keyClick(parents, Qt::Key_Return);
    };
    activateParent();
    QVERIFY(ws::test::RunUntil([&] { return SelectedName() == QStringLiteral("Sound 1 \u00b7 2"); }));
    QCOMPARE(Rows(), 2);  // listed already: the filter stays
    activateParent();
    QVERIFY(ws::test::RunUntil([&] { return SelectedName() == QStringLiteral("Sound 1"); }));
    QCOMPARE(Rows(), 304);
    QCOMPARE(Find<QComboBox>("category")->currentIndex(), 0);
  }

  // The where box takes the command line's expressions once typing has paused on the engine's
  // clock; a refused one says why, with the nearest name, under the box and to a screen reader,
  // while the list stays as the other filters give it, never empty for it. Sounds kept later are
  // filtered too.
  void theWhereBoxFiltersOnceTypingPausesAndSaysWhyItRefuses() {
    MakeFamily();
    auto* where = Find<QLineEdit>("where");
    QCOMPARE(where->accessibleName(), QStringLiteral("Where"));
    QTest::keyClicks(where, QStringLiteral("Filter.Res > 110"));
    clock->AdvanceBy(std::chrono::milliseconds(250));
    QCOMPARE(Rows(), 304);  // still typing
    clock->AdvanceBy(std::chrono::milliseconds(100));
    QCOMPARE(Rows(), 3);
    QVERIFY(Find<QLabel>("whereRefused")->isHidden());

    where->setText(QStringLiteral("Filter.Rez > 110"));
    clock->AdvanceBy(std::chrono::seconds(1));
    QLabel* refused = Find<QLabel>("whereRefused");
    QVERIFY(!refused->isHidden());
    QVERIFY2(refused->text().contains(QStringLiteral("(nearest: 'Filter Res')")), qPrintable(refused->text()));
    QCOMPARE(where->accessibleDescription(), refused->text());
    QCOMPARE(Rows(), 304);

    SelectData("category", 7);
    QCOMPARE(Rows(), 2);
    where->setText(QStringLiteral("Filter.Res > 110"));
    QTest::keyClick(where, Qt::Key_Return);  // at once
    QCOMPARE(Rows(), 1);
    QVERIFY(refused->isHidden());
    // A sound kept now is matched by its own parameters.
    const AStation arrived = WithResonance(MakeProgram(500, "Arrived", 7, 0), 120, 7);
    store->Record(std::span(&arrived, 1), QStringLiteral("Get All"));
    QCOMPARE(Rows(), 2);
  }

  void aDatabaseThatCannotOpenLeavesAnEmptyWindowThatSaysWhy() {
    // 4096 bytes of one letter do not form an SQLite header, so the file exists but cannot be
    // opened as a database.
    ws::test::WriteAll(*dir / "damaged.sqlite", std::string(4096, '\x5a'));
    SoundStore damaged(QString::fromStdString((*dir / "damaged.sqlite").string()));
    SoundsWindow empty(damaged);
    QCOMPARE(empty.findChild<QTableView*>(QStringLiteral("sounds"))->model()->rowCount(), 0);
    QVERIFY(empty.findChild<QLabel*>(QStringLiteral("status"))->text().contains(QStringLiteral("is damaged")));
    empty.findChild<QLineEdit*>(QStringLiteral("search"))->setText(QStringLiteral("pad"));
    // Duplicates are found in the memory passed in, so all 100 pairs are listed even without a
    // database.
    empty.ShowDuplicates(*memory);
    QCOMPARE(empty.findChild<QTreeWidget*>(QStringLiteral("duplicates"))->topLevelItemCount(), 100);
  }

  // One damaged page, wherever it is: scrolled through, the list shows every sound, or no sound
  // and why; never blank rows under "300 sounds".
  void aDamagedPageMetWhileScrollingEmptiesTheListAndSaysWhy() {
    window.reset();
    store.reset();
    const auto file = *dir / "sounds.sqlite";
    const std::string intact = ws::test::ReadAll(file);
    constexpr std::size_t kPage = 4096;
    int damaged = 0;
    for (std::size_t page = 1; page < intact.size() / kPage; ++page) {
      std::string bytes = intact;
      for (std::size_t i = page * kPage; i < (page + 1) * kPage; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
      ws::test::WriteAll(file, bytes);
      SoundStore one(QString::fromStdString(file.string()));
      if (!one.IsOpen()) continue;
      SoundsWindow shown(one);
      QAbstractItemModel* model = shown.findChild<QTableView*>(QStringLiteral("sounds"))->model();
      for (int row = 0; row < model->rowCount(); ++row) model->index(row, 1).data();
      QCoreApplication::processEvents();
      const QString status = shown.findChild<QLabel*>(QStringLiteral("status"))->text();
      if (status.contains(QStringLiteral("is damaged"))) {
        ++damaged;
        QCOMPARE(model->rowCount(), 0);
        continue;
      }
      QCOMPARE(status, QStringLiteral("300 sounds"));
      for (int row = 0; row < 300; ++row) {
        QVERIFY2(!model->index(row, 1).data().toString().isEmpty(), qPrintable(QString::number(page + 1)));
      }
    }
    QVERIFY(damaged > 0);
  }
};

QTEST_MAIN(SoundsWindowTest)
#include "SoundsWindowTest.moc"
