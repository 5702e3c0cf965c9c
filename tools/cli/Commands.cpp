#include "cli/Commands.h"

#include <array>

namespace ws::cli {

std::span<const Command> Commands() {
  static constexpr std::array kCommands = {
      Command{"inspect", "inspect FILE [--json]   show a .syx, .vxp or .asa file", RunInspect},
      Command{"convert", "convert IN OUT [--flavour a|k]   convert between .syx and .vxp",
              RunConvert},
      Command{"import-syx",
              "import-syx FILE LIBRARY.asa [--at PROGRAM]   import the programs of a SysEx file",
              RunImportSyx},
      Command{"export-syx", "export-syx LIBRARY.asa FILE [--flavour a|k]   400 program dumps",
              RunExportSyx},
  };
  return kCommands;
}

}  // namespace ws::cli
