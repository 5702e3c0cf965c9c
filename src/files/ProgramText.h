#pragma once
// A sound as one line of text, to paste into a forum post or a chat:
//
//   WS1A-<body>-<check>
//
// "WS1" names the format, A or K the synthesizer; the body is the 128 parameter bytes and then
// the name's bytes (Windows-1252, up to 63), the check the CRC-32 of the prefix and those bytes,
// both in RFC 4648 base32 without padding: capitals and the digits 2 to 7, so nothing a chat
// program rewrites (no quotes, underscores, asterisks, double dashes or case to correct). The
// bits a last character carries beyond the bytes must be zero, so every single-character change
// either breaks the alphabet or the checksum (a changed character is a burst of at most 5 bits,
// which CRC-32 always notices).

#include <string>
#include <string_view>

#include "model/AStation.h"
#include "model/Flavour.h"
#include "model/Status.h"

namespace ws {

struct ProgramFromText {
  AStation program;  // the parameters and the name; reserved area and category zero
  Flavour flavour = Flavour::AStation;
};

std::string ProgramAsText(const AStation& program, Flavour flavour);

// The sound of a line made by ProgramAsText (blanks around it are ignored), or why it is refused:
// not such a line, from a newer format, cut short, or changed.
Result<ProgramFromText> ProgramOfText(std::string_view line);

}  // namespace ws
