/*
 * Checks the conversion between the globals record the synthesizer sends and the values its
 * controls show. DecodeGlobals brings the bytes into each control's range, and EncodeGlobals
 * writes the controls over an existing record, so bytes without a control survive. Decoding a
 * received record and then encoding into that same record is therefore the order to use. The
 * expected bytes are written out by hand, apart from the table the conversion works from.
 */
#include "model/Globals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ws {
namespace {

// Builds a record from pairs of byte index and value, leaving the other bytes as a new
// GlobalsRecord has them.
GlobalsRecord Received(std::initializer_list<std::pair<int, int>> bytes) {
  GlobalsRecord g;
  for (auto [at, value] : bytes) g.bytes[static_cast<std::size_t>(at)] = static_cast<Byte>(value);
  return g;
}

TEST(Globals, DefaultsArePowerUp100ProtectOffLocalOn) {
  GlobalsRecord g;
  // A value that no default uses, so a byte that SetGlobalsDefaults skipped would be noticed.
  g.bytes.fill(0x55);
  SetGlobalsDefaults(g);
  for (std::size_t i = 0; i < kGlobalsSize; ++i) {
    // Bytes 0 and 1 hold 1 and 0 for program 100. Byte 2 is inverted, so 1 means protect off, and
    // 64 in bytes 12 and 15 is the zero point of tune and trim.
    const int expected = i == 0 ? 1 : i == 2 ? 1 : i == 3 ? 127 : (i == 12 || i == 15) ? 64 : 0;
    EXPECT_EQ(g.bytes[i], expected) << "byte " << i;
  }
  const GlobalsControls c = DecodeGlobals(g);
  EXPECT_EQ(c["udPowerUpPgm"], 100);
  EXPECT_EQ(c["cbProtect"], 0);
  EXPECT_EQ(c["cbLocal"], 1);
}

TEST(Globals, ControlTableCoversTheShownBytesOnce) {
  std::set<int> bytes;
  std::set<std::string_view> names;
  for (const GlobalField& f : kGlobalFields) {
    // Insert reports false for a value already in the set, so a repeated byte or name fails along
    // with the control it belongs to.
    EXPECT_TRUE(bytes.insert(f.byte).second) << f.control;
    EXPECT_TRUE(names.insert(f.control).second) << f.control;
    // Iterating by reference makes the address difference the row's index, which Find must return.
    EXPECT_EQ(kGlobalFields.Find(f.control), static_cast<int>(&f - kGlobalFields.data()));
  }
  // Byte 1 belongs to the power-up program, which sits at byte 0.
  EXPECT_EQ(bytes, (std::set<int>{0, 2, 3, 4, 5, 10, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(kGlobalFields.Find("udNothing"), -1);
}

TEST(Globals, ListsAreSpelledAsTheDeviceNamesThem) {
  const auto& map = kGlobalFields;
  auto items = [&](std::string_view control) {
    // The name has to exist: Find gives -1 otherwise, and the cast would turn that into a huge
    // index.
    const GlobalField& f = map[static_cast<std::size_t>(kGlobalFields.Find(control))];
    return std::vector<std::string_view>(f.items.begin(), f.items.end());
  };
  using V = std::vector<std::string_view>;
  EXPECT_EQ(items("cbClockSource"), (V{"Internal", "External"}));
  EXPECT_EQ(items("cbSyncType"), (V{"All note off", "After pgm chg", "Song start"}));
  EXPECT_EQ(items("cbVelCurve"), (V{"Soft", "Hard"}));
  EXPECT_EQ(items("rgInputRange"), (V{"Line", "Mic"}));
  // The space after Last is part of the item's text.
  EXPECT_EQ(items("rgInitialMode"), (V{"First", "Last "}));
  const V channels = items("cbChnOut");
  ASSERT_EQ(channels.size(), 16u);
  EXPECT_EQ(channels.front(), "1");
  EXPECT_EQ(channels.back(), "16");
  EXPECT_EQ(items("cbChnIn"), channels);
}

// Controls set to these values store these bytes.
TEST(Globals, ControlsStoreTheirBytes) {
  struct Case {
    const char* what;
    std::string_view control;
    int value;
    std::vector<std::pair<int, int>> bytes;
  };
  // The power-up program is split into hundreds and the rest, so 499 stores 4 and 99. Tune and
  // trim are stored with 64 added: -63 becomes 1 and -10 becomes 54.
  const Case cases[] = {
      {"power-up 499", "udPowerUpPgm", 499, {{0, 4}, {1, 99}}},
      {"power-up 100", "udPowerUpPgm", 100, {{0, 1}, {1, 0}}},
      {"power-up 257", "udPowerUpPgm", 257, {{0, 2}, {1, 57}}},
      {"protect checked", "cbProtect", 1, {{2, 0}}},
      {"protect unchecked", "cbProtect", 0, {{2, 1}}},
      {"local checked", "cbLocal", 1, {{3, 127}}},
      {"local unchecked", "cbLocal", 0, {{3, 0}}},
      {"midi in 16", "cbChnIn", 15, {{4, 15}}},
      {"midi out 2", "cbChnOut", 1, {{5, 1}}},
      {"external clock", "cbClockSource", 1, {{10, 1}}},
      {"tune -63", "udTuneCents", -63, {{12, 1}}},
      {"tune 63", "udTuneCents", 63, {{12, 127}}},
      {"hard curve", "cbVelCurve", 1, {{13, 1}}},
      {"mic", "rgInputRange", 1, {{14, 1}}},
      {"trim -10", "udInputTrim", -10, {{15, 54}}},
      {"trim 20", "udInputTrim", 20, {{15, 84}}},
      {"trigger sensitivity", "udInputTrgSens", 127, {{16, 127}}},
      {"song start", "cbSyncType", 2, {{17, 2}}},
      {"display time", "udParDisplayTime", 127, {{18, 127}}},
      {"last page", "rgInitialMode", 1, {{19, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlobalsRecord g;
    SetGlobalsDefaults(g);
    GlobalsControls controls = DecodeGlobals(g);
    controls[c.control] = c.value;
    EncodeGlobals(controls, g);
    for (auto [at, value] : c.bytes) EXPECT_EQ(g.bytes[static_cast<std::size_t>(at)], value);
    EXPECT_EQ(DecodeGlobals(g)[c.control], c.value);
  }
}

// Received bytes show as these control values.
TEST(Globals, ReceivedBytesShowAsTheirControls) {
  struct Case {
    const char* what;
    int byte, value;
    std::string_view control;
    int shown;
  };
  // Out-of-range bytes show the nearest value the control allows. Trim 127 would be 63 and shows
  // 20, and tune 0 would be -64 and shows -63.
  const Case cases[] = {
      {"protect off", 2, 1, "cbProtect", 0},    {"protect on", 2, 0, "cbProtect", 1},
      {"local 5 is on", 3, 5, "cbLocal", 1},    {"local off", 3, 0, "cbLocal", 0},
      {"tune 1", 12, 1, "udTuneCents", -63},    {"tune 0 clamps", 12, 0, "udTuneCents", -63},
      {"trim 84", 15, 84, "udInputTrim", 20},   {"trim above range", 15, 127, "udInputTrim", 20},
      {"trim below range", 15, 0, "udInputTrim", -10},
      {"channel past 16", 4, 40, "cbChnIn", 15}, {"display time", 18, 100, "udParDisplayTime", 100},
      {"sync past the list", 17, 9, "cbSyncType", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlobalsRecord g;
    SetGlobalsDefaults(g);
    g.bytes[static_cast<std::size_t>(c.byte)] = static_cast<Byte>(c.value);
    EXPECT_EQ(DecodeGlobals(g)[c.control], c.shown);
  }
  EXPECT_EQ(DecodeGlobals(Received({{0, 4}, {1, 99}}))["udPowerUpPgm"], 499);
  EXPECT_EQ(DecodeGlobals(Received({{0, 9}, {1, 99}}))["udPowerUpPgm"], 499);
  EXPECT_EQ(DecodeGlobals(Received({{0, 0}, {1, 5}}))["udPowerUpPgm"], 100);
}

TEST(Globals, ReceivedLocal5IsStoredBackAs127AndProtectCheckedStores0) {
  GlobalsRecord g = Received({{0, 1}, {2, 1}, {3, 5}});
  GlobalsControls c = DecodeGlobals(g);
  EXPECT_EQ(c["cbLocal"], 1);
  EXPECT_EQ(c["cbProtect"], 0);
  // Any nonzero local byte shows as on, but on is stored as 127, so the received 5 is not
  // preserved even though nobody edited the control.
  EncodeGlobals(c, g);
  EXPECT_EQ(g.bytes[3], 127);
  EXPECT_EQ(g.bytes[2], 1);
  c["cbProtect"] = 1;
  EncodeGlobals(c, g);
  EXPECT_EQ(g.bytes[2], 0);
}

// A globals dump's unshown bytes go back unchanged when the controls are stored unedited.
TEST(Globals, StoringKeepsEveryByteWithoutAControl) {
  GlobalsRecord g;
  for (std::size_t i = 0; i < kGlobalsSize; ++i) g.bytes[i] = static_cast<Byte>((i * 7 + 3) & 0x7F);
  g.bytes[0] = 2;
  g.bytes[1] = 57;
  g.bytes[3] = 127;
  g.bytes[2] = 1;
  const GlobalsRecord received = g;
  const GlobalsControls shown = DecodeGlobals(g);
  EncodeGlobals(shown, g);
  for (std::size_t i = 0; i < kGlobalsSize; ++i) {
    // Byte 1 counts as shown because it is the second half of the power-up program. Shown bytes
    // are left out of the comparison since clamping may alter them: byte 4 holds 31 here and goes
    // back as channel index 15.
    const bool shownByte = i <= 5 || i == 10 || (i >= 12 && i <= 19);
    if (!shownByte) {
      EXPECT_EQ(g.bytes[i], received.bytes[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(DecodeGlobals(g), shown);
  for (Byte b : g.bytes) EXPECT_LE(b, 0x7F);
}

// Before any globals dump the controls show the start-up record, so storing them changes nothing:
// what is shown, what Save All writes and what Set Globals sends agree.
TEST(Globals, StartValuesAreTheStartUpRecord) {
  const GlobalsControls start = GlobalsDesignValues();
  EXPECT_EQ(start["udPowerUpPgm"], 100);
  EXPECT_EQ(start["cbLocal"], 1);
  EXPECT_EQ(start["cbProtect"], 0);
  EXPECT_EQ(start["udTuneCents"], 0);
  EXPECT_EQ(start["udInputTrim"], 0);
  GlobalsRecord g;
  SetGlobalsDefaults(g);
  const GlobalsRecord defaults = g;
  // Encoding over the defaults must be a no-op, so any start value that disagrees with the default
  // record shows as a changed byte.
  EncodeGlobals(start, g);
  EXPECT_EQ(g, defaults);
}

TEST(Globals, ParDisplayTimeKeepsByte18ADataByte) {
  const GlobalField& f =
      kGlobalFields[static_cast<std::size_t>(kGlobalFields.Find("udParDisplayTime"))];
  EXPECT_GE(f.minimum, 0);
  EXPECT_LE(f.maximum, 127);
  GlobalsRecord g;
  GlobalsControls c = DecodeGlobals(g);
  // Both values lie outside the control's range. Byte is unsigned, so -10 stored without clamping
  // would become 246 and fail the upper limit as well.
  for (int v : {-10, 200}) {
    c["udParDisplayTime"] = v;
    EncodeGlobals(c, g);
    EXPECT_LE(g.bytes[18], 127) << v;
  }
}

}  // namespace
}  // namespace ws
