#pragma once
// Which synthesizer the editor serves. Fixed once at start-up, read everywhere afterwards.

#include <string>

namespace ws {

inline constexpr int kFlavourUnset = -1;
inline constexpr int kFlavourAStation = 0;
inline constexpr int kFlavourKStation = 1;

int EditorFlavour();
void SetEditorFlavour(int flavour);  // start-up only; values other than 0 and 1 mean unset

// The product name for a flavour; "Invalid Full Program Name" for any value but 0 and 1.
std::string FullProgramName(int flavour);
std::string FullProgramName();  // for the current flavour

// The device byte that every SysEx message carries: 0x41 for the K-Station, 0x40 otherwise.
unsigned char DeviceByte(int flavour);

}  // namespace ws
