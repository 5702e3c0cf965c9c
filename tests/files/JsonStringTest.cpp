#include "cli/Json.h"

#include <gtest/gtest.h>

namespace ws::cli {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// File names are bytes: whatever they hold, the JSON text is valid UTF-8 with every broken part
// replaced by one U+FFFD, and well-formed text passes unchanged.
TEST(JsonStringTest, EveryFileNameBecomesValidUtf8) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const std::string r = kReplacement;
  const Case cases[] = {
      {"plain", "Warm Pad.syx", "\"Warm Pad.syx\""},
      {"two and three bytes", "Crème €.syx", "\"Crème €.syx\""},
      {"four bytes", "\xF0\x9F\x8E\xB9.syx", "\"\xF0\x9F\x8E\xB9.syx\""},
      {"largest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
      {"quote, backslash, controls", "a\"b\\c\n\t\x01", "\"a\\\"b\\\\c\\n\\t\\u0001\""},
      {"Latin-1 byte", "Cr\xE8me.syx", "\"Cr" + r + "me.syx\""},
      {"stray continuation", "\x80x", "\"" + r + "x\""},
      {"byte FF", "a\xFF", "\"a" + r + "\""},
      {"overlong slash", "\xC0\xAF", "\"" + r + r + "\""},
      {"overlong three bytes", "\xE0\x80\xAF", "\"" + r + r + r + "\""},
      {"surrogate", "\xED\xA0\x80", "\"" + r + r + r + "\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},
      {"cut three-byte sequence", "\xE2\x82" "x", "\"" + r + "x\""},
      {"cut at the end", "x\xF0\x9F\x8E", "\"x" + r + "\""},
      {"quote after a lead byte", "\xC3\"", "\"" + r + "\\\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonString(c.in), c.out);
  }
}

}  // namespace
}  // namespace ws::cli
