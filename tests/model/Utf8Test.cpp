#include "model/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws {
namespace {

// The parts text reads as: a code point, or 0xFFFFFFFF for a broken part, with its length.
std::vector<std::pair<char32_t, std::size_t>> Parts(std::string_view text, BrokenUtf8 broken) {
  std::vector<std::pair<char32_t, std::size_t>> parts;
  while (!text.empty()) {
    const Utf8Char c = NextUtf8Char(text, broken);
    parts.emplace_back(c.codePoint.value_or(0xFFFFFFFF), c.length);
    text.remove_prefix(c.length);
  }
  return parts;
}

// Both readings agree on what is well-formed and decode it alike; they differ only in where a
// broken part ends.
TEST(Utf8, BothReadingsDecodeAlikeAndBreakApartDifferently) {
  using P = std::vector<std::pair<char32_t, std::size_t>>;
  constexpr char32_t x = 0xFFFFFFFF;
  struct Case {
    const char* what;
    std::string text;
    P subparts;
    P whole;
  };
  const Case cases[] = {
      {"one of each length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9",
       {{'a', 1}, {0xE9, 2}, {0x20AC, 3}, {0x1F3B9, 4}}, {{'a', 1}, {0xE9, 2}, {0x20AC, 3}, {0x1F3B9, 4}}},
      {"largest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}, {{0x10FFFF, 4}}},
      {"over-long zero", "\xC0\x80", {{x, 1}, {x, 1}}, {{x, 2}}},
      {"over-long three bytes", "\xE0\x80\xAF", {{x, 1}, {x, 1}, {x, 1}}, {{x, 3}}},
      {"surrogate", "\xED\xA0\x80", {{x, 1}, {x, 1}, {x, 1}}, {{x, 3}}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {{x, 1}, {x, 1}, {x, 1}, {x, 1}}, {{x, 4}}},
      {"cut short before a letter", "\xE2\x82z", {{x, 2}, {'z', 1}}, {{x, 1}, {x, 1}, {'z', 1}}},
      {"cut short at the end", "\xF0\x9F\x8E", {{x, 3}}, {{x, 1}, {x, 1}, {x, 1}}},
      {"stray continuation and FF", "\x80\xFF", {{x, 1}, {x, 1}}, {{x, 1}, {x, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Parts(c.text, BrokenUtf8::MaximalSubparts), c.subparts);
    EXPECT_EQ(Parts(c.text, BrokenUtf8::WholeSequences), c.whole);
  }
}

}  // namespace
}  // namespace ws
