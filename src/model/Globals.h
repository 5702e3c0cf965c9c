#pragma once
// The synthesizer's global settings: 256 bytes, byte n being data byte n of a globals dump.
// Only bytes 0-5, 10 and 12-19 have controls; every other byte is carried as received.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "model/AStation.h"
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

enum class GlobalKind {
  PowerUpProgram,  // bytes 0 and 1: hundreds and remainder, shown 100..499
  ProtectCheck,    // checked when the byte is 0 (0 = protect on); stores 0 or 1
  LocalCheck,      // checked when the byte is not 0; stores 127 or 0
  List,            // item index (radio groups too)
  Bipolar,         // shown as byte - 64
  Value,           // shown as stored
};

struct GlobalField {
  std::string_view caption;
  std::string_view control;
  int byte;
  GlobalKind kind;
  int minimum;
  int maximum;
  ItemList items;
  bool radioGroup = false;  // a List shown as a captioned box of radio buttons
  Tint tint = Tint::None;
};

inline constexpr std::size_t kGlobalFieldCount = 14;
std::span<const GlobalField, kGlobalFieldCount> GlobalsControlMap();
int FindGlobalField(std::string_view control);

struct GlobalsControls {
  std::array<int, kGlobalFieldCount> values{};
  int& operator[](std::string_view control);
  int operator[](std::string_view control) const;
  friend bool operator==(const GlobalsControls&, const GlobalsControls&) = default;
};

// What the Globals controls show before any globals dump arrives: the start-up record.
GlobalsControls GlobalsDesignValues();
GlobalsControls DecodeGlobals(const GlobalsRecord& globals);
// Writes bytes 0-5, 10 and 12-19 only; every other byte keeps what it held.
void EncodeGlobals(const GlobalsControls& controls, GlobalsRecord& globals);
std::string GlobalShownText(const GlobalField& field, int shownValue);

}  // namespace ws
