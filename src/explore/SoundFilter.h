#pragma once
// Sounds picked by what they are: conditions over the parameters as the editor names and shows
// them, e.g. `"OSC 1 Waveform" = Saw and (Filter.Res > 100 or Arpeggiator = on)`.
//
//   expression := term { "or" term }        term := factor { "and" factor }
//   factor     := "not" factor | "(" expression ")" | NAME OP VALUE
//   OP         := = != < <= > >=
// NAME is a group's caption and a control's caption, apart by a space or a dot, in any case
// ("filter res", "Filter.Res"), the group alone for a control without a caption ("Arpeggiator"),
// or the control's own name ("udFltRes"); VALUE is a number within the control's range or an
// item of its list ("Saw", "on", "24 dB/oct"), compared by its place in the list. Names or values
// with a character of the language in them are quoted with " or '.
//
// An expression is compiled once; matching reads only the bytes of the fields it names.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/AStation.h"
#include "model/ParameterMap.h"
#include "model/Status.h"

namespace ws::explore {

// How a condition names a program field: "Filter Res", "OSC 1 Waveform", "Arpeggiator".
std::string ParameterName(const ParamField& field);

class SoundFilter {
 public:
  // The compiled expression, or why it is refused (with the nearest valid name or value).
  static Result<SoundFilter> Compile(std::string_view expression);

  bool Matches(const ProgramParams& params) const;

 private:
  enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
  enum class NodeKind { Condition, And, Or, Not };
  struct Node {
    NodeKind kind = NodeKind::Condition;
    std::size_t left = 0, right = 0;  // operands (Not takes left)
    std::size_t field = 0;            // a condition's row of the program field table
    Op op = Op::Equal;
    int value = 0;                    // as the control shows it
  };
  friend class FilterParser;

  bool Evaluate(std::size_t node, const ProgramParams& params) const;

  std::vector<Node> nodes_;
  std::size_t root_ = 0;
};

}  // namespace ws::explore
