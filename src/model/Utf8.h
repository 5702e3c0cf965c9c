#pragma once
// Reading UTF-8 one character at a time: the one decoder for program names (into the code page)
// and for the command-line tool's JSON. What is well-formed is decided here for both; where a
// broken part ends, and so how many replacements it becomes, each caller says.

#include <cstddef>
#include <optional>
#include <string_view>

namespace ws {

enum class BrokenUtf8 {
  // As Unicode recommends: a broken part is its lead byte and the continuation bytes that still
  // fitted, so an overlong form, a surrogate or a code point past U+10FFFF breaks up into
  // several parts. For text that must come out as valid UTF-8 (JSON).
  MaximalSubparts,
  // A lead byte with all the continuation bytes it announces is one part even when it is
  // overlong, a surrogate or past U+10FFFF; one cut short is its lead byte alone. For program
  // names, where an over-long zero is one '?' and must not end the name.
  WholeSequences,
};

struct Utf8Char {
  std::size_t length = 1;             // the bytes it takes, at least 1
  std::optional<char32_t> codePoint;  // nothing when the part is broken
};

// The character at the start of non-empty text.
Utf8Char NextUtf8Char(std::string_view text, BrokenUtf8 broken);

}  // namespace ws
