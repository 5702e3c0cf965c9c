// The explorer in the window: locks through the padlocks and the context menus, Mutate and
// Randomise as single undo steps heard through Live, the Blend and Morph windows heard as they move,
// Evolve's generations and the children it plays, Find similar over the sound database.

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <cmath>
#include <memory>
#include <optional>

#include "ListFixture.h"
#include "explore/Describe.h"
#include "explore/Explore.h"
#include "explore/Locks.h"
#include "explore/Similarity.h"
#include "sounds/SoundStore.h"
#include "model/Flavour.h"
#include "model/ParameterMap.h"
#include "transfers/LiveSender.h"
#include "ui/explore/BlendDialog.h"
#include "ui/explore/EvolveWindow.h"
#include "ui/explore/MorphDialog.h"
#include "ui/widgets/MorphPad.h"
#include "ui/librarian/ProgramChooser.h"
#include "ui/explore/ExploreControls.h"
#include "ui/explore/GroupLocks.h"
#include "ui/explore/MutateControls.h"
#include "ui/common/Preferences.h"
#include "ui/explore/SimilarList.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::Numbered;
using ws::test::WaitFor;

namespace {

using Values = std::array<int, kProgramFieldCount>;

Values ValuesOf(const AStation& program) { return DecodeProgram(program).values; }

// A parent of a sound in the database as the test expects it: the parent's program and how.
struct Parent {
  AStation program;
  QString operation;
  std::optional<double> amount;
};

// The sound's parents in the database match `expected` in order; the seeds, where kept, are given.
std::vector<std::optional<std::uint64_t>> ExpectParents(SoundStore& store, const AStation& child,
                                                        const std::vector<Parent>& expected) {
  const std::optional<SoundId> id = store.IdOf(child);
  if (!id) {
    QTest::qFail("the child is not in the database", __FILE__, __LINE__);
    return {};
  }
  const std::vector<SoundParent> parents = store.Parents(*id);
  std::vector<std::optional<std::uint64_t>> seeds;
  if (parents.size() != expected.size()) {
    QTest::qFail(qPrintable(QStringLiteral("%1 parents, not %2").arg(parents.size()).arg(expected.size())), __FILE__,
                 __LINE__);
    return {};
  }
  for (std::size_t i = 0; i < parents.size(); ++i) {
    const std::optional<SoundId> parentId = store.IdOf(expected[i].program);
    const bool same = parentId == parents[i].id && parents[i].operation == expected[i].operation &&
                      parents[i].amount.has_value() == expected[i].amount.has_value() &&
                      (!expected[i].amount || std::abs(*parents[i].amount - *expected[i].amount) < 1e-9);
    if (!same) {
      QTest::qFail(qPrintable(QStringLiteral("parent %1 is sound %2 by %3 %4").arg(i).arg(parents[i].id)
                                  .arg(parents[i].operation).arg(parents[i].amount.value_or(-1))),
                   __FILE__, __LINE__);
    }
    seeds.push_back(parents[i].seed);
  }
  return seeds;
}

}  // namespace

class ExploreTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<ListFixture> f;

  Library& Lib() { return f->session.Library(); }
  QUndoStack& Stack() { return f->rooms.history->Stack(); }
  SynthModel& Synth() { return f->midi.Emulator(Flavour::AStation).Model(); }
  QAbstractButton* Padlock(const char* caption) {
    for (auto* button : f->form.findChildren<QAbstractButton*>()) {
      if (button->accessibleName() == QStringLiteral("Lock %1").arg(QString::fromLatin1(caption))) return button;
    }
    return nullptr;
  }
  void Connect() {
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    f->rooms.gate->Recheck();
  }
  void ConnectWithLive() {
    Connect();
    f->Find<QToolButton>("BtnLive")->click();
  }
  template <class T = QWidget>
  static T* In(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  // Current-sound dumps the synthesizer has received.
  int CurrentSoundDumps() {
    int n = 0;
    for (const Bytes& m : Synth().Received()) {
      if (m.size() > kSysExHeaderSize && m[kSysExHeaderSize] == CurrentSoundDump) ++n;
    }
    return n;
  }
  // Everything Live sends has reached the synthesizer.
  bool Settled() {
    return WaitFor([&] { return !f->rooms.live->Sender().Pending() && f->session.Queue().IsEmpty(); }, 5000);
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }
  void init() {
    ui::Preferences().clear();
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    f->midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);
    for (int slot = 0; slot < 20; ++slot) Lib().SetSlot(slot, Numbered(100 + slot));
    f->ShowAndWait();
    f->Show(Numbered(105));
    f->rooms.history->Record(QStringLiteral("Edit sound 105"));
  }
  void cleanup() { f.reset(); }

  // A group locked by a click on its padlock, with the keyboard another: Randomise leaves both
  // groups' controls as they were, changes others, is one undo step and is heard through Live.
  // The locks are the next window's too.
  void padlockLocksAGroupAgainstMutate() {
    ConnectWithLive();
    QAbstractButton* filter = Padlock("Filter");
    QAbstractButton* osc2 = Padlock("OSC 2");
    QVERIFY(filter != nullptr && osc2 != nullptr);
    QTest::mouseClick(filter, Qt::LeftButton);
    osc2->setFocus();
    QTest::keyClick(osc2, Qt::Key_Space);
    QVERIFY(filter->isChecked() && osc2->isChecked());
    const QWidget* filterType = f->Find("cbFilterType");
    QVERIFY(filterType != nullptr);
    QVERIFY(filterType->property(ui::kLockedProperty).toBool());

    const AStation before = Lib().ProgramBuffer();
    const int steps = Stack().count();
    f->rooms.explore->Mutation().Randomise();
    const AStation after = Lib().ProgramBuffer();
    QCOMPARE(Stack().count(), steps + 1);
    const Values was = ValuesOf(before);
    const Values now = ValuesOf(after);
    int changed = 0;
    for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
      const GroupId group = kProgramFields[row].groupId;
      if (group == GroupId::Filter || group == GroupId::Osc2) {
        QCOMPARE(now[row], was[row]);
      } else if (now[row] != was[row]) {
        ++changed;
      }
    }
    QVERIFY(changed > 20);
    QCOMPARE(ValuesOf(f->Store()), now);  // the controls show it
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, after.params);
    Stack().undo();
    QCOMPARE(Lib().ProgramBuffer(), before);

    f.reset();
    f = std::make_unique<ListFixture>();
    QVERIFY(Padlock("Filter")->isChecked());
    QVERIFY(Padlock("OSC 2")->isChecked());
    QVERIFY(!Padlock("OSC 1")->isChecked());
  }

  // No two of the window's keys are the same; the explorer's reach their commands.
  void windowKeysReachTheExplorer() {
    QSet<QString> seen;
    for (QAction* action : f->form.findChildren<QAction*>()) {
      for (const QKeySequence& key : action->shortcuts()) {
        const QString text = key.toString();
        QVERIFY2(!seen.contains(text), qPrintable(text));
        seen.insert(text);
      }
    }
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTest::keyClick(&f->form, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(Stack().undoText(), QStringLiteral("Mutate 20 %"));
    QTest::keyClick(&f->form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Stack().undoText(), QStringLiteral("Randomise"));
    QTest::keyClick(&f->form, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(f->form.findChild<ui::BlendDialog*>() != nullptr);
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTest::keyClick(&f->form, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(f->form.findChild<ui::EvolveWindow*>() != nullptr);
  }

  // While a transfer holds the editor's program the explorer's keys are refused at once, the line
  // saying why, and no window opens whose OK could do nothing.
  void explorerKeysWaitForATransfer_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("what");
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << int(Qt::ControlModifier) << QStringLiteral("Mutate");
    QTest::newRow("Ctrl+Shift+M") << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringLiteral("Randomise");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << QStringLiteral("Blend");
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << QStringLiteral("Evolve");
  }
  void explorerKeysWaitForATransfer() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, what);
    Connect();
    f->midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);
    QVERIFY(f->session.Transfers().StartSetAll());
    const AStation shown = Lib().ProgramBuffer();
    const int steps = Stack().count();
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTest::keyClick(&f->form, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f->Status(), QStringLiteral("%1 has to wait. Set All is running: sending, loading and changing programs "
                                         "wait until it ends or is cancelled.").arg(what));
    QVERIFY(f->form.findChild<ui::BlendDialog*>() == nullptr);
    QVERIFY(f->form.findChild<ui::EvolveWindow*>() == nullptr);
    QCOMPARE(Stack().count(), steps);
    QCOMPARE(Lib().ProgramBuffer(), shown);
    f->session.Transfers().Cancel();
  }

  // A program without a name is called by the name its sound suggests, marked so, and by its
  // number: never by an empty name.
  void programsWithoutANameAreCalledByTheirSuggestion() {
    AStation unnamed = Lib().Slot(4);
    SetProgramName(unnamed, "");
    Lib().SetSlot(4, unnamed);
    const QString suggestion = QString::fromStdString(explore::Describe(unnamed).name);
    QVERIFY(!suggestion.isEmpty());
    f->Show(unnamed);
    ui::BlendDialog* blend = f->rooms.explore->ShowBlend(4);
    QVERIFY(blend != nullptr);
    QCOMPARE(blend->B().ChosenName(), QStringLiteral("%1 (program 104)").arg(suggestion));
    QStringList labels;
    for (auto* label : blend->findChildren<QLabel*>()) labels << label->text();
    const QString a = QStringLiteral("%1 (suggested name) (the editor as it was)").arg(suggestion);
    QVERIFY2(labels.contains(a), qPrintable(labels.join(QLatin1Char('|'))));
    blend->Slider().setValue(82);
    blend->accept();
    QCOMPARE(Stack().undoText(), QStringLiteral("Blend with %1 (program 104) at 82 %").arg(suggestion));
    QVERIFY(ProgramName(Lib().Slot(4)).empty());  // shown, never stored
    f->Show(unnamed);
    ui::MorphDialog* morph = f->rooms.explore->ShowMorph();
    QVERIFY(morph != nullptr);
    labels.clear();
    for (auto* label : morph->findChildren<QLabel*>()) labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("A  ") + a), qPrintable(labels.join(QLatin1Char('|'))));
  }

  // One control locked through its context menu; Mutate at the remembered amount leaves it, and
  // its menu then offers Unlock. A control in a locked group cannot be unlocked alone.
  void contextMenuLocksOneControl() {
    ui::ValueBox* level = f->Find<ui::ValueBox>("udVoiceLevel");
    // The control's context menu, to use and drop.
    const auto menuOf = [](QWidget* control) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(control, &event);
      return std::unique_ptr<QMenu>(control->findChild<QMenu*>(QStringLiteral("LockMenu")));
    };
    const auto firstAction = [](const std::unique_ptr<QMenu>& menu) {
      return menu == nullptr ? nullptr : menu->actions().value(0);
    };
    {
      const auto menu = menuOf(level);
      QAction* lock = firstAction(menu);
      QVERIFY(lock != nullptr);
      QCOMPARE(lock->text(), QStringLiteral("Lock"));
      lock->trigger();
    }
    QVERIFY(level->property(ui::kLockedProperty).toBool());
    f->Find<ui::ValueBox>("udMutateAmount")->setValue(100);
    const int shown = level->value();
    for (int i = 0; i < 5; ++i) f->rooms.explore->Mutation().Mutate();
    QCOMPARE(level->value(), shown);
    QCOMPARE(Stack().undoText(), QStringLiteral("Mutate 100 %"));
    QCOMPARE(firstAction(menuOf(level))->text(), QStringLiteral("Unlock"));

    f->rooms.explore->Locks().SetGroupLocked(GroupId::Main, true);
    QWidget* time = f->Find("udPortaTime");  // in Portamento/Glide, inside Main
    QVERIFY(time != nullptr && time->property(ui::kLockedProperty).toBool());
    QVERIFY(!firstAction(menuOf(time))->isEnabled());
  }

  // Each move of the slider is heard while the editor keeps A; the synthesizer ends on the last
  // blend, and OK puts it into the editor as one undo step.
  void blendSliderIsHeardThenKept() {
    ConnectWithLive();
    QVERIFY(Settled());
    const AStation a = Lib().ProgramBuffer();
    // "Blend with..." on the row's menu chooses the row as B.
    f->List()->SelectRow(3);
    f->rooms.list->Menu()->findChild<QAction*>(QStringLiteral("BlendWith1"))->trigger();
    auto* blend = f->form.findChild<ui::BlendDialog*>();
    QVERIFY(blend != nullptr && QTest::qWaitForWindowExposed(blend));
    QCOMPARE(blend->B().Chosen(), std::optional<AStation>(Lib().Slot(3)));
    const int before = CurrentSoundDumps();
    for (int at = 51; at <= 80; ++at) {
      blend->Slider().setValue(at);
      QTest::qWait(1);
    }
    QVERIFY(Settled());
    const int sent = CurrentSoundDumps() - before;
    QVERIFY2(sent >= 1 && sent < 30, qPrintable(QString::number(sent)));
    const AStation expected = explore::Blend(a, Lib().Slot(3), 0.8, f->rooms.explore->Locks().Locks());
    QVERIFY(expected.params != a.params && expected.params != Lib().Slot(3).params);
    QCOMPARE(Synth().CurrentSound().params, expected.params);
    QCOMPARE(Lib().ProgramBuffer(), a);

    const int steps = Stack().count();
    blend->accept();
    QCOMPARE(Stack().count(), steps + 1);
    QCOMPARE(Lib().ProgramBuffer(), expected);
    QCOMPARE(ValuesOf(f->Store()), ValuesOf(expected));
    Stack().undo();
    QCOMPARE(Lib().ProgramBuffer(), a);
  }

  // A row dropped on the window is B; Cancel leaves the editor and the history as they were, and
  // the synthesizer plays A again.
  void blendCancelRestoresA() {
    ConnectWithLive();
    const AStation a = Lib().ProgramBuffer();
    const int steps = Stack().count();
    ui::BlendDialog* blend = f->rooms.explore->ShowBlend();
    const auto row = f->RowData(7);
    QVERIFY(ws::test::Drop(blend, QPoint(2, 2), row.get()));  // anywhere on the window
    QCOMPARE(blend->B().Chosen(), std::optional<AStation>(Lib().Slot(7)));
    blend->Slider().setValue(90);
    blend->reject();
    QVERIFY(Settled());
    QCOMPARE(Lib().ProgramBuffer(), a);
    QCOMPARE(Stack().count(), steps);
    QCOMPARE(Synth().CurrentSound().params, a.params);
  }

  // A row dropped on the pad goes to the nearest corner; a drag across the pad is heard, and OK
  // keeps the morph at the point let go as one undo step.
  void morphPadIsDraggedAndHeard() {
    ConnectWithLive();
    const AStation a = Lib().ProgramBuffer();
    ui::MorphDialog* morph = f->rooms.explore->ShowMorph();
    QVERIFY(QTest::qWaitForWindowExposed(morph));
    ui::MorphPad& pad = morph->Pad();
    const auto data = f->RowData(9);
    QVERIFY(ws::test::Drop(&pad, QPoint(pad.width() - 5, pad.height() - 5), data.get()));
    QCOMPARE(morph->Corner(3).Chosen(), std::optional<AStation>(Lib().Slot(9)));
    QVERIFY(!morph->Corner(1).Chosen().has_value());
    morph->Corner(1).ChooseSlot(2);
    morph->Corner(2).ChooseSlot(12);

    const QRect square(QPoint(0, 0), pad.size());
    QTest::mousePress(&pad, Qt::LeftButton, {}, square.center());
    for (int step = 1; step <= 10; ++step) {
      QMouseEvent move(QEvent::MouseMove, square.center() + QPointF(step * 3, step * 2), pad.mapToGlobal(QPointF(0, 0)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&pad, &move);
      QTest::qWait(1);
    }
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, (square.center() + QPointF(30, 20)).toPoint());
    QVERIFY(pad.X() > 0.5 && pad.Y() > 0.5);
    QVERIFY(Settled());
    const AStation expected = explore::Morph(a, Lib().Slot(2), Lib().Slot(12), Lib().Slot(9), pad.X(), pad.Y(), {});
    QCOMPARE(Synth().CurrentSound().params, expected.params);
    QCOMPARE(Lib().ProgramBuffer(), a);
    const int steps = Stack().count();
    morph->accept();
    QCOMPARE(Stack().count(), steps + 1);
    QCOMPARE(Lib().ProgramBuffer(), expected);
  }

  // Keys play and keep children; the next generation is bred from the two kept, Back shows the
  // first again as it was, a child taken is one undo step, and the children played, with those
  // they were bred from and no other, are in the sound database under "Evolve", each naming its
  // parents.
  void evolveGenerations() {
    SoundStore store(dir.filePath(QStringLiteral("evolve.db")));
    f->rooms.explore->SetStore(&store);
    Connect();
    const AStation start = Lib().ProgramBuffer();
    ui::EvolveWindow* evolve = f->rooms.explore->ShowEvolve();
    QVERIFY(QTest::qWaitForWindowExposed(evolve));
    const auto first = evolve->Evolution().Current().children;
    for (const AStation& child : first) QVERIFY(child != start);
    QTest::keyClick(evolve, Qt::Key_3);
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, first[2].params);
    QTest::keyClick(evolve, Qt::Key_2, Qt::ShiftModifier);
    QTest::keyClick(evolve, Qt::Key_Percent, Qt::ShiftModifier);  // Shift+5 on a US keyboard
    QVERIFY(In<QAbstractButton>(evolve, "EvolveKeep2")->isChecked());
    QTest::keyClick(evolve, Qt::Key_N);
    QCOMPARE(evolve->Evolution().Number(), 2);
    QCOMPARE(evolve->Evolution().Current().parents, (std::vector<AStation>{first[1], first[4]}));
    QVERIFY(!In<QAbstractButton>(evolve, "EvolveKeep2")->isChecked());
    const AStation second = evolve->Evolution().Current().children[0];
    QTest::mouseClick(In<QAbstractButton>(evolve, "EvolvePlay1"), Qt::LeftButton);
    QTest::mouseClick(In<QAbstractButton>(evolve, "EvolvePlay1"), Qt::LeftButton);  // heard again

    QTest::keyClick(evolve, Qt::Key_B);
    QCOMPARE(evolve->Evolution().Number(), 1);
    QCOMPARE(evolve->Evolution().Current().children, first);
    QVERIFY(In<QAbstractButton>(evolve, "EvolveKeep2")->isChecked());
    QVERIFY(In<QAbstractButton>(evolve, "EvolveKeep5")->isChecked());

    const int steps = Stack().count();
    QTest::mouseClick(In<QAbstractButton>(evolve, "EvolveTake4"), Qt::LeftButton);
    QCOMPARE(Stack().count(), steps + 1);
    QCOMPARE(Lib().ProgramBuffer(), first[3]);
    QCOMPARE(ValuesOf(f->Store()), ValuesOf(first[3]));
    Stack().undo();
    QCOMPARE(Lib().ProgramBuffer(), start);

    for (const AStation& played : {first[2], second}) {
      const std::optional<SoundId> id = store.IdOf(played);
      QVERIFY(id.has_value());
      QCOMPARE(store.Get(*id)->sources, QStringList{QString::fromLatin1(ui::kEvolveSource)});
    }
    QVERIFY(!store.IdOf(first[0]).has_value());
    ExpectParents(store, first[2], {{start, QStringLiteral("Evolve"), 0.2}});
    // The second generation's first child is a mutation of its first parent, a child never played.
    const auto seeds = ExpectParents(store, second, {{first[1], QStringLiteral("Evolve"), 0.2}});
    QVERIFY(!QTest::currentTestFailed() && seeds[0].has_value());
    ExpectParents(store, first[1], {{start, QStringLiteral("Evolve"), 0.2}});
    QVERIFY(!store.IdOf(first[4]).has_value());  // a parent of the generation, not of this child
    QCOMPARE(store.Get(*store.IdOf(second))->seenCount, 2);
    QCOMPARE(store.Get(*store.IdOf(first[1]))->seenCount, 1);  // kept for its child, never heard
    f->rooms.explore->SetStore(nullptr);
  }

  // Mutate, Randomise, Blend and Morph keep what they put into the editor in the sound database,
  // under their own name, as a child of the programs it was made from: the seed kept remakes the
  // mutation; Blend's and Morph's parents carry their shares, a program on two corners once.
  void madeSoundsNameTheirParents() {
    SoundStore store(dir.filePath(QStringLiteral("family.db")));
    f->rooms.explore->SetStore(&store);
    const explore::Locks& locks = f->rooms.explore->Locks().Locks();
    const AStation start = Lib().ProgramBuffer();

    f->Find<QToolButton>("BtnMutate")->click();
    const AStation mutated = Lib().ProgramBuffer();
    QVERIFY(mutated != start);
    auto seeds = ExpectParents(store, mutated, {{start, QStringLiteral("Mutate"), 0.2}});
    QVERIFY(!QTest::currentTestFailed() && seeds[0].has_value());
    QCOMPARE(explore::Mutate(start, 0.2, locks, *seeds[0]), mutated);
    QCOMPARE(store.Get(*store.IdOf(mutated))->sources, QStringList{QStringLiteral("Mutate")});
    QCOMPARE(store.Get(*store.IdOf(start))->sources, QStringList{QStringLiteral("Mutate")});  // kept as its parent

    f->Find<QAction>("RandomiseAction")->trigger();
    const AStation randomised = Lib().ProgramBuffer();
    seeds = ExpectParents(store, randomised, {{mutated, QStringLiteral("Randomise"), std::nullopt}});
    QVERIFY(!QTest::currentTestFailed() && seeds[0].has_value());
    QCOMPARE(explore::Mutate(mutated, 1.0, locks, *seeds[0]), randomised);

    ui::BlendDialog* blend = f->rooms.explore->ShowBlend(3);
    blend->Slider().setValue(30);
    blend->accept();
    const AStation blended = Lib().ProgramBuffer();
    ExpectParents(store, blended, {{randomised, QStringLiteral("Blend"), 0.7}, {Lib().Slot(3), QStringLiteral("Blend"), 0.3}});
    QVERIFY(!QTest::currentTestFailed());

    ui::MorphDialog* morph = f->rooms.explore->ShowMorph();
    morph->Corner(1).ChooseSlot(2);
    morph->Corner(3).ChooseSlot(2);
    morph->Pad().SetPoint(0.25, 0.5);  // A and C (as A) 3/8 each, B and D (slot 2) 1/8 each
    morph->accept();
    ExpectParents(store, Lib().ProgramBuffer(),
                  {{blended, QStringLiteral("Morph"), 0.75}, {Lib().Slot(2), QStringLiteral("Morph"), 0.25}});
    QVERIFY(!QTest::currentTestFailed());
    f->rooms.explore->SetStore(nullptr);
  }

  // The 20 sounds nearest to the editor's, nearest first with their distance, the editor's own
  // sound left out; with Play on select the one selected plays.
  void findSimilar() {
    SoundStore store(dir.filePath(QStringLiteral("similar.db")));
    const AStation a = Lib().ProgramBuffer();
    std::vector<AStation> sounds = {a};
    for (int n = 200; n < 230; ++n) sounds.push_back(Numbered(n));
    for (std::uint64_t seed = 1; seed <= 3; ++seed) sounds.push_back(explore::Mutate(a, 0.03, {}, seed));
    store.Record(sounds, QStringLiteral("Test"));
    f->rooms.explore->SetStore(&store);
    Connect();
    f->Find<QToolButton>("BtnPlayOnSelect")->click();

    f->rooms.explore->FindSimilarToEditor();
    auto* similar = f->form.findChild<ui::SimilarList*>();
    QVERIFY(similar != nullptr && similar->isVisible());
    QTreeWidget& list = similar->List();
    QCOMPARE(list.topLevelItemCount(), int(ui::kSimilarCount));
    double last = 0;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
      const double distance = explore::Distance(a, similar->Program(row));
      QVERIFY(distance > 0 && distance >= last);
      QCOMPARE(list.topLevelItem(row)->text(0), QStringLiteral("%1 %").arg(distance * 100, 0, 'f', 1));
      last = distance;
    }
    for (int row = 0; row < 3; ++row) QCOMPARE(ProgramName(similar->Program(row)), ProgramName(a));

    list.setCurrentItem(list.topLevelItem(4));
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, similar->Program(4).params);
    f->rooms.explore->SetStore(nullptr);
  }
};

QTEST_MAIN(ExploreTest)
#include "ExploreTest.moc"
