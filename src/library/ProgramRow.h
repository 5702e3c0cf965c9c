#pragma once
// The texts of one program-list row, computed from a record.

#include <array>
#include <string>
#include <string_view>

#include "model/AStation.h"

namespace ws {

enum ProgramColumn { ColN, ColName, ColCategory, ColMode, ColPorta, ColOctaves, ColArp, ColVocoder };
inline constexpr std::array<std::string_view, 8> kProgramColumnTitles = {
    "N", "Name", "Category", "Mode", "P", "Oct", "A", "V"};

// What the Mode column's letters mean; kept beside the code that makes them.
inline constexpr std::string_view kModeLegend =
    "Voice mode, then the waveform of oscillators 1, 2 and 3\n"
    "Voice mode: M mono, G autoglide, P poly, p poly snvs\n"
    "Waveform: S sine, T triangle, w saw, P pulse";

// The seven texts after "N": Name, Category, Mode, P, Oct, A, V.
struct ProgramRowTexts {
  std::string name;
  std::string category;
  std::string mode;
  std::string porta;
  std::string octaves;
  std::string arp;
  std::string vocoder;
};

ProgramRowTexts RowTexts(const AStation& record);

}  // namespace ws
