#include "model/Globals.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ws {
namespace {
using enum GlobalKind;

const std::array<std::string_view, 16> kChannels = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                    "9", "10", "11", "12", "13", "14", "15", "16"};
const std::array<std::string_view, 2> kClock = {"Internal", "External"};
const std::array<std::string_view, 3> kSyncType = {"All note off", "After pgm chg", "Song start"};
const std::array<std::string_view, 2> kVelCurve = {"Soft", "Hard"};
const std::array<std::string_view, 2> kInputRange = {"Line", "Mic"};
const std::array<std::string_view, 2> kInitialMode = {"First", "Last "};
const std::array<std::string_view, 2> kOffOn = {"off", "on"};

GlobalField ListField(std::string_view caption, std::string_view control, int byte, ItemList items) {
  return {caption, control, byte, List, 0, static_cast<int>(items.size()) - 1, items};
}
GlobalField RadioField(std::string_view caption, std::string_view control, int byte, ItemList items,
                       Tint tint = Tint::None) {
  GlobalField f = ListField(caption, control, byte, items);
  f.radioGroup = true;
  f.tint = tint;
  return f;
}

// In the order the Globals group lays them out.
const std::array<GlobalField, kGlobalFieldCount> kMap = {{
    {"Power-up pgm", "udPowerUpPgm", 0, PowerUpProgram, 100, 499, {}},
    {"Protect", "cbProtect", 2, ProtectCheck, 0, 1, kOffOn},
    {"Local", "cbLocal", 3, LocalCheck, 0, 1, kOffOn},
    ListField("Midi In", "cbChnIn", 4, kChannels),
    ListField("Midi Out", "cbChnOut", 5, kChannels),
    ListField("Clock Src", "cbClockSource", 10, kClock),
    ListField("Sync Mode", "cbSyncType", 17, kSyncType),
    ListField("Vel Curve", "cbVelCurve", 13, kVelCurve),
    {"Tune cents", "udTuneCents", 12, Bipolar, -63, 63, {}},
    RadioField("Ext. Input Range", "rgInputRange", 14, kInputRange, Tint::ExternalAudio),
    {"Ext Input Trim", "udInputTrim", 15, Bipolar, -10, 20, {}, false, Tint::ExternalAudio},
    {"Ext Trg Sens", "udInputTrgSens", 16, Value, 0, 127, {}, false, Tint::ExternalAudio},
    // Byte 18 is shown without offset; the full data-byte range keeps every received value.
    {"Par Disp Time", "udParDisplayTime", 18, Value, 0, 127, {}},
    RadioField("Initial Page Mode", "rgInitialMode", 19, kInitialMode),
}};

}  // namespace

void SetGlobalsDefaults(GlobalsRecord& g) {
  g.bytes.fill(0);
  g.bytes[0] = 1;
  g.bytes[1] = 0;
  g.bytes[2] = 1;
  g.bytes[3] = 127;
  g.bytes[12] = 64;  // tune 0 cents
  g.bytes[15] = 64;  // input trim 0
}

std::span<const GlobalField, kGlobalFieldCount> GlobalsControlMap() { return kMap; }

int FindGlobalField(std::string_view control) {
  for (std::size_t i = 0; i < kMap.size(); ++i) {
    if (kMap[i].control == control) return static_cast<int>(i);
  }
  return -1;
}

GlobalsControls GlobalsDesignValues() {
  GlobalsRecord g;
  SetGlobalsDefaults(g);
  return DecodeGlobals(g);
}

GlobalsControls DecodeGlobals(const GlobalsRecord& g) {
  GlobalsControls c;
  for (std::size_t i = 0; i < kMap.size(); ++i) {
    const GlobalField& f = kMap[i];
    const int b = g.bytes[static_cast<std::size_t>(f.byte)];
    int shown = b;
    switch (f.kind) {
      case PowerUpProgram: shown = b * 100 + g.bytes[1]; break;
      case ProtectCheck: shown = b == 0 ? 1 : 0; break;
      case LocalCheck: shown = b != 0 ? 1 : 0; break;
      case Bipolar: shown = b - 64; break;
      case List: case Value: break;
    }
    c.values[i] = std::clamp(shown, f.minimum, f.maximum);
  }
  return c;
}

void EncodeGlobals(const GlobalsControls& c, GlobalsRecord& g) {
  for (std::size_t i = 0; i < kMap.size(); ++i) {
    const GlobalField& f = kMap[i];
    const int v = std::clamp(c.values[i], f.minimum, f.maximum);
    auto& b = g.bytes[static_cast<std::size_t>(f.byte)];
    switch (f.kind) {
      case PowerUpProgram:
        b = static_cast<Byte>(v / 100);
        g.bytes[1] = static_cast<Byte>(v % 100);
        break;
      case ProtectCheck: b = v ? 0 : 1; break;
      case LocalCheck: b = v ? 127 : 0; break;
      case Bipolar: b = static_cast<Byte>(v + 64); break;
      case List: case Value: b = static_cast<Byte>(v); break;
    }
  }
}

std::string GlobalShownText(const GlobalField& f, int shown) {
  if (!f.items.empty() && shown >= 0 && shown < static_cast<int>(f.items.size())) {
    return std::string(f.items[static_cast<std::size_t>(shown)]);
  }
  return std::to_string(shown);
}

int& GlobalsControls::operator[](std::string_view control) {
  const int i = FindGlobalField(control);
  if (i < 0) throw std::out_of_range("no control named " + std::string(control));
  return values[static_cast<std::size_t>(i)];
}

int GlobalsControls::operator[](std::string_view control) const {
  const int i = FindGlobalField(control);
  if (i < 0) throw std::out_of_range("no control named " + std::string(control));
  return values[static_cast<std::size_t>(i)];
}

}  // namespace ws
