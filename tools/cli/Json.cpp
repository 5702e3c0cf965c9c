#include "cli/Json.h"

#include <charconv>
#include <cstdio>

namespace ws::cli {
namespace {

struct Utf8Sequence {
  std::size_t length;
  bool wellFormed;
};

// The UTF-8 sequence at the start of text. A broken one is its lead byte and the continuation
// bytes that still fitted, so each broken part becomes one U+FFFD, as Unicode recommends.
// Overlong forms, surrogates and code points past U+10FFFF are broken.
Utf8Sequence NextUtf8Sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true};
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t length = 1;
  while (length < need && length < text.size()) {
    const unsigned char b = byte(length);
    if (length == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) break;
    ++length;
  }
  return {length, length == need};
}

}  // namespace

// File names are bytes; bytes that are not UTF-8 become U+FFFD so the output stays valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const auto [length, wellFormed] = NextUtf8Sequence(text);
    if (!wellFormed) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(length);
      continue;
    }
    const char c = text[0];
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

void JsonWriter::Key(std::string_view key) {
  if (!first_) out_ += ',';
  out_ += '\n';
  out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  first_ = false;
  if (!key.empty()) out_ += JsonString(key) + ": ";
}

void JsonWriter::BeginObject(std::string_view key) {
  if (depth_ > 0) Key(key);
  out_ += '{';
  first_ = true;
  ++depth_;
}

void JsonWriter::EndObject() {
  --depth_;
  out_ += '\n';
  out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  out_ += '}';
  first_ = false;
}

void JsonWriter::BeginArray(std::string_view key) {
  if (depth_ > 0) Key(key);
  out_ += '[';
  first_ = true;
  ++depth_;
}

void JsonWriter::EndArray() {
  --depth_;
  out_ += '\n';
  out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  out_ += ']';
  first_ = false;
}

void JsonWriter::String(std::string_view key, std::string_view value) {
  Key(key);
  out_ += JsonString(value);
}

void JsonWriter::Number(std::string_view key, long long value) {
  Key(key);
  out_ += std::to_string(value);
}

void JsonWriter::Decimal(std::string_view key, double value) {
  Key(key);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out_.append(text, end);
}

void JsonWriter::Bool(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "true" : "false";
}

}  // namespace ws::cli
