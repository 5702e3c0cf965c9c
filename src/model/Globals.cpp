#include "model/Globals.h"

namespace ws {
namespace {
using enum FieldKind;

constexpr std::array<std::string_view, 16> kChannels = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                        "9", "10", "11", "12", "13", "14", "15", "16"};
constexpr std::array<std::string_view, 2> kClock = {"Internal", "External"};
constexpr std::array<std::string_view, 3> kSyncType = {"All note off", "After pgm chg", "Song start"};
constexpr std::array<std::string_view, 2> kVelCurve = {"Soft", "Hard"};
constexpr std::array<std::string_view, 2> kInputRange = {"Line", "Mic"};
constexpr std::array<std::string_view, 2> kInitialMode = {"First", "Last "};

// The bit position is fixed at 0 and the width at 8, so a global setting never shares its byte
// with another.
constexpr GlobalField Whole(std::string_view caption, std::string_view control, int byte, FieldKind kind,
                            int lo, int hi, ItemList items = {}, Tint tint = Tint::None) {
  return {{control, byte, 0, 8, kind, lo, hi, items}, caption, false, tint};
}
// The maximum comes from the item count, which RowsFitTheRecord insists on. The stored value is
// the index: channel "1" is stored as 0.
constexpr GlobalField ListField(std::string_view caption, std::string_view control, int byte, ItemList items) {
  return Whole(caption, control, byte, List, 0, static_cast<int>(items.size()) - 1, items);
}
constexpr GlobalField RadioField(std::string_view caption, std::string_view control, int byte, ItemList items,
                                 Tint tint = Tint::None) {
  GlobalField f = ListField(caption, control, byte, items);
  f.radioGroup = true;
  f.tint = tint;
  return f;
}

}  // namespace

constexpr GlobalFieldTable kGlobalFields({{
    Whole("Power-up pgm", "udPowerUpPgm", 0, Hundreds, 100, 499),
    Whole("Protect", "cbProtect", 2, CheckedAtZero, 0, 1, kOffOn),
    Whole("Local", "cbLocal", 3, CheckedAbove0, 0, 1, kOffOn),
    ListField("Midi In", "cbChnIn", 4, kChannels),
    ListField("Midi Out", "cbChnOut", 5, kChannels),
    ListField("Clock Src", "cbClockSource", 10, kClock),
    ListField("Sync Mode", "cbSyncType", 17, kSyncType),
    ListField("Vel Curve", "cbVelCurve", 13, kVelCurve),
    Whole("Tune cents", "udTuneCents", 12, Bipolar, -63, 63),
    RadioField("Ext. Input Range", "rgInputRange", 14, kInputRange, Tint::ExternalAudio),
    Whole("Ext Input Trim", "udInputTrim", 15, Bipolar, -10, 20, {}, Tint::ExternalAudio),
    Whole("Ext Trg Sens", "udInputTrgSens", 16, Value, 0, 127, {}, Tint::ExternalAudio),
    // Byte 18 is shown without offset; the full data-byte range keeps every received value.
    Whole("Par Disp Time", "udParDisplayTime", 18, Value, 0, 127),
    RadioField("Initial Page Mode", "rgInitialMode", 19, kInitialMode),
}}, kGlobalsSize, 0xFF);
static_assert(kGlobalFields[kMidiOutChannelRow].control == "cbChnOut");
static_assert(kGlobalFields.RowsFitTheRecord());
static_assert(kGlobalFields.RowsDoNotOverlap());

void SetGlobalsDefaults(GlobalsRecord& g) {
  g.bytes.fill(0);
  // Bytes 0 and 1 decode as 1 * 100 + 0 = 100.
  g.bytes[0] = 1;
  g.bytes[1] = 0;
  // The protect box is checked at 0, so 1 leaves it unchecked.
  g.bytes[2] = 1;
  g.bytes[3] = 127;
  g.bytes[12] = 64;  // tune 0 cents
  g.bytes[15] = 64;  // input trim 0
}

GlobalsControls GlobalsDesignValues() {
  GlobalsRecord g;
  SetGlobalsDefaults(g);
  return DecodeGlobals(g);
}

GlobalsControls DecodeGlobals(const GlobalsRecord& g) {
  GlobalsControls c;
  kGlobalFields.Decode(g.bytes, c.values);
  return c;
}

void EncodeGlobals(const GlobalsControls& c, GlobalsRecord& g) { kGlobalFields.Encode(c.values, g.bytes); }

}  // namespace ws
