/*
 * Runs the commands of the Librarian against a Library and checks three things: the slots and
 * Program Buffer they leave, the undo step they return, and what a refused file leaves untouched.
 * Commands return a step with a name for the user and, where checked, a Rewrite that tells single
 * slots from the whole memory. Open goes further and returns a Result with the step, the changed
 * slots and an import report, or an error text. Files are written to a temporary folder first and
 * then opened through the Librarian.
 */
#include "library/Librarian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "files/ProgramFiles.h"
#include "model/Flavour.h"
#include "support/TempDir.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

// The seed fills the parameters and also makes the name, so Program(12) is called "P12". Step
// names that quote a program, such as "Play P12", depend on this.
AStation Program(Byte seed) {
  AStation record;
  record.params.fill(seed);
  SetProgramName(record, "P" + std::to_string(seed));
  return record;
}

// What a new Library holds in its slots and buffer, and what marks a slot as free.
AStation Default() {
  AStation record;
  InitProgram(record);
  return record;
}

// The librarian is built on the library, so the library has to be declared first: members are
// constructed in the order of their declaration.
class LibrarianTest : public ::testing::Test {
 protected:
  Library library;
  Librarian librarian{library};
  test::TempDir dir;
};

TEST_F(LibrarianTest, CopyPasteAndInitializeNameTheProgramTheyChange) {
  // Slots count from 0 but the user sees numbers from 100, so slot 4 is shown as 104 and the last
  // slot, 399, as 499.
  EXPECT_EQ(librarian.Paste(4).name, QStringLiteral("Paste into 104"));  // nothing to paste yet
  EXPECT_EQ(library.Slot(4), Default());

  library.SetSlot(2, Program(2));
  librarian.Copy(2);
  library.SetSlot(2, Program(3));  // the clipboard keeps what was copied
  const UndoStep paste = librarian.Paste(7);
  EXPECT_EQ(paste.name, QStringLiteral("Paste into 107"));
  EXPECT_EQ(paste.rewrite, Rewrite::Slots);
  EXPECT_EQ(library.Slot(7), Program(2));

  EXPECT_EQ(librarian.Initialize(7).name, QStringLiteral("Initialize 107"));
  EXPECT_EQ(library.Slot(7), Default());
}

TEST_F(LibrarianTest, TheProgramBufferComesFromASlotAndGoesIntoOne) {
  library.SetSlot(10, Program(10));
  EXPECT_EQ(librarian.BringIntoEditor(library.Slot(10), {EditorSource::Row, 10}).name, QStringLiteral("Edit program 110"));
  // The origin remembers the slot the buffer was brought in from; it is -1 for a program that came
  // from elsewhere, as with Main and Sound below.
  EXPECT_EQ(library.Origin().slot, 10);
  EXPECT_EQ(library.ProgramBuffer(), Program(10));

  library.SetProgramBuffer(Program(11), BufferChange::Edited);
  EXPECT_EQ(librarian.StoreBuffer(399).name, QStringLiteral("Copy the Program Buffer to 499"));
  EXPECT_EQ(library.Slot(399), Program(11));

  EXPECT_EQ(librarian.BringIntoEditor(Program(12), EditorSource::Main).name, QStringLiteral("Play P12"));
  EXPECT_EQ(library.Origin().slot, -1);
  EXPECT_EQ(library.ProgramBuffer(), Program(12));
  EXPECT_EQ(librarian.BringIntoEditor(Program(13), EditorSource::Sound).name, QStringLiteral("Edit sound P13"));
  EXPECT_EQ(library.Origin().slot, -1);
  EXPECT_EQ(library.ProgramBuffer(), Program(13));
  EXPECT_EQ(librarian.InitializeBuffer().name, QStringLiteral("Initialize the Program Buffer"));
  EXPECT_EQ(library.ProgramBuffer(), Default());
}

TEST_F(LibrarianTest, ApplyOrderMovesTheProgramsAndTheBufferOriginFollows) {
  // The remainder keeps the seed within a Byte, so programs repeat every 100 slots: slots 1, 101,
  // 201 and 301 all hold Program(1). The origin can therefore not be found again by comparing
  // programs; it has to follow the move itself.
  for (int slot = 0; slot < kProgramCount; ++slot) library.SetSlot(slot, Program(static_cast<Byte>(slot % 100)));
  librarian.BringIntoEditor(library.Slot(1), {EditorSource::Row, 1});
  RowOrder reversed = SlotOrder();
  std::reverse(reversed.begin(), reversed.end());
  // Each row of the order names the slot whose program goes there. Reversed, slot 1 moves to 399 -
  // 1 = 398, and the origin with it.
  const UndoStep step = librarian.ApplyOrder(reversed);
  EXPECT_EQ(step.name, QStringLiteral("Update Sorting"));
  EXPECT_EQ(step.rewrite, Rewrite::Whole);
  EXPECT_EQ(library.Slot(0), Program(99));  // slot 399's program
  EXPECT_EQ(library.Slot(398), Program(1));
  EXPECT_EQ(library.Origin().slot, 398);
}

TEST_F(LibrarianTest, LoadSingleTakesANativeFileIntoTheSlotAndASysExFileIntoTheBufferToo) {
  ASSERT_TRUE(SaveNativeProgramFile(dir / "one.vxp", Program(1)));
  ASSERT_TRUE(SaveSysExProgramFile(dir / "two.syx", Program(2), Flavour::AStation));

  const Result<OpenedFile> native = librarian.Open(dir / "one.vxp", Opening::LoadNative, 5);
  ASSERT_TRUE(native) << native.error();
  EXPECT_EQ(native->step.name, QStringLiteral("Load Single into 105"));
  EXPECT_EQ(library.Slot(5), Program(1));
  // A native file leaves the buffer alone, while the SysEx file below goes into the slot and the
  // buffer.
  EXPECT_EQ(library.ProgramBuffer(), Default());

  ASSERT_TRUE(librarian.Open(dir / "two.syx", Opening::LoadSysEx, 6));
  EXPECT_EQ(library.Slot(6).params, Program(2).params);  // a dump carries the parameters only
  EXPECT_EQ(library.ProgramBuffer(), library.Slot(6));

  const Result<OpenedFile> refused = librarian.Open(dir / "missing.vxp", Opening::LoadNative, 7);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(refused.error().empty());
  // The slot given for a file that cannot be read stays as it was.
  EXPECT_EQ(library.Slot(7), Default());
}

TEST_F(LibrarianTest, LoadAllReplacesPcMemoryAndTheGlobalsOrNothing) {
  auto memory = std::make_unique<ProgramMemory>();
  (*memory)[0] = Program(1);
  GlobalsRecord globals = library.Globals();
  globals.bytes[40] = 7;
  ASSERT_TRUE(SaveLibraryFile(dir / "lib.asa", globals, *memory));
  test::WriteAll(dir / "bad.asa", "not a library");

  // A buffer unlike the default shows at the end that Load All does not touch it.
  library.SetProgramBuffer(Program(3));
  EXPECT_FALSE(librarian.Open(dir / "bad.asa", Opening::LoadAll, 0));
  EXPECT_EQ(library.Slot(0), Default());

  const Result<OpenedFile> opened = librarian.Open(dir / "lib.asa", Opening::LoadAll, 0);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->step.name, QStringLiteral("Load All lib.asa"));
  EXPECT_EQ(opened->step.rewrite, Rewrite::Whole);
  EXPECT_EQ(library.Memory(), *memory);
  EXPECT_EQ(library.Globals(), globals);
  EXPECT_EQ(library.ProgramBuffer(), Program(3));
}

TEST_F(LibrarianTest, ImportFillsFromTheFirstSlotGivenAndNamesTheSlotsItChanged) {
  // The first two dumps carry no program number and fill slots 20 and 21, counted from the slot
  // given. The third carries number 300 and goes to slot 300 - 100 = 200, wherever the import
  // began.
  const Bytes first = CurrentSoundDumpMessage(Program(1), Flavour::AStation);
  const Bytes second = CurrentSoundDumpMessage(Program(2), Flavour::AStation);
  const Bytes numbered = ProgramDumpMessage(Program(3), 300, Flavour::AStation);
  std::string bank(first.begin(), first.end());
  bank.append(second.begin(), second.end());
  // The text holds no zero byte, so appending it as a C string takes all three bytes.
  bank += "\xF0\x01\xF7";  // not a dump: skipped and reported
  bank.append(numbered.begin(), numbered.end());
  test::WriteAll(dir / "bank.syx", bank);

  const Result<OpenedFile> imported = librarian.Open(dir / "bank.syx", Opening::Import, 20);
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->step.name, QStringLiteral("Import bank.syx"));
  // The slots are listed in the order of the messages in the file, and the skipped message uses up
  // no slot: three programs, three slots.
  EXPECT_EQ(imported->changed, QList<int>({20, 21, 200}));
  EXPECT_EQ(imported->report.programsImported, 3);
  EXPECT_EQ(imported->report.skipped.size(), 1u);
  EXPECT_EQ(library.Slot(21).params, Program(2).params);

  EXPECT_FALSE(librarian.Open(dir / "missing.syx", Opening::Import, 0));
}

// Opening a file by its kind (the command line, the desktop) or as a dialog's command says.
TEST_F(LibrarianTest, OpenChoosesByTheFileKindAndRefusesWithoutChangingAnything) {
  auto memory = std::make_unique<ProgramMemory>();
  (*memory)[0] = Program(1);
  const std::string libraryFile = SerializeLibrary(library.Globals(), *memory);
  test::WriteAll(dir / "lib.asa", libraryFile);
  // On a file system that ignores case this writes lib.asa again; the content is the same, so both
  // cases still hold.
  test::WriteAll(dir / "LIB.ASA", libraryFile);
  test::WriteAll(dir / "lib.bin", libraryFile);
  test::WriteAll(dir / "bad.asa", "not a library");
  ASSERT_TRUE(SaveNativeProgramFile(dir / "one.vxp", Program(2)));
  const Bytes dump = CurrentSoundDumpMessage(Program(3), Flavour::AStation);
  test::WriteAll(dir / "one.syx", std::string(dump.begin(), dump.end()));
  test::WriteAll(dir / "request.syx", "\xF0\x01\xF7");
  // The content is a valid library, so only the extension can be the reason for the refusal.
  test::WriteAll(dir / "notes.txt", libraryFile);

  struct Case {
    const char* what;
    const char* file;
    std::optional<Opening> as;  // none: by the file's kind
    bool memoryFull;
    std::optional<Opening> opened;  // none: refused
    QList<int> changed;             // the first slots changed (Load All: slot 0 of 400)
    // For an opened file the exact name of the step, for a refused one a part of the error text.
    const char* stepOrReason;
  };
  const Case cases[] = {
      {"a library loads as Load All", "lib.asa", {}, false, Opening::LoadAll, {0}, "Load All lib.asa"},
      {"the kind ignores case", "LIB.ASA", {}, false, Opening::LoadAll, {0}, "Load All LIB.ASA"},
      {"a native program goes into the first free slot, not the one given", "one.vxp", {}, false,
       Opening::LoadNative, {1}, "Load Single into 101"},
      {"a SysEx file is imported from the slot given", "one.syx", {}, false, Opening::Import, {30}, "Import one.syx"},
      {"a dialog's command decides, not the extension", "lib.bin", Opening::LoadAll, false, Opening::LoadAll, {0},
       "Load All lib.bin"},
      {"a native program from a dialog goes into the slot given", "one.vxp", Opening::LoadNative, true,
       Opening::LoadNative, {30}, "Load Single into 130"},
      {"no known kind", "notes.txt", {}, false, {}, {}, "not a library (.asa), program (.vxp) or SysEx file (.syx)"},
      {"no free slot for a program", "one.vxp", {}, true, {}, {}, "no free program in PC memory"},
      {"a damaged library", "bad.asa", {}, false, {}, {}, "not a library file"},
      {"a SysEx file without a program", "request.syx", {}, false, {}, {}, "no A-Station or K-Station program"},
      {"a missing file", "missing.asa", {}, false, {}, {}, "missing.asa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a library of its own, so that no case sees what an earlier one loaded.
    Library opening;
    Librarian opener{opening};
    // With slot 0 taken the first free slot is 1. That tells a program placed by its file's kind
    // (slot 1, shown as 101) from one placed in the slot given (30, shown as 130).
    opening.SetSlot(0, Program(9));
    if (c.memoryFull) {
      for (int slot = 0; slot < kProgramCount; ++slot) opening.SetSlot(slot, Program(9));
    }
    const auto before = std::make_unique<ProgramMemory>(opening.Memory());
    const AStation buffer = opening.ProgramBuffer();

    const Result<OpenedFile> opened = opener.Open(dir / c.file, c.as, 30);
    // The error has to be empty exactly when the file was opened, so it is read in both outcomes.
    EXPECT_EQ(opened.error().empty(), c.opened.has_value()) << opened.error();
    if (!opened) {
      EXPECT_NE(opened.error().find(c.stepOrReason), std::string::npos) << opened.error();
      EXPECT_EQ(opening.Memory(), *before);
    } else {
      EXPECT_EQ(opened->opening, *c.opened);
      EXPECT_EQ(opened->step.name, QString::fromUtf8(c.stepOrReason));
      // Only as many slots are compared as the case lists, so Load All needs just its first; the
      // count below covers the rest.
      EXPECT_EQ(opened->changed.mid(0, c.changed.size()), c.changed);
      EXPECT_EQ(opened->changed.size(), c.opened == Opening::LoadAll ? kProgramCount : 1);
      EXPECT_NE(opening.Memory(), *before);
    }
    // None of the cases is opened as LoadSysEx, so the buffer has to be unchanged after an import
    // and a refusal as well.
    EXPECT_EQ(opening.ProgramBuffer(), buffer);  // only a one-program SysEx file from Load Single takes it
  }
}

// Slots 0 and 2 are filled to leave a gap at 1, so the answer has to be the first gap and not the
// slot after the last program. A full memory gives no slot at all, which Open turns into a
// refusal.
TEST_F(LibrarianTest, FirstFreeSlotIsTheFirstThatHoldsTheDefaultProgram) {
  EXPECT_EQ(librarian.FirstFreeSlot(), 0);
  library.SetSlot(0, Program(1));
  library.SetSlot(2, Program(1));
  EXPECT_EQ(librarian.FirstFreeSlot(), 1);
  for (int slot = 0; slot < kProgramCount; ++slot) library.SetSlot(slot, Program(1));
  EXPECT_EQ(librarian.FirstFreeSlot(), std::nullopt);
}

}  // namespace
}  // namespace ws
