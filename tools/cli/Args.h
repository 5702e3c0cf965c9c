#pragma once
// Command-line arguments of waystation-cli: positionals and --options, and the program numbers
// they name.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Flavour.h"

namespace ws::cli {

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--json" -> "" for flags

  bool Has(const std::string& option) const { return options.count(option) != 0; }
  std::optional<std::string> Value(const std::string& option) const;
  // The flavour chosen with --flavour a|k (A-Station when absent).
  Flavour ChosenFlavour() const;
};

// A program number 100..499 as the whole text; anything else is wrong usage.
int ProgramNumber(const std::string& text);

}  // namespace ws::cli
