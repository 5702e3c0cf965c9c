#include "model/Utf8.h"

namespace ws {

Utf8Char NextUtf8Char(std::string_view text, BrokenUtf8 broken) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t need = 0;
  if ((lead & 0xE0) == 0xC0) {
    need = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    need = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    need = 4;
  } else {
    return {1, std::nullopt};  // a continuation byte, or no lead byte UTF-8 has
  }
  // The second byte's range that keeps the character well-formed: not overlong, no surrogate,
  // nothing past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  bool wellFormed = lead >= 0xC2 && lead <= 0xF4;
  const bool subparts = broken == BrokenUtf8::MaximalSubparts;
  char32_t cp = lead & (0x7F >> need);
  std::size_t length = 1;
  while (length < need && length < text.size()) {
    const unsigned char b = byte(length);
    if ((b & 0xC0) != 0x80) break;
    if (length == 1 && (b < low || b > high)) wellFormed = false;
    if (!wellFormed && subparts) break;
    cp = (cp << 6) | (b & 0x3F);
    ++length;
  }
  if (length < need) return {subparts ? length : 1, std::nullopt};
  if (!wellFormed) return {need, std::nullopt};
  return {need, cp};
}

}  // namespace ws
