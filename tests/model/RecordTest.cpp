/*
 * Checks a program record's 256-byte file form against its fields, then the code page conversion,
 * the category names and the flavour lookup. The record tests mostly start from Sample(), turn it
 * into bytes with FileBytes() and hand a chosen prefix to the reader through AsSpan(), so a
 * misplaced field shows as a wrong value at a known offset. Two tests reach beyond their own
 * variables: one works on files in a temporary folder, the other changes the editor flavour shared
 * by the process and must put it back.
 */
#include "model/AStation.h"

#include <gtest/gtest.h>

#include <string>

#include "model/Categories.h"
#include "model/Codepage.h"
#include "model/Flavour.h"
#include "support/TempDir.h"

namespace ws {
namespace {

// A record whose every byte says where it sits: name 'a'.., reserved 1.., params 0x40..
AStation Sample() {
  AStation r;
  for (std::size_t i = 0; i < kNameFieldSize; ++i) r.name[i] = static_cast<Byte>('a' + i % 26);
  for (std::size_t i = 0; i < kReservedSize; ++i) r.reserved[i] = static_cast<Byte>(i + 1);
  // Four different bytes, so a swapped byte order cannot go unnoticed.
  r.category = 0x01020304;
  // The mask keeps parameters within 7 bits: index 63 gives 0x7F, index 64 wraps to 0 and index
  // 127 gives 0x3F.
  for (std::size_t i = 0; i < kParamCount; ++i) r.params[i] = static_cast<Byte>((0x40 + i) & 0x7F);
  return r;
}

std::string FileBytes(const AStation& r) {
  std::string out;
  WriteProgramRecord(r, out);
  return out;
}

// The span borrows the string's bytes, so n must not exceed its size. A temporary string is fine
// as an argument only because it lives until the full call expression ends.
std::span<const Byte> AsSpan(const std::string& s, std::size_t n) {
  return {reinterpret_cast<const Byte*>(s.data()), n};
}

TEST(Record, FileLayoutIsNameReservedLittleEndianCategoryParams) {
  AStation r = Sample();
  // As 32 bits, -2 is 0xFFFFFFFE, so the low byte FE must come first in the file.
  r.category = -2;
  std::string bytes = "prefix";
  WriteProgramRecord(r, bytes);  // appends
  ASSERT_EQ(bytes.size(), 6 + kProgramRecordSize);
  bytes.erase(0, 6);
  EXPECT_EQ(bytes.substr(0, 3), "abc");
  // Offsets add up from the field sizes: 64 name bytes, 60 reserved (64 to 123), 4 for the
  // category (124 to 127), then 128 parameters.
  EXPECT_EQ(bytes[64], 1);
  EXPECT_EQ(bytes[123], 60);
  EXPECT_EQ(bytes.substr(124, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(static_cast<Byte>(bytes[128]), 0x40);
  EXPECT_EQ(static_cast<Byte>(bytes[255]), 0x3F);
  r.category = 0x01020304;
  EXPECT_EQ(FileBytes(r).substr(124, 4), std::string("\x04\x03\x02\x01", 4));
  const auto array = ProgramRecordBytes(r);
  EXPECT_EQ(std::string(array.begin(), array.end()), FileBytes(r));

  AStation back;
  ReadProgramRecord(back, AsSpan(FileBytes(r), kProgramRecordSize));
  EXPECT_EQ(back, r);
  r.category = -2;
  ReadProgramRecord(back, AsSpan(FileBytes(r), kProgramRecordSize));
  EXPECT_EQ(back.category, -2);
}

// Input that ends early fills the fields in order as far as it reaches.
TEST(Record, ShortInputFillsAsFarAsItReaches) {
  const std::string source = FileBytes(Sample());
  struct Case {
    std::size_t length;
    std::size_t nameBytes, reservedBytes;
    std::int32_t category;
    std::size_t paramBytes;
  };
  // At 126 bytes, name and reserved use 124, so only 04 03 reach the category and turn 0xFFFFFFFF
  // into 0xFFFF0304. At 200, 200 - 128 leaves 72 parameters.
  const Case cases[] = {
      {0, 0, 0, -1, 0},
      {10, 10, 0, -1, 0},
      {126, 64, 60, static_cast<std::int32_t>(0xFFFF0304), 0},  // the two low category bytes
      {200, 64, 60, 0x01020304, 72},
      {256, 64, 60, 0x01020304, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    AStation r;
    // The sample's name and reserved area never contain 0x7E, so there a byte the reader left
    // alone differs from a copied one.
    r.name.fill(0x7E);
    r.reserved.fill(0x7E);
    r.category = -1;
    r.params.fill(0x7E);
    ReadProgramRecord(r, AsSpan(source, c.length));
    const AStation s = Sample();
    for (std::size_t i = 0; i < kNameFieldSize; ++i) {
      EXPECT_EQ(r.name[i], i < c.nameBytes ? s.name[i] : 0x7E) << "name " << i;
    }
    for (std::size_t i = 0; i < kReservedSize; ++i) {
      EXPECT_EQ(r.reserved[i], i < c.reservedBytes ? s.reserved[i] : 0x7E) << "reserved " << i;
    }
    EXPECT_EQ(r.category, c.category);
    for (std::size_t i = 0; i < kParamCount; ++i) {
      EXPECT_EQ(r.params[i], i < c.paramBytes ? s.params[i] : 0x7E) << "param " << i;
    }
  }
}

TEST(Record, SetParamsChangesTheParametersOnly) {
  AStation r = Sample();
  std::array<Byte, kParamCount> dump{};
  dump.fill(0x11);
  SetParams(r, dump.data());
  AStation expected = Sample();
  expected.params = dump;
  // Comparing whole records also catches a write that spills into the name, reserved area or
  // category.
  EXPECT_EQ(r, expected);
}

TEST(Record, InitProgramReadsInitVxpFromTheWorkingFolderAtEachCall) {
  test::TempDir dir;
  test::InDirectory here(dir.Path());

  // Starts filled, so a call that left the record untouched would fail.
  AStation r = Sample();
  InitProgram(r);
  EXPECT_EQ(r, AStation{}) << "without Init.vxp the default program is all zero";

  const std::string full = FileBytes(Sample());
  test::WriteAll(kInitProgramFileName, full);
  r = AStation{};
  InitProgram(r);
  EXPECT_EQ(r, Sample());

  // A shorter file: name, reserved area and category from it, the last 56 parameter bytes zero.
  test::WriteAll(kInitProgramFileName, full.substr(0, 200));
  // Filled again so that stale parameters would show: unlike ReadProgramRecord, which keeps what
  // the input does not reach, InitProgram must leave zeros there.
  r = Sample();
  InitProgram(r);
  const AStation s = Sample();
  EXPECT_EQ(r.name, s.name);
  EXPECT_EQ(r.reserved, s.reserved);
  EXPECT_EQ(r.category, s.category);
  for (std::size_t i = 0; i < kParamCount; ++i) {
    EXPECT_EQ(r.params[i], i < 72 ? s.params[i] : 0) << "param " << i;
  }

  std::filesystem::remove(kInitProgramFileName);
  InitProgram(r);
  EXPECT_EQ(r, AStation{}) << "the file is looked up anew, never cached";
}

TEST(Record, NameIsWindows1252TextUpToItsFirstZero) {
  AStation r;
  SetProgramName(r, "Café €1");
  // Building the string from a pointer stops at the first zero, so this also proves the name is
  // terminated. The literal is split because "\x801" would read as one hex escape.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.name.data())), "Caf\xE9 \x80" "1");
  EXPECT_EQ(ProgramName(r), "Café €1");
  // Shorter than the previous name, so leftovers of it must not show after the two replacements.
  SetProgramName(r, "Ā日");  // not in the code page
  EXPECT_EQ(ProgramName(r), "??");
  r.name.fill('n');  // no zero byte: all 64 bytes are the name
  EXPECT_EQ(ProgramName(r), std::string(64, 'n'));
}

TEST(Codepage, EveryByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    // Built with a length, so byte 0 is tested as a one-character string too.
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(byte);
    EXPECT_EQ(Utf8ToCp1252(utf8), byte) << "byte " << b;
  }
}

TEST(Codepage, CharactersAndTheirBytes) {
  struct Case {
    std::string_view utf8, cp1252;
  };
  const Case both[] = {{"€", "\x80"}, {"é", "\xE9"}, {"ÿ", "\xFF"}, {"Ÿ", "\x9F"},
                       {"‚", "\x82"}, {"™", "\x99"}, {"Warm Pad", "Warm Pad"}};
  for (const Case& c : both) {
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
  }
  // One direction only, since '?' cannot be turned back. A broken sequence costs one '?' however
  // many bytes it spans, and a letter after it survives.
  const Case toCp1252[] = {
      {"Ā", "?"},            // U+0100, past Latin-1
      {"日本", "??"},        // three-byte characters
      {"🎹", "?"},           // a four-byte character
      {"a\xC3", "a?"},       // cut short
      {"\xC3" "a", "?a"},    // continuation missing
      {"\x80z", "?z"},       // a stray continuation byte
      {"\xC0\x80", "?"},     // an over-long zero must not end the name
      {"\xC1\x81", "?"},     // an over-long 'A'
      {"\xED\xA0\x80", "?"}, // a surrogate
  };
  for (const Case& c : toCp1252) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Categories, KeysAndTexts) {
  EXPECT_EQ(CategoryNames.size(), 18u);
  EXPECT_EQ(CategoryName(0), "{unknown}");
  EXPECT_EQ(CategoryName(4), "Pad");
  EXPECT_EQ(CategoryName(16), "Ext Aud Trg");
  EXPECT_EQ(CategoryName(17), "Ext Aud 2 Fx");
  // Keys outside 0 to 17 give an empty text, not the "{unknown}" of key 0.
  EXPECT_EQ(CategoryName(18), "");
  EXPECT_EQ(CategoryName(-1), "");
}

TEST(Flavour, ProductNamesAndDeviceBytes) {
  EXPECT_EQ(FullProgramName(Flavour::AStation), "Waystation for A-Station");
  EXPECT_EQ(FullProgramName(Flavour::KStation), "Waystation for K-Station");
  EXPECT_EQ(FullProgramName(std::nullopt), "Invalid Full Program Name");
  EXPECT_EQ(DeviceByte(Flavour::AStation), 0x40);
  EXPECT_EQ(DeviceByte(Flavour::KStation), 0x41);

  const std::optional<Flavour> saved = EditorFlavour();
  SetEditorFlavour(Flavour::KStation);
  EXPECT_EQ(EditorFlavour(), Flavour::KStation);
  EXPECT_EQ(FullProgramName(), "Waystation for K-Station");
  SetEditorFlavour(std::nullopt);
  EXPECT_EQ(EditorFlavour(), std::nullopt);
  EXPECT_EQ(FullProgramName(), "Invalid Full Program Name");
  // The EXPECT checks above do not return on failure, so this restore still runs and later tests
  // in the process see the earlier flavour.
  SetEditorFlavour(saved);
}

// One reading of "a"/"k" for the window's option and settings, the CLI and the simulator.
TEST(Flavour, ParsedFromItsLetter) {
  // Case and surrounding white space are ignored, but exactly one letter must remain, so even "kk"
  // is refused.
  const std::pair<const char*, std::optional<Flavour>> cases[] = {
      {"a", Flavour::AStation}, {"k", Flavour::KStation}, {" K\n", Flavour::KStation},
      {"A", Flavour::AStation}, {"", std::nullopt},        {"ak", std::nullopt},
      {"x", std::nullopt},      {"kk", std::nullopt},
  };
  for (const auto& [text, flavour] : cases) EXPECT_EQ(ParseFlavour(text), flavour) << '"' << text << '"';
  // Each flavour's own letter must parse back to it, which keeps the two functions in step.
  for (const Flavour f : {Flavour::AStation, Flavour::KStation}) {
    EXPECT_EQ(ParseFlavour(std::string(1, FlavourLetter(f))), f);
  }
}

}  // namespace
}  // namespace ws
