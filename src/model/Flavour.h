#pragma once
// Which synthesizer the editor serves. Fixed once at start-up, read everywhere afterwards.

#include <optional>
#include <string>
#include <string_view>

namespace ws {

enum class Flavour { AStation, KStation };

// The flavour chosen at start-up; none until then.
std::optional<Flavour> EditorFlavour();
void SetEditorFlavour(std::optional<Flavour> flavour);  // start-up only
// What the engine serves: the chosen flavour, the A-Station while none is chosen.
Flavour EngineFlavour();

// "a" or "k" as the command lines and the settings write it, in either case, spaces around ignored.
std::optional<Flavour> ParseFlavour(std::string_view text);
char FlavourLetter(Flavour flavour);

// The product name for a flavour; "Invalid Full Program Name" when none is chosen.
std::string FullProgramName(std::optional<Flavour> flavour);
std::string FullProgramName();  // for the current flavour

// The device byte that every SysEx message carries: 0x41 for the K-Station, 0x40 for the A-Station.
unsigned char DeviceByte(Flavour flavour);

}  // namespace ws
