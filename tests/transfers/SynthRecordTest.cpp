// What the engine knows of the synthesizer's memory, against the in-process synthesizer: every
// transfer updates the record; the marks follow every change of a slot; the record is kept per
// synthesizer across restarts; Set Changed writes exactly the pairs that differ, and with a read
// first will not write over a change made on the synthesizer unasked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

#include <QTimer>

#include "support/EventLoop.h"
#include "library/Librarian.h"
#include "library/SynthMemory.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "support/EmulatedSession.h"
#include "sysex/Message.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/LiveSender.h"
#include "transfers/Session.h"

namespace ws {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::Edited;

class SynthRecordTest : public test::EmulatedSessionTest {
 protected:
  Transfers& T() { return session.Transfers(); }
  const SynthMemory& Record() { return session.Transfers().Synth(); }
  Library& Lib() { return session.Library(); }

  void GetAll() {
    bool finished = false;
    const auto c = QObject::connect(&T(), &Transfers::getAllFinished, [&] { finished = true; });
    ASSERT_TRUE(T().StartGetAll());
    ASSERT_TRUE(test::RunUntil([&] { return finished; }));
    QObject::disconnect(c);
  }
  void Settle() {
    ASSERT_TRUE(test::RunUntil([&] { return T().Running() == BulkTransfer::None && session.Queue().IsEmpty(); }));
    test::RunFor(20ms);
  }
  // The pair dumps the synthesizer received since `from`: their first program numbers.
  std::vector<int> PairsWritten(std::size_t from) {
    std::vector<int> firsts;
    for (std::size_t i = from; i < Synth().MessagesReceived(); ++i) {
      const Result<SysExMessage> m = ParseMessage(Synth().Received()[i], Flavour::AStation);
      if (m && m->kind == MessageKind::ProgramPairDump) firsts.push_back(ProgramOfSlot(m->firstSlot));
    }
    return firsts;
  }
};

// Every kind of transfer tells the record what the synthesizer now holds, and how that is known.
TEST_F(SynthRecordTest, FollowsEveryTransfer) {
  EXPECT_FALSE(Record().Program(0).Known());
  GetAll();
  for (int slot : {0, 199, 399}) {
    EXPECT_EQ(Record().Program(slot).how, KnownBy::Received) << slot;
    EXPECT_EQ(Record().Program(slot).params, Synth().Programs()[static_cast<std::size_t>(slot)].params) << slot;
  }
  EXPECT_EQ(Record().Globals().how, KnownBy::Received);

  const AStation a = Edited(Lib().Slot(10)), b = Edited(Lib().Slot(11), 2), c = Edited(Lib().Slot(12), 3);
  GlobalsRecord globals = Lib().Globals();
  globals.bytes[4] = 9;
  const struct {
    const char* what;
    std::function<Status()> start;
    int slot;  // -1: the current sound, -2: the globals
    KnownBy how;
    ProgramParams params;
  } cases[] = {
      {"Set Program nr", [&] { return T().SendProgram(110, a); }, 10, KnownBy::Written, a.params},
      {"Set Program nr, verified", [&] { return T().SendProgram(111, b, true); }, 11, KnownBy::Verified, b.params},
      {"Get Program nr", [&] { return T().RequestProgram(112); }, 12, KnownBy::Received, Synth().Programs()[12].params},
      {"Set Curr Sound", [&] { return T().SendCurrentSound(c); }, -1, KnownBy::Written, c.params},
      {"Set Curr Sound, verified", [&] { return T().SendCurrentSound(a, true); }, -1, KnownBy::Received, a.params},
      {"Get Curr Sound", [&] { return T().RequestCurrentSound(); }, -1, KnownBy::Received, a.params},
      {"Set Globals", [&] { return T().SendGlobals(globals); }, -2, KnownBy::Written, {}},
      {"a dump nobody asked for",
       [&] {
         session.Dispatcher().Dispatch(ProgramDumpMessage(c, 120, Flavour::AStation));
         return Status::Ok();
       },
       20, KnownBy::Received, c.params},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.start());
    Settle();
    if (k.slot == -2) {
      EXPECT_EQ(Record().Globals().how, k.how);
      EXPECT_EQ(Record().Globals().globals, globals);
      continue;
    }
    const KnownProgram& known = k.slot == -1 ? Record().CurrentSound() : Record().Program(k.slot);
    EXPECT_EQ(known.how, k.how);
    EXPECT_EQ(known.params, k.params);
  }

  // Set All writes every program; its verify reads each back.
  for (const bool verify : {false, true}) {
    Lib().SetSlot(300, Edited(Lib().Slot(300), verify ? 5 : 4));
    ASSERT_TRUE(T().StartSetAll(verify));
    Settle();
    EXPECT_EQ(Record().Program(300).how, verify ? KnownBy::Verified : KnownBy::Written);
    EXPECT_EQ(Record().Program(300).params, Lib().Slot(300).params);
    EXPECT_EQ(Record().Program(0).how, verify ? KnownBy::Verified : KnownBy::Written);
  }
}

// The mark of a slot is computed from what it holds now: every change to a slot, and every undo,
// changes it; a transfer under way shows on the slots it has still to reach.
TEST_F(SynthRecordTest, MarksFollowEveryChangeOfASlot) {
  GetAll();
  const SlotMarks& marks = T().Marks();
  EXPECT_EQ(marks.Count(SlotMark::Same), kProgramCount);
  Librarian librarian(Lib());
  const AStation other = Edited(Lib().Slot(30));
  const AStation held = Lib().Slot(30);
  const struct {
    const char* what;
    std::function<void()> change;
    SlotMark mark;
  } cases[] = {
      {"paste", [&] {
         librarian.Copy(31);
         librarian.Paste(30);
       }, SlotMark::Differs},
      {"undo", [&] { Lib().SetSlot(30, held); }, SlotMark::Same},
      {"initialize", [&] { librarian.Initialize(30); }, SlotMark::Differs},
      {"drop", [&] { librarian.Drop(30, held); }, SlotMark::Same},
      {"drop of another sound", [&] { librarian.Drop(30, other); }, SlotMark::Differs},
      {"a new name, the same sound", [&] {
         AStation renamed = held;
         SetProgramName(renamed, "Renamed");
         Lib().SetSlot(30, renamed);
       }, SlotMark::Same},
      {"a library loaded", [&] {
         ProgramMemory memory = Lib().Memory();
         memory[30] = other;
         Lib().SetMemory(memory);
       }, SlotMark::Differs},
      {"sorted so that the synthesizer's program lands in it", [&] {
         RowOrder order = SlotOrder();
         std::swap(order[30], order[31]);
         Lib().SetSlot(31, held);
         librarian.ApplyOrder(order);
       }, SlotMark::Same},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(marks.Of(30).mark, c.mark);
    EXPECT_EQ(marks.Of(30).how, KnownBy::Received);
  }

  // Under way: a Set All's slots wait to be written, a Get All's to be read; afterwards the
  // comparison again.
  std::vector<SlotMark> seen;
  const auto spy = QObject::connect(&T(), &Transfers::progressChanged, [&](int value) {
    if (value == 20) seen = {marks.Of(0).mark, marks.Of(399).mark};
  });
  ASSERT_TRUE(T().StartSetAll());
  Settle();
  EXPECT_EQ(seen, (std::vector<SlotMark>{SlotMark::Same, SlotMark::Writing}));
  EXPECT_EQ(marks.Count(SlotMark::Same), kProgramCount);
  seen.clear();
  GetAll();
  EXPECT_EQ(seen, (std::vector<SlotMark>{SlotMark::Same, SlotMark::Reading}));
  QObject::disconnect(spy);
  EXPECT_EQ(marks.Count(SlotMark::Same), kProgramCount);
  // The Program Buffer against the current sound.
  EXPECT_EQ(marks.OfBuffer().mark, SlotMark::Unknown);
  ASSERT_TRUE(T().SendCurrentSound(Lib().ProgramBuffer()));
  Settle();
  EXPECT_EQ(marks.OfBuffer().mark, SlotMark::Same);
  Lib().SetProgramBuffer(other, BufferChange::Edited);
  EXPECT_EQ(marks.OfBuffer().mark, SlotMark::Differs);
  // A knob turned on the synthesizer (a controller from its input) leaves its sound unknown; one
  // on the controller keyboard does not.
  ChannelMessage knob;
  knob.bytes = {0xB0, 74, 10};
  knob.size = 3;
  emit midi.channelMessage(knob, true);
  EXPECT_EQ(marks.OfBuffer().mark, SlotMark::Differs);
  emit midi.channelMessage(knob, false);
  EXPECT_EQ(marks.OfBuffer().mark, SlotMark::Unknown);
}

// Set Changed writes only the pairs that differ from what the synthesizer is known to hold, and
// reads back only those.
TEST_F(SynthRecordTest, SetChangedWritesExactlyTheDifferingPairs) {
  GetAll();
  BackedUpSetAll setAll(session);
  bool nothing = false;
  QObject::connect(&setAll, &BackedUpSetAll::nothingToWrite, [&] { nothing = true; });
  ASSERT_TRUE(setAll.StartChanged(false, false, true));
  ASSERT_TRUE(test::RunUntil([&] { return nothing; }));
  EXPECT_EQ(T().Running(), BulkTransfer::None);

  for (int slot : {7, 150, 151, 398}) Lib().SetSlot(slot, Edited(Lib().Slot(slot)));
  const std::size_t before = Synth().MessagesReceived();
  std::vector<bool> verified;
  QObject::connect(&T(), &Transfers::verifyFinished, [&](bool matches, const QString&) { verified.push_back(matches); });
  ASSERT_TRUE(setAll.StartChanged(false, false, true));
  Settle();
  EXPECT_EQ(PairsWritten(before), (std::vector<int>{106, 250, 498}));
  EXPECT_EQ(verified, std::vector<bool>{true});
  EXPECT_EQ(T().States().Count(SlotState::Verified), 6);
  for (int slot : {7, 150, 151, 398}) EXPECT_EQ(Synth().Programs()[static_cast<std::size_t>(slot)].params, Lib().Slot(slot).params);
  EXPECT_EQ(T().Marks().Count(SlotMark::Same), kProgramCount);
}

// A program changed on the synthesizer's own panel is found by the read first and named; nothing
// is written until the musician says so. A program never known counts as changed.
TEST_F(SynthRecordTest, SetChangedReadingFirstAsksBeforeWritingOverAChangeOnTheSynthesizer) {
  GetAll();
  Synth().Programs()[300] = Edited(Synth().Programs()[300], 7);  // turned on the panel, stored
  const AStation onPanel = Synth().Programs()[300];
  Lib().SetSlot(300, Edited(Lib().Slot(300)));
  Lib().SetSlot(20, Edited(Lib().Slot(20)));
  BackedUpSetAll setAll(session);
  std::vector<std::vector<int>> asked;
  QObject::connect(&setAll, &BackedUpSetAll::changedOnSynth, [&](const std::vector<int>& n) { asked.push_back(n); });
  const std::size_t before = Synth().MessagesReceived();
  ASSERT_TRUE(setAll.StartChanged(true, false, false));
  ASSERT_TRUE(test::RunUntil([&] { return !asked.empty(); }));
  Settle();
  EXPECT_EQ(asked, (std::vector<std::vector<int>>{{400}}));
  EXPECT_TRUE(PairsWritten(before).empty());
  EXPECT_EQ(Synth().Programs()[300], onPanel);
  EXPECT_EQ(T().Marks().Of(300).mark, SlotMark::Differs);  // the read told the record
  setAll.Proceed();
  Settle();
  EXPECT_EQ(PairsWritten(before), (std::vector<int>{120, 400}));
  EXPECT_EQ(Synth().Programs()[300].params, Lib().Slot(300).params);
}

// Set Changed checks that the synthesizer connected is the one its record describes (its global
// settings, and the program the record learnt last) before trusting the record; on a difference
// it says so and reads everything first, so the synthesizer ends up holding PC memory.
TEST_F(SynthRecordTest, SetChangedReadsFirstWhenTheSynthesizerIsNotTheOneItsRecordDescribes) {
  const struct {
    const char* what;
    std::function<void()> swap;  // what happens behind the record's back
    bool trusted;
  } cases[] = {
      {"the same synthesizer", [] {}, true},
      {"another synthesizer on the same port",
       [&] {
         for (AStation& p : Synth().Programs()) p = Edited(p, 3);
         Synth().Globals().bytes[5] ^= 1;
       },
       false},
      {"the program learnt last changed unseen",
       [&] { Synth().Programs()[50] = Edited(Synth().Programs()[50], 4); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qint64 now = 100;
    T().Synth().SetClock([&] { return now; });
    GetAll();
    now = 200;
    ASSERT_TRUE(T().SendProgram(150, Edited(Lib().Slot(50))));  // the program learnt last
    Settle();
    Lib().SetSlot(50, Edited(Lib().Slot(50)));
    c.swap();
    BackedUpSetAll setAll(session);
    std::vector<QString> notices;
    bool ended = false;
    QObject::connect(&setAll, &BackedUpSetAll::recordNotTrusted, [&](const QString& text) { notices.push_back(text); });
    QObject::connect(&setAll, &BackedUpSetAll::nothingToWrite, [&] { ended = true; });
    const auto c2 = QObject::connect(&T(), &Transfers::setAllFinished, [&](bool) { ended = true; });
    ASSERT_TRUE(setAll.StartChanged(false, false, false));
    ASSERT_TRUE(test::RunUntil([&] { return ended; }));
    QObject::disconnect(c2);
    Settle();
    EXPECT_EQ(notices.empty(), c.trusted) << (notices.empty() ? QString() : notices.front()).toStdString();
    if (c.trusted) {
      EXPECT_TRUE(setAll.Pairs().empty());
    }
    for (int slot = 0; slot < kProgramCount; ++slot) {
      ASSERT_EQ(Synth().Programs()[static_cast<std::size_t>(slot)].params, Lib().Slot(slot).params)
          << "program " << ProgramOfSlot(slot);
    }
  }
}

// Two synthesizers taking turns behind one port each keep a record of their own: the one that
// comes back is known by its global settings and a program, and Set Changed writes only what
// differs from its own record.
TEST_F(SynthRecordTest, SynthesizersBehindOnePortKeepARecordEach) {
  const fs::path file = SynthMemoryFile(data.Path(), Flavour::AStation, QStringLiteral("USB MIDI"));
  ASSERT_TRUE(T().Synth().Open(QStringLiteral("a:USB MIDI"), file));
  qint64 now = 100;
  T().Synth().SetClock([&] { return now++; });
  GetAll();
  const auto first = Synth().Programs();
  const GlobalsRecord firstGlobals = Synth().Globals();
  const auto setChanged = [&] {
    BackedUpSetAll setAll(session);
    std::vector<QString> notices;
    std::vector<int> pairs;
    bool ended = false;
    QObject::connect(&setAll, &BackedUpSetAll::recordNotTrusted, [&](const QString& text) { notices.push_back(text); });
    QObject::connect(&setAll, &BackedUpSetAll::nothingToWrite, [&] { ended = true; });
    const auto c = QObject::connect(&T(), &Transfers::setAllFinished, [&](bool) {
      ended = true;
      pairs = setAll.Pairs();
    });
    EXPECT_TRUE(setAll.StartChanged(false, false, false));
    EXPECT_TRUE(test::RunUntil([&] { return ended; }));
    QObject::disconnect(c);
    Settle();
    for (int slot = 0; slot < kProgramCount; ++slot) {
      EXPECT_EQ(Synth().Programs()[static_cast<std::size_t>(slot)].params, Lib().Slot(slot).params) << ProgramOfSlot(slot);
    }
    return std::pair(notices, pairs);
  };

  // The second synthesizer: its own globals and programs.
  for (AStation& p : Synth().Programs()) p = Edited(p, 3);
  Synth().Globals().bytes[5] ^= 1;
  const GlobalsRecord secondGlobals = Synth().Globals();
  auto [notices, pairs] = setChanged();
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_NE(notices[0].indexOf(QStringLiteral("it is read first")), -1) << notices[0].toStdString();
  EXPECT_EQ(pairs.size(), kProgramCount / 2U);
  fs::path other = file;
  other.replace_filename(file.stem().string() + " ~2.json");
  EXPECT_TRUE(fs::exists(other));

  // The first comes back, with one program changed in PC memory since.
  Synth().Programs() = first;
  Synth().Globals() = firstGlobals;
  Lib().SetSlot(10, Edited(Lib().Slot(10)));
  std::tie(notices, pairs) = setChanged();
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_NE(notices[0].indexOf(QStringLiteral("its own record is taken")), -1) << notices[0].toStdString();
  EXPECT_EQ(pairs, std::vector<int>{10});
  EXPECT_EQ(Record().Globals().globals, firstGlobals);

  // And the second again: its record was kept where the first's was.
  Synth().Globals() = secondGlobals;
  for (int slot = 0; slot < kProgramCount; ++slot) Synth().Programs()[static_cast<std::size_t>(slot)] = Lib().Slot(slot);
  Synth().Programs()[10] = first[10];  // it never had the change
  std::tie(notices, pairs) = setChanged();
  EXPECT_EQ(pairs, std::vector<int>{10});
}

// The synthesizer dies in the middle of a Set All and its port takes a moment to go, as a JACK
// client's does: what went out meanwhile reached nobody. The record claims none of it, and once
// the synthesizer is back on the memory it kept, Set Changed gives it every program it missed.
TEST_F(SynthRecordTest, WhatWentOutAfterTheSynthesizerDiedIsWrittenAgain) {
  const struct {
    const char* what;
    std::function<void()> tell;  // how the loss comes to be known
  } losses[] = {
      {"the port watch sees the port go", [&] { session.LosePorts(QStringLiteral("MIDI output \"Emulated\" is gone")); }},
      {"the next send fails", [&] { synth.SetVanishAfter(0); }},
  };
  TransferTimings timings = T().Timings();
  timings.lossNotice = 2s;
  T().SetTimings(timings);
  for (const auto& loss : losses) {
    SCOPED_TRACE(loss.what);
    GetAll();
    for (int slot = 0; slot < kProgramCount; ++slot) Lib().SetSlot(slot, Edited(Lib().Slot(slot)));
    int stored = 0;
    std::optional<std::array<AStation, kProgramCount>> kept;  // its memory as it died
    EngineTimer told(clock, loss.tell);  // the loss is known 20 ms of engine time later
    synth.SetStoredHook([&] {
      if (++stored != 20) return;
      kept = Synth().Programs();
      told.StartIn(20ms);
    });
    ASSERT_TRUE(T().StartSetAll());
    ASSERT_TRUE(test::RunUntil([&] { return !midi.IsOutputOpen(); }));
    synth.SetStoredHook({});
    ASSERT_TRUE(kept);
    Synth().Programs() = *kept;
    for (int slot = 0; slot < kProgramCount; ++slot) {
      if (!Record().Program(slot).Known()) continue;
      EXPECT_EQ(Record().Program(slot).params, Synth().Programs()[static_cast<std::size_t>(slot)].params)
          << "the record claims program " << ProgramOfSlot(slot);
    }

    synth.SetVanishAfter(-1);
    ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    BackedUpSetAll setAll(session);
    ASSERT_TRUE(setAll.StartChanged(false, false, false));
    Settle();
    for (int slot = 0; slot < kProgramCount; ++slot) {
      ASSERT_EQ(Synth().Programs()[static_cast<std::size_t>(slot)].params, Lib().Slot(slot).params)
          << "program " << ProgramOfSlot(slot) << " is missing";
    }
  }
}

// The record is kept per synthesizer, in a file named after the flavour and the port without the
// numbers a MIDI system hands out anew; a damaged one is set aside, never lost.
TEST(SynthMemoryFileTest, KeptPerSynthesizerAcrossRestarts) {
  test::TempDir dir;
  const fs::path folder = dir.Path();
  EXPECT_EQ(SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("A-Station:A-Station MIDI 1 24:0")),
            SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("A-Station:A-Station MIDI 1 28:0")));
  EXPECT_EQ(SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("waystation-sim-01:WS Sim")),
            SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("waystation-sim:WS Sim")));
  EXPECT_NE(SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("USB MIDI")),
            SynthMemoryFile(folder, Flavour::KStation, QStringLiteral("USB MIDI")));
  EXPECT_NE(SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("a/b")),
            SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("a_b")));
  const fs::path file = SynthMemoryFile(folder, Flavour::AStation, QStringLiteral("../../etc/passwd"));
  EXPECT_EQ(file.parent_path(), folder);

  AStation program;
  program.params.fill(0x21);
  GlobalsRecord globals;
  globals.bytes.fill(0x05);
  {
    SynthMemory record;
    ASSERT_TRUE(record.Open(QStringLiteral("one"), file));
    record.Received(3, program.params.data());
    record.Written(4, program.params.data());
    record.Verified(4);
    record.ReceivedGlobals(globals);
    record.ReceivedCurrentSound(program.params.data());
  }
  SynthMemory again;
  ASSERT_TRUE(again.Open(QStringLiteral("one"), file));
  EXPECT_EQ(again.Program(3).how, KnownBy::Received);
  EXPECT_EQ(again.Program(3).params, program.params);
  EXPECT_EQ(again.Program(4).how, KnownBy::Verified);
  EXPECT_FALSE(again.Program(5).Known());
  EXPECT_EQ(again.Globals().globals, globals);
  EXPECT_FALSE(again.CurrentSound().Known());  // the panel changes it unseen

  // Another synthesizer, then a damaged file.
  ASSERT_TRUE(again.Open(QStringLiteral("two"), {}));
  EXPECT_FALSE(again.Program(3).Known());
  { std::ofstream(file) << "{\"format\":\"Waystation synthesizer memory\",\"programs\":[{\"number\":1}]}"; }
  EXPECT_FALSE(again.Open(QStringLiteral("one"), file));
  EXPECT_FALSE(again.Program(3).Known());
  EXPECT_TRUE(fs::exists(fs::path(file) += ".damaged"));
}

// A FIFO where the record should be is refused without waiting on it, and left as it is: a
// reader blocked on it would hang every command that opens a port.
TEST(SynthMemoryFileTest, SpecialFileInPlaceOfTheRecordIsLeftAlone) {
  test::TempDir dir;
  const fs::path fifo = SynthMemoryFile(dir.Path(), Flavour::AStation, QStringLiteral("USB MIDI"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A reader that opened the FIFO is freed by opening its other end, which tells on it.
  std::atomic<bool> opened{false}, done{false};
  std::thread freer([&] {
    while (!done) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        opened = true;
        ::close(writer);
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  SynthMemory record;
  const Status read = record.Open(QStringLiteral("usb"), fifo);
  done = true;
  freer.join();
  EXPECT_FALSE(opened) << "the record's reader opened the FIFO";
  EXPECT_NE(read.error.find("it is a FIFO, not a file"), std::string::npos) << read.error;
  AStation program;
  record.Received(3, program.params.data());
  EXPECT_TRUE(record.Save());
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(SynthMemoryRulesTest, PairsToWriteAndChangesOnTheSynthesizer) {
  ProgramMemory memory{};
  KnownPrograms known{};
  for (std::size_t slot = 0; slot < known.size(); ++slot) known[slot] = {KnownBy::Received, 1, memory[slot].params};
  EXPECT_TRUE(PairsToWrite(memory, known).empty());
  memory[5].params[0] = 1;       // pair 4-5
  known[6] = {};                 // pair 6-7: not known
  known[9].how = KnownBy::Written;  // known some other way, the same
  EXPECT_EQ(PairsToWrite(memory, known), (std::vector<int>{4, 6}));

  KnownPrograms now = known;
  now[5].params[1] = 2;   // changed on the synthesizer, differs from memory
  now[10].params[1] = 3;  // changed on the synthesizer ...
  memory[10] = {};
  memory[10].params[1] = 3;  // ... to what memory holds: nothing to ask
  now[6] = {KnownBy::Received, 2, {}};  // not known before: nothing to compare with
  now[6].params[0] = 9;
  EXPECT_EQ(ChangedOnSynth(known, now, memory), std::vector<int>{5});
}

}  // namespace
}  // namespace ws
