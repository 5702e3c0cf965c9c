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
      Command{"sounds", "sounds add FILE...   keep the programs of .syx, .vxp and .asa files\n"
              "  sounds find [TEXT] [--category NAME] [--favourites] [--json]   search the sounds\n"
              "  sounds export ID... -o FILE [--flavour a|k]   as dumps to 100.. (.syx) or a library (.asa)\n"
              "  sounds stats [--json]   count them; each takes --db PATH (default: the window's)",
              RunSounds},
      Command{"ports", "ports   list MIDI inputs and outputs", RunPorts},
      Command{"get-current", "get-current -o FILE [PORTS]   fetch the current sound (.syx or .vxp)",
              RunGetCurrent},
      Command{"get-program", "get-program N -o FILE [PORTS]   fetch program N (100..499)",
              RunGetProgram},
      Command{"get-globals", "get-globals -o FILE [PORTS]   fetch the 270-byte globals dump",
              RunGetGlobals},
      Command{"get-all", "get-all -o LIBRARY.asa [PORTS]   fetch the globals and all 400 programs",
              RunGetAll},
      Command{"set-current", "set-current FILE [PORTS]   send a .syx or .vxp as the current sound",
              RunSetCurrent},
      Command{"set-program", "set-program N FILE [PORTS]   store a .syx or .vxp as program N",
              RunSetProgram},
      Command{"set-globals", "set-globals FILE [PORTS]   send a 270-byte globals dump",
              RunSetGlobals},
      Command{"set-all", "set-all LIBRARY.asa --yes [PORTS]   store all 400 programs",
              RunSetAll},
  };
  return kCommands;
}

}  // namespace ws::cli
