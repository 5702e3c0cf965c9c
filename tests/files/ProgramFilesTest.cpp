/*
 * Checks saving and loading of single sounds and whole libraries against files spelled out byte by
 * byte. The expected bytes and the matching record are built separately, so writer and reader are
 * held to a fixed layout and not just to each other. Many loads start from a slot filled with
 * other values, which shows what a load replaces and that a refusal leaves the slot alone. The
 * library tests add globals and a full set of programs, then cover how an existing file is
 * replaced or kept.
 */
#include "files/ProgramFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Flavour.h"
#include "model/PathUtf8.h"
#include "support/TempDir.h"

namespace ws {
namespace {
namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

// The 128 parameter bytes of the fixtures: 0x05, 0x08, 0x0B, ... within 0..127.
std::string FixtureParams() {
  // The step 3 is odd, so the 128 values are a permutation of 0..127: i = 40 gives 125 and i = 41
  // wraps from 128 to 0. Shifted or swapped bytes therefore cannot match by accident.
  std::string p;
  for (int i = 0; i < 128; ++i) p += static_cast<char>((5 + 3 * i) & 0x7F);
  return p;
}

// A SysEx program file: header, current-sound dump type and address, parameters, F7.
std::string SyxFixture(char device) {
  // The explicit lengths are needed because both literals contain zero bytes, where a std::string
  // built from a bare literal would end. The device is at offset 5 and the parameters start at 13,
  // so the size is 5 + 1 + 7 + 128 + 1 = 142.
  return std::string("\xF0\x00\x20\x29\x01", 5) + device +
         std::string("\x7F\x00\x00\x08\x06\x00\x00", 7) + FixtureParams() + "\xF7";
}

// A native program file: name "Warm Pad", reserved bytes 1 and 59 marked, category 300.
std::string VxpFixture() {
  // Name 8 + 56 = 64 bytes, reserved 60, category 4 and parameters 128 make 256. The category is
  // little-endian: 0x2C + 0x01 * 256 = 300. Reserved byte 59 is the last one, so an area cut short
  // shows up.
  std::string reserved(60, '\0');
  reserved[1] = '\x11';
  reserved[59] = '\x22';
  return "Warm Pad" + std::string(56, '\0') + reserved + std::string("\x2C\x01\x00\x00", 4) +
         FixtureParams();
}

AStation VxpFixtureRecord() {
  AStation r;
  SetProgramName(r, "Warm Pad");
  r.reserved[1] = 0x11;
  r.reserved[59] = 0x22;
  r.category = 300;
  const std::string p = FixtureParams();
  for (std::size_t i = 0; i < kParamCount; ++i) r.params[i] = static_cast<Byte>(p[i]);
  return r;
}

// A slot that a refused load must leave exactly as it was.
AStation Occupied() {
  // Each field differs from VxpFixtureRecord, so a load that copied one of them before refusing is
  // caught by comparing.
  AStation r;
  SetProgramName(r, "Old");
  r.reserved.fill(0x33);
  r.category = 5;
  r.params.fill(0x44);
  return r;
}

class ProgramFilesTest : public ::testing::Test {
 protected:
  fs::path Write(std::string_view name, std::string_view bytes) {
    const fs::path path = dir.Path() / PathOfUtf8(name);
    WriteAll(path, bytes);
    return path;
  }
  bool NoTemporaryLeft() const {
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      if (entry.path().filename().string().ends_with(".saving")) return false;
    }
    return true;
  }
  test::TempDir dir;
};

// The record has a name, reserved bytes and a category, yet the expected file carries just its
// parameters. The flavour decides one byte, 0x40 for A-Station and 0x41 for K-Station.
TEST_F(ProgramFilesTest, SysExFileIsACurrentSoundDumpOfTheFlavour) {
  const AStation record = VxpFixtureRecord();
  ASSERT_TRUE(SaveSysExProgramFile(dir / "a.syx", record, Flavour::AStation));
  EXPECT_EQ(ReadAll(dir / "a.syx"), SyxFixture('\x40'));
  ASSERT_TRUE(SaveSysExProgramFile(dir / "k.syx", record, Flavour::KStation));
  EXPECT_EQ(ReadAll(dir / "k.syx"), SyxFixture('\x41'));
  EXPECT_TRUE(NoTemporaryLeft());
}

// Either device's file loads whatever the flavour; the name comes from the file name and the
// slot keeps its category and reserved area.
TEST_F(ProgramFilesTest, SysExFileLoadsParametersAndTakesItsNameFromTheFileName) {
  // Seven more than the 63 bytes that fit before the terminating zero at index 63, so the loaded
  // name must be cut.
  const std::string longName(70, 'L');
  struct Case {
    std::string fileName;
    char device;
    std::string name;
  };
  const Case cases[] = {
      {"Warm Pad.syx", '\x40', "Warm Pad"},
      {"Warm Pad.syx", '\x41', "Warm Pad"},
      {"My.Lead.v2.syx", '\x40', "My.Lead.v2"},
      {longName + ".syx", '\x41', std::string(63, 'L')},
      {"Crème.syx", '\x40', "Crème"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName + " device " + std::to_string(c.device));
    const fs::path path = Write(c.fileName, SyxFixture(c.device));
    AStation slot = Occupied();
    ASSERT_TRUE(LoadSysExProgramFile(path, slot));
    EXPECT_EQ(ProgramName(slot), c.name);
    EXPECT_EQ(slot.name[63], 0);
    EXPECT_EQ(slot.category, 5);
    EXPECT_EQ(slot.reserved, Occupied().reserved);
    EXPECT_EQ(slot.params, VxpFixtureRecord().params);
  }
}

// Slash and backslash both end a folder name, on whichever platform the test runs. Only the last
// dot starts the extension, so a.b.syx gives a.b.
TEST_F(ProgramFilesTest, NameFromPath) {
  EXPECT_EQ(ProgramNameFromPath("/some/folder/Warm Pad.syx"), "Warm Pad");
  EXPECT_EQ(ProgramNameFromPath("C:\\Sounds\\Bass 1.syx"), "Bass 1");
  EXPECT_EQ(ProgramNameFromPath("NoExtension"), "NoExtension");
  EXPECT_EQ(ProgramNameFromPath("a.b.syx"), "a.b");
}

TEST_F(ProgramFilesTest, SysExFileRefusalsSayWhyAndChangeNothing) {
  // Both altered files keep the length of 142, so they pass the size test and reach the check of
  // header and end byte, which has one message for either.
  std::string badHeader = SyxFixture('\x40');
  badHeader[5] = '\x42';
  std::string noEnd = SyxFixture('\x40');
  noEnd.back() = '\x00';
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"141 bytes", SyxFixture('\x40').substr(0, 141),
       "not a single-program SysEx file: 141 bytes, expected 142"},
      {"143 bytes", SyxFixture('\x40') + "\xF7",
       "not a single-program SysEx file: 143 bytes, expected 142"},
      {"a native file", VxpFixture(), "not a single-program SysEx file: 256 bytes, expected 142"},
      {"600 bytes", std::string(600, '\xF7'),
       "not a single-program SysEx file: 600 bytes, expected 142"},
      {"empty", "", "not a single-program SysEx file: 0 bytes, expected 142"},
      {"another device", badHeader, "not a single-program SysEx file: no A-Station or K-Station header"},
      {"no F7", noEnd, "not a single-program SysEx file: no A-Station or K-Station header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = Write("Refused.syx", c.bytes);
    AStation slot = Occupied();
    const Status s = LoadSysExProgramFile(path, slot);
    EXPECT_FALSE(s);
    // Compares only the start, because the message may go on after the expected text; the next
    // check holds it to a single line.
    EXPECT_EQ(s.error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(s.error.find('\n'), std::string::npos);
    EXPECT_EQ(slot, Occupied());
  }
}

TEST_F(ProgramFilesTest, NativeFileIsTheRecordByteForByte) {
  ASSERT_TRUE(SaveNativeProgramFile(dir / "Pad.vxp", VxpFixtureRecord()));
  EXPECT_EQ(ReadAll(dir / "Pad.vxp"), VxpFixture());

  AStation slot = Occupied();
  ASSERT_TRUE(LoadNativeProgramFile(Write("Other name.vxp", VxpFixture()), slot));
  EXPECT_EQ(slot, VxpFixtureRecord()) << "name, reserved and category all come from the file";

  // Extra bytes past the record are ignored.
  slot = Occupied();
  // 256 + 44 = 300 bytes load here, whereas a SysEx file must have its exact length and is refused
  // at 143 bytes as well as at 141.
  ASSERT_TRUE(LoadNativeProgramFile(Write("Longer.vxp", VxpFixture() + std::string(44, '\x7F')), slot));
  EXPECT_EQ(slot, VxpFixtureRecord());

  // A negative category is signed little-endian.
  AStation negative = VxpFixtureRecord();
  // In two's complement -1 is four FF bytes, found at offset 64 + 60 = 124, after the name and the
  // reserved area.
  negative.category = -1;
  ASSERT_TRUE(SaveNativeProgramFile(dir / "Neg.vxp", negative));
  EXPECT_EQ(ReadAll(dir / "Neg.vxp").substr(124, 4), std::string(4, '\xFF'));
  ASSERT_TRUE(LoadNativeProgramFile(dir / "Neg.vxp", slot));
  EXPECT_EQ(slot.category, -1);
}

TEST_F(ProgramFilesTest, NativeFileRefusalsSayWhyAndChangeNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"255 bytes", VxpFixture().substr(0, 255), "not a native program file: 255 bytes, expected 256"},
      {"a SysEx file", SyxFixture('\x40'), "not a native program file: 142 bytes, expected 256"},
      {"empty", "", "not a native program file: 0 bytes, expected 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AStation slot = Occupied();
    const Status s = LoadNativeProgramFile(Write("Short.vxp", c.bytes), slot);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.error, c.error);
    EXPECT_EQ(slot, Occupied());
  }
}

TEST_F(ProgramFilesTest, MissingFilesAndFoldersAreRefusedWithAReason) {
  AStation slot = Occupied();
  GlobalsRecord globals;
  globals.bytes.fill(9);
  std::vector<AStation> slots(kProgramCount, Occupied());
  const fs::path missing = dir / "missing";
  const Status results[] = {
      LoadSysExProgramFile(missing, slot),
      LoadNativeProgramFile(missing, slot),
      LoadLibraryFile(missing, globals, ProgramMemorySpan(slots.data(), kProgramCount)),
      LoadNativeProgramFile(dir.Path(), slot),
  };
  for (const Status& s : results) {
    EXPECT_FALSE(s);
    // A folder can be opened for reading on some systems and fails only at the read, so both
    // wordings are accepted.
    EXPECT_TRUE(s.error.starts_with("cannot open missing: ") ||
                s.error.starts_with("cannot read ")) << s.error;
  }
  EXPECT_EQ(slot, Occupied());
  EXPECT_EQ(globals.bytes[0], 9);
  EXPECT_EQ(slots[0], Occupied());
}

class LibraryFileTest : public ProgramFilesTest {
 protected:
  LibraryFileTest() {
    for (std::size_t i = 0; i < kGlobalsSize; ++i) globals.bytes[i] = static_cast<Byte>((i * 11) & 0x7F);
    for (std::size_t s = 0; s < kProgramCount; ++s) {
      AStation& r = slots[s];
      // The name is what makes each slot unique: parameters repeat every 128 slots and the
      // reserved byte every 256. Counting from 100 keeps three digits, so all names have 11
      // characters.
      SetProgramName(r, "Program " + std::to_string(s + 100));
      r.reserved[0] = static_cast<Byte>(s & 0xFF);
      r.category = static_cast<std::int32_t>(s % 18);
      for (std::size_t i = 0; i < kParamCount; ++i) r.params[i] = static_cast<Byte>((s + i) & 0x7F);
    }
  }
  ConstProgramMemorySpan Slots() const { return ConstProgramMemorySpan(slots.data(), kProgramCount); }

  // The file written out by hand: header text and zeros, globals, then each slot's 256 bytes.
  std::string Fixture() const {
    std::string out = "A-Station 0.10" + std::string(256 - 14, '\0');
    out.append(reinterpret_cast<const char*>(globals.bytes.data()), kGlobalsSize);
    for (const AStation& r : slots) {
      const auto bytes = ProgramRecordBytes(r);
      out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return out;
  }

  GlobalsRecord globals;
  std::vector<AStation> slots = std::vector<AStation>(kProgramCount);
};

// Programs start at 256 + 256 = 512, and slot 399 at 512 + 399 * 256 = 102656; its 256 bytes
// complete the 102912. The size is asserted first because substr throws when its start lies past
// the end.
TEST_F(LibraryFileTest, LayoutIsHeaderGlobalsAndFourHundredRecords) {
  const std::string bytes = SerializeLibrary(globals, Slots());
  ASSERT_EQ(bytes.size(), kLibraryFileSize);
  EXPECT_EQ(bytes, Fixture());
  EXPECT_EQ(bytes.substr(0, 14), "A-Station 0.10");
  EXPECT_EQ(bytes.substr(14, 242), std::string(242, '\0'));
  EXPECT_EQ(bytes.substr(512, 11), "Program 100");
  EXPECT_EQ(bytes.substr(512 + 399 * 256, 11), "Program 499");
}

TEST_F(LibraryFileTest, SaveThenLoadGivesEverythingBack) {
  ASSERT_TRUE(SaveLibraryFile(dir / "All.asa", globals, Slots()));
  EXPECT_EQ(ReadAll(dir / "All.asa"), Fixture());
  EXPECT_TRUE(NoTemporaryLeft());

  GlobalsRecord loadedGlobals;
  std::vector<AStation> loaded(kProgramCount, Occupied());
  ASSERT_TRUE(LoadLibraryFile(dir / "All.asa", loadedGlobals, ProgramMemorySpan(loaded.data(), kProgramCount)));
  EXPECT_EQ(loadedGlobals, globals);
  EXPECT_EQ(loaded, slots);
}

TEST_F(LibraryFileTest, HeaderIsNotComparedAndExtraBytesAreIgnored) {
  std::string bytes = Fixture();
  // The replacement is also 14 characters long, so everything behind the header keeps its offset.
  bytes.replace(0, 14, "Something else");
  bytes += std::string(1000, '\x55');
  GlobalsRecord loadedGlobals;
  std::vector<AStation> loaded(kProgramCount);
  ASSERT_TRUE(ParseLibrary(bytes, loadedGlobals, ProgramMemorySpan(loaded.data(), kProgramCount)));
  EXPECT_EQ(loadedGlobals, globals);
  EXPECT_EQ(loaded, slots);
  // Cleared so that the file load has to fill the slots again and cannot pass on what ParseLibrary
  // left.
  loaded.assign(kProgramCount, AStation{});
  ASSERT_TRUE(LoadLibraryFile(Write("Longer.asa", bytes), loadedGlobals,
                              ProgramMemorySpan(loaded.data(), kProgramCount)));
  EXPECT_EQ(loaded, slots);
}

TEST_F(LibraryFileTest, ShortLibraryIsRefusedAndChangesNothing) {
  const std::string full = Fixture();
  // Nothing at all, a header and globals without a program, and one byte less than a whole
  // library. In the last, 399 records are complete, so the length must be settled before the first
  // slot is written.
  for (std::size_t length : {std::size_t{0}, std::size_t{512}, kLibraryFileSize - 1}) {
    SCOPED_TRACE(length);
    GlobalsRecord target;
    target.bytes.fill(9);
    std::vector<AStation> loaded(kProgramCount, Occupied());
    const Status parsed =
        ParseLibrary(std::string_view(full).substr(0, length), target, ProgramMemorySpan(loaded.data(), kProgramCount));
    const Status s = LoadLibraryFile(Write("Short.asa", full.substr(0, length)), target,
                                     ProgramMemorySpan(loaded.data(), kProgramCount));
    const std::string expected = "not a library file: " + std::to_string(length) +
                                 (length == 1 ? " byte" : " bytes") + ", expected 102912";
    EXPECT_EQ(parsed.error, expected);
    EXPECT_EQ(s.error, expected);
    for (Byte b : target.bytes) ASSERT_EQ(b, 9);
    for (const AStation& r : loaded) ASSERT_EQ(r, Occupied());
  }
}

TEST_F(LibraryFileTest, SaveIntoAMissingFolderFailsWithAReason) {
  const Status s = SaveLibraryFile(dir / "no such folder" / "All.asa", globals, Slots());
  EXPECT_FALSE(s);
  EXPECT_EQ(s.error, "cannot save All.asa: No such file or directory");
  EXPECT_FALSE(fs::exists(dir / "no such folder"));
  const Status single = SaveNativeProgramFile(dir / "no such folder" / "Pad.vxp", AStation{});
  EXPECT_EQ(single.error, "cannot save Pad.vxp: No such file or directory");
}

TEST_F(LibraryFileTest, SaveReplacesAnExistingFile) {
  const fs::path path = Write("All.asa", "old content");
  ASSERT_TRUE(SaveLibraryFile(path, globals, Slots()));
  EXPECT_EQ(ReadAll(path), Fixture());
  EXPECT_TRUE(NoTemporaryLeft());
}

// Keeping the earlier file: a copy only of a file that differs, and no write at all when the
// copy cannot be made (here a folder stands where the copy goes).
TEST_F(LibraryFileTest, KeepingTheEarlierFileCopiesItFirstOrWritesNothing) {
  // This content differs from what will be written, so it is first copied to the file's name plus
  // ~, and kept receives that path.
  const fs::path path = Write("All.asa", "old content");
  fs::path kept;
  ASSERT_TRUE(SaveLibraryFileKeepingEarlier(path, globals, Slots(), kept));
  EXPECT_EQ(kept, dir / "All.asa~");
  EXPECT_EQ(ReadAll(kept), "old content");
  EXPECT_EQ(ReadAll(path), Fixture());

  // Now the file already holds what would be saved, so no copy is made, and kept, still set from
  // the first call, must come back empty to say so.
  fs::remove(kept);
  ASSERT_TRUE(SaveLibraryFileKeepingEarlier(path, globals, Slots(), kept));
  EXPECT_TRUE(kept.empty());
  EXPECT_FALSE(fs::exists(dir / "All.asa~"));

  const fs::path other = Write("Other.asa", "other content");
  // The folder takes the copy's name. The save must then fail before touching Other.asa, or the
  // old content would be lost without a copy.
  fs::create_directory(dir / "Other.asa~");
  const Status s = SaveLibraryFileKeepingEarlier(other, globals, Slots(), kept);
  EXPECT_FALSE(s);
  EXPECT_TRUE(s.error.starts_with("the earlier file could not be kept as ")) << s.error;
  EXPECT_EQ(ReadAll(other), "other content");
}

// The copy is as private as the library it keeps, also where an earlier copy was not.
TEST_F(LibraryFileTest, TheKeptCopyHasTheLibrarysPermissions) {
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  // The first round has mode 0600 and no earlier copy. The second has 0640 and an older copy at
  // 0604, so on the copy the group must gain read access and others must lose it.
  for (const auto& [mode, olderCopy] : {std::pair{rw, false}, std::pair{rw | fs::perms::group_read, true}}) {
    const fs::path path = Write("Private.asa", "old content");
    fs::permissions(path, mode);
    // Reads the mode back because some file systems do not store it; the skip ends the whole test,
    // not just this round.
    if (fs::status(path).permissions() != mode) GTEST_SKIP() << "the file system keeps no POSIX permissions";
    if (olderCopy) {
      Write("Private.asa~", "an older copy");
      fs::permissions(dir / "Private.asa~", rw | fs::perms::others_read);
    }
    fs::path kept;
    ASSERT_TRUE(SaveLibraryFileKeepingEarlier(path, globals, Slots(), kept));
    EXPECT_EQ(fs::status(kept).permissions(), mode);
    EXPECT_EQ(fs::status(path).permissions(), mode);
    fs::remove(kept);
    fs::remove(path);
  }
}

}  // namespace
}  // namespace ws
