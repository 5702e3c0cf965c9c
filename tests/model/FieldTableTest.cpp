/*
 * Tests the field table that ties named controls to bits in a record. Small two-row tables show
 * that its two checks, for rows outside the record and for rows sharing bits, fail independently
 * of each other. The real globals table is then tried by storing and decoding each value of each
 * row.
 */
#include "model/FieldTable.h"

#include <gtest/gtest.h>

#include <string>

#include "model/Globals.h"

namespace ws {
namespace {

// The maximum fills the bits, so a width of 3 gives the range 0 to 7.
constexpr Field Bits(std::string_view control, int byte, int lowBit, int width) {
  return {control, byte, lowBit, width, FieldKind::Value, 0, (1 << width) - 1, {}};
}

// The compile-time checks the program and globals tables pass must fail for a bad table.
TEST(FieldTable, ChecksRejectRowsThatOverlapOrLeaveTheRecord) {
  using Table = FieldTable<Field, 2>;
  // A table takes its rows, the record length in bytes and a mask of the usable bits.
  struct Case {
    const char* what;
    Table table;
    bool fits, apart;
  };
  constexpr Field kWide = {"wide", 4, 0, 8, FieldKind::Value, 0, 127, {}};
  // In the second case a holds bits 0 to 3 and b bits 3 to 6, so bit 3 clashes. A Hundreds row
  // also takes the byte after its own.
  const Case cases[] = {
      {"side by side", Table({Bits("a", 0, 0, 3), Bits("b", 0, 3, 4)}, 8, 0x7F), true, true},
      {"one shared bit", Table({Bits("a", 0, 0, 4), Bits("b", 0, 3, 4)}, 8, 0x7F), true, false},
      {"a byte and a field in it", Table({kWide, Bits("b", 4, 6, 1)}, 8, 0x7F), true, false},
      {"past the record", Table({Bits("a", 0, 0, 1), Bits("b", 8, 0, 1)}, 8, 0x7F), false, true},
      {"past the byte", Table({Bits("a", 0, 0, 1), Bits("b", 1, 6, 3)}, 8, 0xFF), false, true},
      {"into the eighth bit", Table({Bits("a", 0, 0, 1), Bits("b", 1, 5, 3)}, 8, 0x7F), false, true},
      {"hundreds over the next byte",
       Table({Field{"pgm", 0, 0, 8, FieldKind::Hundreds, 100, 499, {}}, Bits("b", 1, 0, 1)}, 8, 0xFF), true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.table.RowsFitTheRecord(), c.fits);
    EXPECT_EQ(c.table.RowsDoNotOverlap(), c.apart);
  }
}

// Every value a global control can take comes back after storing, and changes no other control.
TEST(FieldTable, EveryGlobalRoundTripsItsWholeRange) {
  GlobalsRecord pattern;
  // As 37 is odd, the sequence goes through all 128 data values before repeating.
  for (std::size_t i = 0; i < kGlobalsSize; ++i) pattern.bytes[i] = static_cast<Byte>((i * 37 + 11) & 0x7F);
  GlobalsRecord defaults;
  SetGlobalsDefaults(defaults);
  for (const GlobalsRecord& background : {GlobalsRecord{}, defaults, pattern}) {
    const GlobalsControls shown = DecodeGlobals(background);
    for (std::size_t i = 0; i < kGlobalFields.size(); ++i) {
      const GlobalField& f = kGlobalFields[i];
      for (int v = f.minimum; v <= f.maximum; ++v) {
        SCOPED_TRACE(std::string(f.control) + " = " + std::to_string(v));
        GlobalsControls edited = shown;
        edited.values[i] = v;
        GlobalsRecord stored = background;
        EncodeGlobals(edited, stored);
        // Comparing the full set of controls also catches a value that spills into a neighbour.
        ASSERT_EQ(DecodeGlobals(stored), edited);
        for (Byte b : stored.bytes) ASSERT_LE(b, 0x7F);
      }
    }
  }
}

}  // namespace
}  // namespace ws
