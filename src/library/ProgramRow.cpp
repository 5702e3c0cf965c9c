/*
 * Turns packed parameter bytes into the short texts of a list row; two-bit fields pick letters
 * from tables of four, so masking with 3 keeps every index in range.
 */
#include "library/ProgramRow.h"

#include "model/Categories.h"

namespace ws {
namespace {

// 0 stays empty, 1..127 show in eighths: 1..16 give 1, 17..32 give 2, ..., 113..127 give 8.
std::string Eighths(Byte value) {
  if (value == 0) return {};
  return std::to_string((value + 15) / 16);
}

}  // namespace

ProgramRowTexts RowTexts(const AStation& record) {
  const auto& p = record.params;
  ProgramRowTexts t;
  t.name = ProgramName(record);
  t.category = std::string(CategoryName(record.category));
  static constexpr char kVoiceMode[] = {'M', 'G', 'P', 'p'};
  static constexpr char kWave[] = {'S', 'T', 'w', 'P'};
  t.mode += kVoiceMode[(p[0] >> 3) & 3];
  // The first oscillator sits in the lowest two bits: 0x24 holds 0, 1 and 2, which adds "STw".
  for (int osc = 0; osc < 3; ++osc) t.mode += kWave[(p[5] >> (2 * osc)) & 3];
  t.porta = Eighths(p[3]);
  static constexpr char kOctave[] = {'-', '0', '1', '2'};
  for (int osc = 0; osc < 3; ++osc) t.octaves += kOctave[(p[6] >> (2 * osc)) & 3];
  if (p[88] & 0x04) t.arp.push_back('a');
  t.vocoder = Eighths(p[89]);
  return t;
}

}  // namespace ws
