#pragma once
// A sound described by what it is: a short name in a musician's words ("Slow Pulse Pad") and one
// of the categories, each with the reasons that gave it. The rules are a table (Describe.cpp),
// one row a rule over the parameters as the editor shows them, first row that holds wins; the
// same program always gets the same description.

#include <span>
#include <string>
#include <vector>

#include "model/AStation.h"

namespace ws::explore {

struct Description {
  std::string name;                       // e.g. "Slow Pulse Pad"
  int category = 0;                       // a key of CategoryNames
  std::vector<std::string> nameReasons;   // one line per word: the rule and what held
  std::vector<std::string> categoryReasons;
};

Description Describe(const ProgramParams& params);
Description Describe(const AStation& program);

// The names of a library's programs: each its own description's, and where different sounds
// share one, the second and later are numbered ("Saw Bass 2"); programs with the same
// parameters keep the same name.
std::vector<Description> DescribeAll(std::span<const AStation> programs);

}  // namespace ws::explore
