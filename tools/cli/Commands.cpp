#include "cli/Commands.h"

#include <array>

namespace ws::cli {

std::span<const Command> Commands() {
  static constexpr std::array kCommands = {
      Command{"inspect", "inspect FILE [--json]   show a .syx, .vxp or .asa file", RunInspect},
      Command{"convert", "convert IN OUT [--flavour a|k]   convert between .syx and .vxp",
              RunConvert},
  };
  return kCommands;
}

}  // namespace ws::cli
