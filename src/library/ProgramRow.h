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
