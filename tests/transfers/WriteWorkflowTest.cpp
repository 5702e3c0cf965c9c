// The write workflows against the in-process synthesizer: a single write keeps what it goes over
// before it writes, or asks; Set All keeps the synthesizer's memory in a library file first, or
// writes nothing. The data folder is a fresh one per test.
#include <gtest/gtest.h>

#include <fstream>

#include "support/EventLoop.h"
#include "platform/FileAccess.h"
#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "library/OverwrittenPrograms.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "support/EmulatedSession.h"
#include "sysex/Message.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/Session.h"
#include "transfers/SingleWrite.h"

namespace ws {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using WriteWorkflowTest = test::EmulatedSessionTest;
using test::Edited;

// Runs the same steps for a program and for the globals. The write reads what the synthesizer
// holds, saves it to a file of its own, then sends the new record and reports the number together
// with the file. Program numbers run from 100, so program 257 is slot 157 in the synthesizer's
// array.
TEST_F(WriteWorkflowTest, ASingleWriteKeepsWhatItGoesOverThenWrites) {
  for (const bool globals : {false, true}) {
    SCOPED_TRACE(globals ? "globals" : "program");
    const AStation programBefore = Synth().Programs()[157];
    GlobalsRecord globalsBefore = Synth().Globals();
    // The XOR changes the byte whatever it held, so the later comparison of the whole record shows
    // that the kept file carries this byte too.
    globalsBefore.bytes[200] ^= 0x11;  // a byte without a control
    Synth().Globals() = globalsBefore;
    const AStation record = Edited(programBefore);
    GlobalsRecord newGlobals = globalsBefore;
    newGlobals.bytes[4] = 9;
    const ProgramMemory memory = session.Library().Memory();
    bool asked = false;
    // The callback only notes that a question came and gives no answer, since keeping is expected
    // to succeed here.
    SingleWrite write(session, [&](const NotKept&, auto) { asked = true; });
    std::vector<std::pair<int, fs::path>> written;
    QObject::connect(&write, &SingleWrite::written, [&](int n, const fs::path& kept) { written.emplace_back(n, kept); });
    ASSERT_TRUE(globals ? write.StartGlobals(newGlobals) : write.Start(257, record));
    // The event loop has not run since the first start, so that write is still under way. The
    // refusal names the running operation, which is why the text depends on the pass.
    EXPECT_EQ(write.Start(258, record).error, globals ? "Set Program nr has to wait: Set Globals is running"
                                                      : "Set Program nr has to wait: Set Program nr is running");
    ASSERT_TRUE(test::RunUntil([&] { return !written.empty(); }));
    // The signal is not taken as proof that the dump has landed; the synthesizer's own memory is
    // waited for as well.
    ASSERT_TRUE(test::RunUntil([&] { return globals ? Synth().Globals() == newGlobals : Synth().Programs()[157].params == record.params; }));
    EXPECT_FALSE(asked);
    // Globals have no program number, so the signal carries kOverwrittenGlobals in its place.
    EXPECT_EQ(written.front().first, globals ? kOverwrittenGlobals : 257);
    const fs::path kept = written.front().second;
    EXPECT_EQ(kept.parent_path(), OverwrittenFolder());
    // Nothing here empties the folder between the passes, so on the globals pass this also checks
    // that the newest file is listed first.
    EXPECT_EQ(ListOverwritten().front().file, kept);
    if (globals) {
      GlobalsRecord file;
      ASSERT_TRUE(LoadGlobalsDumpFile(kept, file));
      EXPECT_TRUE(file == globalsBefore);
    } else {
      AStation file;
      ASSERT_TRUE(LoadNativeProgramFile(kept, file));
      EXPECT_EQ(file.params, programBefore.params);
    }
    EXPECT_TRUE(session.Library().Memory() == memory);  // the read never reaches PC memory
  }
}

// Without an input, a read that fails or a copy that cannot be saved: the face decides, and
// nothing is sent until it says yes.
TEST_F(WriteWorkflowTest, ASingleWriteThatCannotKeepAsksFirst) {
  enum class Fault { NoInput, Silent, Unsaved };
  struct Case {
    const char* what;
    Fault fault;
    NotKept::Cause cause;
    // Left empty where only the cause is checked and not the wording.
    QString reason;
  };
  const Case cases[] = {
      {"no input", Fault::NoInput, NotKept::Cause::NoInput, "no MIDI input is open to read it"},
      {"silent", Fault::Silent, NotKept::Cause::ReadFailed, "no reply from the synthesizer after asking 3 times for program 257"},
      {"unsaved", Fault::Unsaved, NotKept::Cause::NotSaved, {}},
  };
  for (const Case& c : cases) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", yes" : ", no"));
      // The six rounds share one session, so each must undo the one before: the input may be
      // closed, the synthesizer silenced, or a plain file left where a folder belongs.
      ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
      Synth().SetFaults({});
      fs::remove_all(data.Path() / "data");
      if (c.fault == Fault::NoInput) midi.CloseInput();
      if (c.fault == Fault::Silent) {
        SynthFaults silent;
        // The limit counts the replies the synthesizer still gives; with 0 the read gets none and
        // fails after its retries.
        silent.answerLimit = 0;
        Synth().SetFaults(silent);
      }
      if (c.fault == Fault::Unsaved) {
        // The parent folder is made, but a plain file takes the folder's own path, so no copy can
        // be saved in it. The read itself still succeeds.
        fs::create_directories(OverwrittenFolder().parent_path());
        std::ofstream(OverwrittenFolder()) << "a file where the folder goes";
      }
      const int stored = Synth().DumpsStored();
      std::vector<NotKept> asked;
      SingleWrite write(session, [&](const NotKept& notKept, std::function<void(bool)> answer) {
        asked.push_back(notKept);
        // The answer is given from inside the question, so the write must cope with being resumed
        // or dropped before its callback returns.
        answer(yes);
      });
      std::vector<fs::path> written;
      QObject::connect(&write, &SingleWrite::written, [&](int, const fs::path& kept) { written.push_back(kept); });
      const AStation record = Edited(Synth().Programs()[157]);
      ASSERT_TRUE(write.Start(257, record));
      ASSERT_TRUE(test::RunUntil([&] { return !asked.empty(); }));
      // Runs on after the answer, so that a second question or a dump sent in spite of a no would
      // show in the counts below.
      test::RunFor(50ms);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].cause, c.cause);
      EXPECT_EQ(asked[0].number, 257);
      if (!c.reason.isEmpty()) {
        EXPECT_EQ(asked[0].reason, c.reason);
      }
      // With a yes the write is reported once with an empty path, as no file was kept; with a no
      // it is not reported at all.
      EXPECT_EQ(written, yes ? std::vector<fs::path>{fs::path()} : std::vector<fs::path>{});
      EXPECT_EQ(Synth().DumpsStored(), stored + (yes ? 1 : 0));
      EXPECT_TRUE(ListOverwritten().empty());
    }
  }
}

TEST_F(WriteWorkflowTest, SetAllKeepsTheSynthesizersMemoryFirst) {
  for (const bool dated : {true, false}) {
    SCOPED_TRACE(dated ? "dated file" : "named file");
    const ProgramMemory before = Synth().Programs();
    const GlobalsRecord globalsBefore = Synth().Globals();
    ProgramMemory memory;
    // Each program is edited from what the synthesizer holds, so a backup read after the writing
    // began would not match the earlier contents.
    for (int slot = 0; slot < kProgramCount; ++slot) memory[slot] = Edited(before[slot]);
    session.Library().SetMemory(memory);
    const AStation buffer = session.Library().ProgramBuffer();
    const fs::path named = data.Path() / "named.asa";
    if (!dated) {
      ASSERT_TRUE(WriteFileAtomically(named, "an earlier file"));
    }
    BackedUpSetAll setAll(session);
    std::vector<std::pair<fs::path, fs::path>> backedUp;
    std::vector<bool> finished;
    QStringList verified;
    QObject::connect(&setAll, &BackedUpSetAll::backedUp,
                     [&](const fs::path& file, const fs::path& earlier) { backedUp.emplace_back(file, earlier); });
    // The backup must have been announced once before Set All finishes, and its name must still be
    // available to whoever handles this signal. The check sits in the handler because the name is
    // cleared soon afterwards.
    const auto c1 = QObject::connect(&session.Transfers(), &Transfers::setAllFinished, [&](bool done) {
      EXPECT_EQ(backedUp.size(), 1u);
      EXPECT_EQ(setAll.BackupFile(), backedUp.front().first);
      finished.push_back(done);
    });
    const auto c2 = QObject::connect(&session.Transfers(), &Transfers::verifyFinished,
                                     [&](bool, const QString& report) { verified << report; });
    // With an empty path the backup goes to BackupFolder under a name of its own; with a given
    // path, a file already there is moved to the same name plus "~".
    ASSERT_TRUE(setAll.Start(true, true, dated ? fs::path() : named));
    EXPECT_EQ(session.Transfers().Running(), BulkTransfer::Backup);
    EXPECT_EQ(setAll.Start(true, true).error, "Set All has to wait: the backup is running");
    ASSERT_TRUE(test::RunUntil([&] { return !verified.isEmpty(); }));
    // These handlers capture locals of this pass, while the Transfers object lives on into the
    // next one.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(verified, QStringList{"Verify: all 400 programs match what was sent"});
    const fs::path file = backedUp.front().first;
    if (dated) {
      EXPECT_EQ(file.parent_path(), BackupFolder());
      EXPECT_TRUE(QString::fromStdString(file.filename().string()).startsWith("backup "));
      EXPECT_EQ(backedUp.front().second, fs::path());
    } else {
      EXPECT_EQ(file, named);
      EXPECT_EQ(backedUp.front().second, fs::path(named.string() + "~"));
    }
    GlobalsRecord globals;
    auto saved = std::make_unique<ProgramMemory>();
    ASSERT_TRUE(LoadLibraryFile(file, globals, *saved));
    EXPECT_TRUE(globals == globalsBefore);
    for (int slot = 0; slot < kProgramCount; ++slot) ASSERT_EQ((*saved)[slot].params, before[slot].params) << slot;
    for (int slot = 0; slot < kProgramCount; ++slot) ASSERT_EQ(Synth().Programs()[slot].params, memory[slot].params) << slot;
    EXPECT_TRUE(session.Library().Memory() == memory);
    EXPECT_TRUE(session.Library().ProgramBuffer() == buffer);
    test::RunFor(10ms);
    EXPECT_EQ(setAll.BackupFile(), fs::path());  // forgotten once its reports are out
  }
}

TEST_F(WriteWorkflowTest, SetAllWritesNothingWhenTheBackupFails) {
  struct Case {
    const char* what;
    // Otherwise the number of replies before silence. With 31, one goes to the globals and 30 to
    // pairs of programs, which covers 100 to 159, so the request for 160 is the first left
    // unanswered.
    int answerLimit;  // -1: the synthesizer answers
    // Whether the synthesizer's memory was read in full before the failure: false when the read
    // broke off, true when only saving failed.
    bool read;
    QString reason;
  };
  const Case cases[] = {
      {"silent at program 160", 31, false, "no reply from the synthesizer after asking 3 times for program 160"},
      {"not saved", -1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SynthFaults faults;
    faults.answerLimit = c.answerLimit;
    Synth().SetFaults(faults);
    const int stored = Synth().DumpsStored();
    BackedUpSetAll setAll(session);
    std::vector<std::pair<QString, bool>> failed;
    int finished = 0;
    QObject::connect(&setAll, &BackedUpSetAll::backupFailed, [&](const QString& r, bool read) { failed.emplace_back(r, read); });
    const auto c1 = QObject::connect(&session.Transfers(), &Transfers::setAllFinished, [&] { ++finished; });
    // The folder is never created, so saving fails even when the read is complete.
    const fs::path file = data.Path() / "missing folder" / "backup.asa";
    ASSERT_TRUE(setAll.Start(true, false, file));
    ASSERT_TRUE(test::RunUntil([&] { return !failed.empty(); }));
    // Gives a Set All that wrongly carried on the time to send something before the counts are
    // compared.
    test::RunFor(50ms);
    QObject::disconnect(c1);
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().second, c.read);
    if (!c.reason.isEmpty()) {
      EXPECT_EQ(failed.front().first, c.reason);
    }
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(Synth().DumpsStored(), stored);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(session.Transfers().Running(), BulkTransfer::None);
  }
}

}  // namespace
}  // namespace ws
