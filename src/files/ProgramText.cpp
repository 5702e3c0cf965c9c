/*
 * Turns a program into one checked line of text and back. ProgramAsText joins the parameters and
 * the name into a body, takes the checksum over prefix and body, and writes both in base32.
 * ProgramOfText goes the other way and tests in steps, from the prefix through the alphabet and
 * the checksum to the body's length, so that each refusal can name its cause. Both directions
 * share the alphabet, the checksum and its byte order; a change to one of these makes existing
 * lines unreadable.
 */
#include "files/ProgramText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ws {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::string_view kFormat = "WS1";
constexpr std::size_t kPrefixSize = 5;  // "WS1A-"
constexpr std::size_t kCheckBytes = 4;
constexpr std::size_t kCheckChars = 7;  // 32 bits in fives

// Entry n is what eight single-bit steps make of byte n, so Checksum can take a whole byte per
// lookup. The constant is the CRC-32 polynomial with its bits reversed, which is why the steps
// shift right.
constexpr std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// CRC-32 (the one of zip and PNG) of the prefix's letters and the body's bytes.
std::uint32_t Checksum(std::string_view prefix, const std::vector<Byte>& body) {
  static constexpr auto kTable = CrcTable();
  // Starting from all ones makes leading zero bytes count; from zero they would leave the value
  // unchanged.
  std::uint32_t c = 0xFFFFFFFFu;
  const auto add = [&](Byte b) { c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8); };
  for (const char ch : prefix) add(static_cast<Byte>(ch));
  for (const Byte b : body) add(b);
  return c ^ 0xFFFFFFFFu;
}

std::string Base32(const std::vector<Byte>& bytes) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const Byte b : bytes) {
    // Old bits may run off the top of the buffer. Only the lowest `bits` are still waiting, at
    // most 4 + 8 = 12, and the mask below drops the rest.
    buffer = (buffer << 8) | b;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out += kAlphabet[(buffer >> bits) & 31u];
    }
  }
  // The leftover bits are filled up with zeros on the right. The single byte 0xFF gives 11111 and
  // then 111, padded to 11100: the characters "74".
  if (bits > 0) out += kAlphabet[(buffer << (5 - bits)) & 31u];
  return out;
}

// The bytes of base32 text whose characters are all of the alphabet; nothing when the last
// character carries bits beyond the bytes that are not zero, or the length is one no bytes give.
std::optional<std::vector<Byte>> FromBase32(std::string_view text) {
  std::vector<Byte> out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    // The caller must have checked the alphabet: for a foreign character find gives npos, whose
    // bits would spoil the buffer.
    buffer = (buffer << 5) | static_cast<std::uint32_t>(kAlphabet.find(c));
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<Byte>((buffer >> bits) & 0xFFu));
    }
  }
  // Five or more bits left mean a last character that completed no byte, as with three characters:
  // 15 bits, one byte, 7 left. "74" decodes to 0xFF with two zero bits left, while "75" leaves 01
  // and is refused.
  if (bits >= 5 || (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::vector<Byte> CheckBytes(std::uint32_t crc) {
  return {static_cast<Byte>(crc >> 24), static_cast<Byte>(crc >> 16), static_cast<Byte>(crc >> 8),
          static_cast<Byte>(crc)};
}

Status NotALine() {
  return Status::Fail("this is not a Waystation sound line: such a line starts with WS1A- or WS1K-");
}

Status Changed() {
  return Status::Fail("the line was changed or cut: its checksum does not match");
}

}  // namespace

std::string ProgramAsText(const AStation& program, Flavour flavour) {
  const std::string prefix = std::string(kFormat) + (flavour == Flavour::KStation ? 'K' : 'A');
  std::vector<Byte> body(program.params.begin(), program.params.end());
  // No end mark is written: the name ends where the body ends, so the reader finds its length from
  // the body's size.
  for (std::size_t i = 0; i < kNameMaxLength && program.name[i] != 0; ++i) body.push_back(program.name[i]);
  return prefix + "-" + Base32(body) + "-" + Base32(CheckBytes(Checksum(prefix, body)));
}

Result<ProgramFromText> ProgramOfText(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);

  // The length test comes first because the code below reads line[2] to line[4] directly.
  if (line.size() < kPrefixSize || !line.starts_with("WS")) return NotALine();
  if (line[2] != kFormat[2]) {
    if (line[2] > '1' && line[2] <= '9') {
      return Status::Fail(std::string("the line is of format ") + line[2] + ", newer than this Waystation reads");
    }
    return NotALine();
  }
  ProgramFromText result;
  if (line[3] == 'A') {
    result.flavour = Flavour::AStation;
  } else if (line[3] == 'K') {
    result.flavour = Flavour::KStation;
  } else {
    return Status::Fail(std::string("'") + line[3] + "' names no synthesizer: WS1A- is an A-Station sound, WS1K- a K-Station one");
  }
  if (line[4] != '-') return NotALine();

  const std::string_view rest = line.substr(kPrefixSize);
  // The last dash is the divider. An earlier one stays in the body and is reported by the alphabet
  // check below.
  const std::size_t dash = rest.rfind('-');
  if (dash == std::string_view::npos) return Status::Fail("the line is cut: its checksum is missing");
  const std::string_view bodyText = rest.substr(0, dash);
  const std::string_view checkText = rest.substr(dash + 1);
  // Runs before any decoding, as FromBase32 requires. Positions count from 1 in the trimmed line,
  // so the first body character is character 6.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i != dash && kAlphabet.find(rest[i]) == std::string_view::npos) {
      const char c = rest[i];
      const std::string shown = c == ' ' ? "a space" : std::string("'") + c + "'";
      return Status::Fail(shown + " at character " + std::to_string(kPrefixSize + i + 1) +
                          " is not part of a sound line");
    }
  }
  // Only a short checksum is told apart here. A longer one, such as 8 characters making 5 bytes,
  // fails the size test below.
  if (checkText.size() < kCheckChars) {
    return Status::Fail("the line is cut: its checksum has " + std::to_string(checkText.size()) + " of " +
                        std::to_string(kCheckChars) + " characters");
  }
  const auto body = FromBase32(bodyText);
  const auto check = FromBase32(checkText);
  if (!body || !check || check->size() != kCheckBytes) return Changed();
  // The prefix goes in without its dash, "WS1A", just as ProgramAsText summed it, so a line whose
  // A was turned into K is refused too.
  if (*check != CheckBytes(Checksum(line.substr(0, kPrefixSize - 1), *body))) return Changed();
  // A matching checksum says nothing about length, so both bounds are tested before the copies
  // into the fixed fields below.
  if (body->size() < kParamCount) {
    return Status::Fail("the line is cut: it holds " + std::to_string(body->size()) + " of the 128 parameter bytes");
  }
  if (body->size() > kParamCount + kNameMaxLength) {
    return Status::Fail("the line holds more than a sound: its name is longer than 63 characters");
  }
  std::copy(body->begin(), body->begin() + kParamCount, result.program.params.begin());
  std::copy(body->begin() + kParamCount, body->end(), result.program.name.begin());
  return result;
}

}  // namespace ws
