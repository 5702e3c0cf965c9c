/*
 * Holds the table that ties each command name to its help texts, its need for MIDI port options
 * and the function that does the work. The functions are only pointed to here: nothing runs until
 * a caller picks an entry and calls through its run pointer with the parsed arguments. The same
 * entry serves both help and execution, so the texts have to follow the behaviour of the function
 * beside them. A new command needs its function declared in Commands.h and one entry in this
 * table; the table keeps no state that changes.
 */
#include "cli/Commands.h"

#include <array>

namespace ws::cli {

// The element type and the length of the array are deduced from the entries, so adding one needs
// no count to be changed. The fields are filled by position, and name, usage and details have the
// same type: swapping two of them still compiles and only shows up as wrong help. The flag before
// the function is true exactly for the entries whose usage ends in [PORTS]. convert and export-syx
// have it false although they take --flavour, since they read that option themselves through
// Args::Flavour.
std::span<const Command> Commands() {
  static constexpr std::array kCommands = {
      Command{"inspect", "inspect FILE [--json]   show a .syx, .vxp or .asa file",
              "Prints a program's name, category, flavour and every parameter, or a library's\n"
              "400 programs as rows of the window's list and its global settings. --json prints\n"
              "the same as JSON.",
              false, RunInspect},
      Command{"convert", "convert IN OUT [--flavour a|k]   convert between .syx and .vxp",
              "Converts one program between a SysEx dump (.syx) and a native record (.vxp), by the\n"
              "files' extensions. --flavour picks the synthesizer a .syx is written for.",
              false, RunConvert},
      Command{"import-syx",
              "import-syx FILE LIBRARY.asa [--at PROGRAM]   import the programs of a SysEx file",
              "Puts each program, pair or current-sound dump of FILE into the slot its dump names;\n"
              "current-sound dumps go into consecutive slots from PROGRAM (100 by default). Reports\n"
              "what it skipped and writes LIBRARY.asa, a new one when it does not exist yet.",
              false, RunImportSyx},
      Command{"export-syx", "export-syx LIBRARY.asa FILE [--flavour a|k]   400 program dumps",
              "Writes the 400 programs of a library as program dumps that any SysEx tool can send.",
              false, RunExportSyx},
      Command{"sounds", "sounds add FILE...   keep the programs of .syx, .vxp and .asa files\n"
              "  sounds find [TEXT] [--category NAME] [--favourites] [--json]   search the sounds\n"
              "  sounds export ID... -o FILE [--flavour a|k]   as dumps to 100.. (.syx) or a library (.asa)\n"
              "  sounds stats [--json]   count them; each takes --db PATH (default: the window's)",
              "Keeps every program that passes through in the sound database, one sound per set of\n"
              "parameters with all its names and sources, and finds, exports and counts them.",
              false, RunSounds},
      Command{"ports", "ports   list MIDI inputs and outputs",
              "Lists the MIDI inputs and outputs by name, the emulated synthesizers last.",
              false, RunPorts},
      Command{"get-current", "get-current -o FILE [PORTS]   fetch the current sound (.syx or .vxp)",
              "Fetches the current sound; FILE is written as .syx or .vxp by its extension.",
              true, RunGetCurrent},
      Command{"get-program", "get-program N -o FILE [PORTS]   fetch program N (100..499)",
              "Fetches stored program N (100..499); FILE is written as .syx or .vxp by its extension.",
              true, RunGetProgram},
      Command{"get-globals", "get-globals -o FILE [PORTS]   fetch the 270-byte globals dump",
              "Fetches the global settings as a 270-byte SysEx dump.",
              true, RunGetGlobals},
      Command{"get-all", "get-all -o LIBRARY.asa [--report FILE.json] [PORTS]   fetch the globals and all 400 programs",
              "Fetches the global settings and all 400 programs. The library is written only when\n"
              "every program arrived; a silent synthesizer stops it with the program it stopped at.\n"
              "One line sums up what arrived; when LIBRARY.asa exists already it counts the programs\n"
              "that differ from it. --report writes every program's state as a JSON list (also when\n"
              "it stopped: the programs that did not arrive are \"missing\").",
              true, RunGetAll},
      Command{"set-current", "set-current FILE [--verify] [PORTS]   send a .syx or .vxp as the current sound",
              "Sends a .syx or .vxp program as the current sound (nothing is stored). --verify reads\n"
              "it back and fails when it differs from what was sent.",
              true, RunSetCurrent},
      Command{"set-program", "set-program N FILE [--verify] [PORTS]   store a .syx or .vxp as program N",
              "Stores a .syx or .vxp program as program N (100..499) on the synthesizer. --verify\n"
              "reads it back and fails when it differs from what was sent.",
              true, RunSetProgram},
      Command{"set-globals", "set-globals FILE [PORTS]   send a 270-byte globals dump",
              "Sends a 270-byte global settings dump.",
              true, RunSetGlobals},
      Command{"set-all", "set-all LIBRARY.asa --yes [--backup [FILE.asa]] [--verify] [--report FILE.json] [PORTS]   store all 400 programs",
              "Overwrites all 400 programs of the synthesizer with those of the library; --yes\n"
              "confirms. The first failed send stops it and names the pair. --backup first fetches\n"
              "the synthesizer's programs and global settings into a library file: FILE.asa, or\n"
              "without it a dated file in the data folder's backups, where the window keeps its own\n"
              "(give FILE after the library file); if that fails, nothing is written.\n"
              "--verify reads all 400 back and names each program that differs.\n"
              "One line sums up what was sent and verified; --report writes every program's state\n"
              "(sent, verified, differs) as a JSON list.",
              true, RunSetAll},
  };
  // The span points straight into the array and copies nothing. That is sound because kCommands is
  // static and its texts are string literals, so callers may keep the span, or a reference to an
  // entry, for the whole run. With a plain local array it would dangle as soon as this function
  // returned.
  return kCommands;
}

}  // namespace ws::cli
