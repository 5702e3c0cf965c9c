#pragma once
// One sound program: a plain 256-byte record, copied as a whole value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ws {

using Byte = std::uint8_t;

inline constexpr std::size_t kProgramRecordSize = 256;
inline constexpr std::size_t kParamCount = 128;
inline constexpr std::size_t kNameFieldSize = 64;
inline constexpr std::size_t kNameMaxLength = 63;  // byte 63 stays zero
inline constexpr std::size_t kReservedSize = 60;
// PC memory and the synthesizer each hold 400 programs, numbered 100..499.
inline constexpr int kProgramCount = 400;
inline constexpr int kFirstProgram = 100;
inline constexpr int kLastProgram = kFirstProgram + kProgramCount - 1;
inline constexpr bool IsValidSlot(int slot) { return slot >= 0 && slot < kProgramCount; }
// Slot 0..399 of a 400-program memory holds program number 100..499.
inline constexpr int ProgramOfSlot(int slot) { return slot + kFirstProgram; }
inline constexpr int SlotOfProgram(int programNumber) { return programNumber - kFirstProgram; }

using ProgramParams = std::array<Byte, kParamCount>;  // the 128 bytes of a dump

struct AStation {
  std::array<Byte, kNameFieldSize> name{};   // 8-bit (Windows-1252) text, zero-terminated
  std::array<Byte, kReservedSize> reserved{};  // never read or changed, filed as held
  std::int32_t category = 0;                 // key into CategoryNames; little-endian in files
  ProgramParams params{};                    // the 128 bytes of a dump, unchanged

  friend bool operator==(const AStation&, const AStation&) = default;
};
static_assert(sizeof(AStation) == kProgramRecordSize);

// Copies the 128 parameter bytes of a dump into the record; name, reserved area and category stay.
void SetParams(AStation& record, const Byte* params128);

// Fills the record field by field (name, reserved, category, params) from the bytes given.
// Input that ends early fills as far as it reaches; the rest keeps its previous content.
void ReadProgramRecord(AStation& record, std::span<const Byte> bytes);

// Appends the record's 256 bytes in file layout to out.
void WriteProgramRecord(const AStation& record, std::string& out);
std::array<Byte, kProgramRecordSize> ProgramRecordBytes(const AStation& record);

// The default program: all zero, then filled from "Init.vxp" in the current directory when that
// file exists (looked up at each call, a shorter file fills as far as it reaches).
void InitProgram(AStation& record);
inline constexpr const char* kInitProgramFileName = "Init.vxp";

// The name as text (up to its first zero byte, or all 64 bytes), converted from Windows-1252 to UTF-8.
std::string ProgramName(const AStation& record);
// Stores UTF-8 text as the name: converted to Windows-1252 (missing characters become '?'),
// its first 63 bytes into bytes 0..62, the rest of 0..62 zero; byte 63 is not written.
void SetProgramName(AStation& record, std::string_view utf8);

}  // namespace ws
