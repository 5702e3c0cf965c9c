#pragma once
// The synthesizer's global settings: 256 bytes, byte n being data byte n of a globals dump.
// Only bytes 0-5, 10 and 12-19 have controls; every other byte is carried as received.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "model/AStation.h"
#include "model/FieldTable.h"
#include "model/ParameterMap.h"

namespace ws {

inline constexpr std::size_t kGlobalsSize = 256;

struct GlobalsRecord {
  std::array<Byte, kGlobalsSize> bytes{};
  friend bool operator==(const GlobalsRecord&, const GlobalsRecord&) = default;
};

// Power-up program 100, memory protect off, local on, both channels 1, tune and input trim at
// their centre (64), everything else 0.
void SetGlobalsDefaults(GlobalsRecord& globals);

// A global setting with how the Globals group lays it out. Every field takes whole bytes: the
// power-up program bytes 0 and 1 (hundreds and remainder, shown 100..499), the memory protect
// byte 2 (checked when 0), the local control byte 3 (checked when not 0, stored 127).
struct GlobalField : Field {
  std::string_view caption;
  bool radioGroup = false;  // a List shown as a captioned box of radio buttons
  Tint tint = Tint::None;
};

inline constexpr std::size_t kGlobalFieldCount = 14;
using GlobalFieldTable = FieldTable<GlobalField, kGlobalFieldCount>;

// In the order the Globals group lays them out.
extern const GlobalFieldTable kGlobalFields;
// The row of "Midi Out", the channel test notes and played notes go out on (checked against the
// table where it is defined).
inline constexpr std::size_t kMidiOutChannelRow = 4;

using GlobalsControls = FieldValues<kGlobalFields>;

// What the Globals controls show before any globals dump arrives: the start-up record.
GlobalsControls GlobalsDesignValues();
GlobalsControls DecodeGlobals(const GlobalsRecord& globals);
// Writes bytes 0-5, 10 and 12-19 only; every other byte keeps what it held.
void EncodeGlobals(const GlobalsControls& controls, GlobalsRecord& globals);

}  // namespace ws
