/*
 * Checks the one-line text form of a sound: writing a program and reading the line back gives the
 * same parameters, name and synthesizer, and a changed or cut line is refused with a reason.
 * Random sounds come from fixed seeds, so a failing case returns on the next run.
 */
#include "files/ProgramText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace ws {
namespace {

// Any parameter bytes and a name of 0 to 63 bytes, none zero.
AStation RandomSound(std::mt19937& random) {
  AStation program;
  for (Byte& b : program.params) b = static_cast<Byte>(random() & 0xFF);
  const std::size_t length = random() % (kNameMaxLength + 1);
  // At most 63 bytes, which leaves the last name byte for the terminator; 1 + random() % 255 gives
  // 1 to 255, never a zero that would end the name early.
  for (std::size_t i = 0; i < length; ++i) program.name[i] = static_cast<Byte>(1 + random() % 255);
  return program;
}

TEST(ProgramText, RoundTripsParametersNameAndSynthesizer) {
  std::mt19937 random(7);
  for (int n = 0; n < 1000; ++n) {
    const AStation program = RandomSound(random);
    const Flavour flavour = n % 2 == 0 ? Flavour::AStation : Flavour::KStation;
    const std::string line = ProgramAsText(program, flavour);
    ASSERT_EQ(line.rfind(flavour == Flavour::AStation ? "WS1A-" : "WS1K-", 0), 0u) << line;
    // The search starts behind the first four characters, since the format digit 1 is not in the
    // alphabet of the rest.
    ASSERT_EQ(line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567-", 4), std::string::npos) << line;
    ASSERT_EQ(line.find("--"), std::string::npos) << line;
    const auto back = ProgramOfText("  " + line + "\r\n");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->program.params, program.params);
    EXPECT_EQ(back->program.name, program.name);
    EXPECT_EQ(back->flavour, flavour);
  }
}

// Every character of a line replaced by every other one the line could hold, or a space: none
// is taken for a sound.
TEST(ProgramText, RefusesEverySingleCharacterChange) {
  // The list reaches beyond the line's alphabet with 1, 9, lower case and a space. It also turns
  // WS1A- into WS1K-, so a swapped synthesizer letter has to be noticed too.
  const std::string replacements = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567-19ak ";
  std::mt19937 random(11);
  for (int n = 0; n < 12; ++n) {
    const std::string line = ProgramAsText(RandomSound(random), n % 2 ? Flavour::KStation : Flavour::AStation);
    for (std::size_t at = 0; at < line.size(); ++at) {
      for (const char c : replacements) {
        if (c == line[at]) continue;
        std::string changed = line;
        changed[at] = c;
        ASSERT_FALSE(ProgramOfText(changed)) << "character " << at << " as '" << c << "' in " << line;
      }
    }
  }
}

TEST(ProgramText, SaysWhyALineIsRefused) {
  AStation program;
  program.name[0] = 'X';
  const std::string line = ProgramAsText(program, Flavour::AStation);
  const std::string body = line.substr(0, line.rfind('-'));
  // The checksum is the 7 characters after the last dash, so dropping 2 leaves 5 of 7. Positions
  // count from 1: the a put at index 10 is reported as character 11.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hello", "not a Waystation sound line"},
      {"WS2A-" + line.substr(5), "the line is of format 2, newer than this Waystation reads"},
      {"WS1X-" + line.substr(5), "'X' names no synthesizer"},
      {body, "the line is cut: its checksum is missing"},
      {line.substr(0, line.size() - 2), "the line is cut: its checksum has 5 of 7 characters"},
      {line.substr(0, 40) + line.substr(line.rfind('-')), "the line was changed or cut"},
      {body.substr(0, 10) + "a" + line.substr(11), "'a' at character 11 is not part of a sound line"},
  };
  for (const auto& [text, reason] : cases) {
    const auto back = ProgramOfText(text);
    ASSERT_FALSE(back) << text;
    EXPECT_NE(back.error().find(reason), std::string::npos) << text << ": " << back.error();
  }
}

}  // namespace
}  // namespace ws
