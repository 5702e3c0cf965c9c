/*
 * Checks the texts that a program's row shows, each computed from a record by RowTexts. Most cases
 * set a single parameter byte in an otherwise zero record and read one column, which shows the
 * bits that count and those that are ignored. Category and name come from fields of their own and
 * are tested apart.
 */
#include "library/ProgramRow.h"

#include <gtest/gtest.h>

#include <string>

namespace ws {
namespace {

TEST(ProgramRow, AllZeroRecord) {
  const ProgramRowTexts t = RowTexts(AStation{});
  EXPECT_EQ(t.name, "");
  EXPECT_EQ(t.category, "{unknown}");
  EXPECT_EQ(t.mode, "MSSS");
  EXPECT_EQ(t.porta, "");
  EXPECT_EQ(t.octaves, "---");
  EXPECT_EQ(t.arp, "");
  EXPECT_EQ(t.vocoder, "");
}

// One parameter byte and the column text it gives.
TEST(ProgramRow, ColumnTextsFromParameterBytes) {
  struct Case {
    int byte, value;
    // A pointer to member picks the column, so one loop can check different columns.
    std::string ProgramRowTexts::*column;
    std::string_view text;
  };
  using T = ProgramRowTexts;
  // Portamento and vocoder values go up in steps of 16: 1 to 16 show "1", 17 shows "2" and 127
  // shows "8", while 0 stays empty. Octaves use two-bit fields from the lowest bits up: 0x34 holds
  // 0, 1 and 3, shown as "-", "0" and "2".
  const Case cases[] = {
      {0, 0x00, &T::mode, "MSSS"},  {0, 0x08, &T::mode, "GSSS"},  {0, 0x10, &T::mode, "PSSS"},
      {0, 0x18, &T::mode, "pSSS"},  {0, 0x47, &T::mode, "MSSS"},  // other fields of byte 0 ignored
      {5, 0x39, &T::mode, "MTwP"},  {5, 0x70, &T::mode, "MSSP"},  // bit 6 is the portamento mode
      {3, 1, &T::porta, "1"},       {3, 16, &T::porta, "1"},      {3, 17, &T::porta, "2"},
      {3, 127, &T::porta, "8"},     {3, 0, &T::porta, ""},
      {6, 0x34, &T::octaves, "-02"},  // fields 0, 1, 3
      {6, 0x2A, &T::octaves, "111"},  {6, 0x7F, &T::octaves, "222"},
      {88, 0x04, &T::arp, "a"},     {88, 0xFB, &T::arp, ""},
      {89, 0, &T::vocoder, ""},     {89, 16, &T::vocoder, "1"},   {89, 17, &T::vocoder, "2"},
      {89, 127, &T::vocoder, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte) + " = " + std::to_string(c.value));
    AStation r;
    r.params[static_cast<std::size_t>(c.byte)] = static_cast<Byte>(c.value);
    EXPECT_EQ(RowTexts(r).*c.column, c.text);
  }
}

TEST(ProgramRow, NameAndCategory) {
  struct Case {
    std::int32_t category;
    std::string_view text;
  };
  // 17 is the highest category here with a text; 18 and -1 fall outside the table and give an
  // empty text, unlike 0, which has a text of its own.
  for (const Case c : {Case{0, "{unknown}"}, Case{4, "Pad"}, Case{17, "Ext Aud 2 Fx"},
                       Case{18, ""}, Case{-1, ""}}) {
    AStation r;
    r.category = c.category;
    EXPECT_EQ(RowTexts(r).category, c.text) << c.category;
  }
  AStation r;
  SetProgramName(r, "Warm Pad €");
  EXPECT_EQ(RowTexts(r).name, "Warm Pad €");
  // With all 64 bytes in use there is no terminator, so reading the name must stop at the end of
  // the field.
  r.name.fill('x');  // no zero byte: the whole field
  EXPECT_EQ(RowTexts(r).name, std::string(64, 'x'));
}

}  // namespace
}  // namespace ws
