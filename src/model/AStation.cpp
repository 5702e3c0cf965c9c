/*
 * Converts a sound program between the record in memory, its 256-byte file layout and the
 * parameter bytes of a dump, and its name between Windows-1252 and UTF-8. ReadProgramRecord and
 * ProgramRecordBytes have to keep the same field order and byte order, since one reads what the
 * other lays out.
 */
#include "model/AStation.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "model/Codepage.h"

namespace ws {

void SetParams(AStation& record, const Byte* params128) {
  std::copy_n(params128, kParamCount, record.params.begin());
}

void ReadProgramRecord(AStation& record, std::span<const Byte> bytes) {
  std::size_t at = 0;
  auto fill = [&](Byte* field, std::size_t width) {
    // The position can pass the end of the input, so it is capped before the unsigned subtraction,
    // which would otherwise wrap. Of 100 bytes, the name takes 64, the reserved area 36 and the
    // later fields none.
    const std::size_t n = std::min(width, bytes.size() - std::min(at, bytes.size()));
    if (n > 0) std::memcpy(field, bytes.data() + at, n);
    at += width;
  };
  fill(record.name.data(), record.name.size());
  fill(record.reserved.data(), record.reserved.size());
  // The category is little-endian in files; a file that ends inside it fills its low bytes.
  std::array<Byte, 4> category{};
  // Preloaded with the present category, so that bytes the input does not reach keep their value.
  for (std::size_t i = 0; i < 4; ++i) {
    category[i] = static_cast<Byte>((static_cast<std::uint32_t>(record.category) >> (8 * i)) & 0xFF);
  }
  fill(category.data(), category.size());
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(category[i]) << (8 * i);
  record.category = static_cast<std::int32_t>(value);
  fill(record.params.data(), record.params.size());
}

std::array<Byte, kProgramRecordSize> ProgramRecordBytes(const AStation& record) {
  std::array<Byte, kProgramRecordSize> out{};
  auto it = std::copy(record.name.begin(), record.name.end(), out.begin());
  it = std::copy(record.reserved.begin(), record.reserved.end(), it);
  const auto category = static_cast<std::uint32_t>(record.category);
  for (int i = 0; i < 4; ++i) *it++ = static_cast<Byte>((category >> (8 * i)) & 0xFF);
  std::copy(record.params.begin(), record.params.end(), it);
  return out;
}

void WriteProgramRecord(const AStation& record, std::string& out) {
  const auto bytes = ProgramRecordBytes(record);
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void InitProgram(AStation& record) {
  // Cleared first, because ReadProgramRecord leaves untouched what a short file does not reach.
  record = AStation{};
  std::ifstream file(kInitProgramFileName, std::ios::binary);
  if (!file) return;
  std::array<char, kProgramRecordSize> buffer{};
  file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  // A short file puts the stream in a failed state, so the count of bytes read is what matters
  // here.
  const auto got = static_cast<std::size_t>(file.gcount());
  ReadProgramRecord(record, std::span(reinterpret_cast<const Byte*>(buffer.data()), got));
}

std::string ProgramName(const AStation& record) {
  const auto* begin = reinterpret_cast<const char*>(record.name.data());
  const auto* end = std::find(begin, begin + record.name.size(), '\0');
  return Cp1252ToUtf8(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

void SetProgramName(AStation& record, std::string_view utf8) {
  const std::string text = Utf8ToCp1252(utf8);
  // Cut after the conversion, where each character is one byte, so none can be split.
  const std::size_t n = std::min(text.size(), kNameMaxLength);
  // Without this, "Pad" stored over "Strings" would read "Padings".
  std::fill_n(record.name.begin(), kNameMaxLength, Byte{0});
  std::memcpy(record.name.data(), text.data(), n);
}

}  // namespace ws
