/*
 * Builds indented JSON in one string as the calls arrive; the caller pairs each Begin with its
 * End. Values pass through Key, which writes the separator, line break and indentation; the
 * outermost container skips it. Between calls, depth_ sets the indentation and first_ tells
 * whether a comma is due.
 */
#include "cli/Json.h"

#include <charconv>
#include <cstdio>

#include "model/Utf8.h"

namespace ws::cli {

// File names are bytes; bytes that are not UTF-8 become U+FFFD so the output stays valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const auto [length, codePoint] = NextUtf8Char(text, BrokenUtf8::MaximalSubparts);
    if (!codePoint) {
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
  // Array elements come with an empty key and get only the separator and indentation.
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
  // The enclosing container now holds this object, so its next entry needs a comma even if this
  // object was empty.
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
  // to_chars writes no terminating null, so the returned pointer marks where the text ends.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out_.append(text, end);
}

void JsonWriter::Bool(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "true" : "false";
}

}  // namespace ws::cli
