/*
 * Keeps the table that ties each command word of the tool to its help texts and to the function
 * that does the work. A caller gets the whole table as a read-only view, finds an entry by its
 * name and calls its run pointer with the parsed arguments. The same entries supply the usage and
 * help lines, so what is listed and what can be run come from one place. The table is constant
 * data with no state between calls, and the functions it points to are defined in the other
 * command sources.
 */
#include "cli/Commands.h"

#include <array>

namespace ws::cli {

// The view points into an array with static storage, and the texts in it are views of string
// literals, so a caller may keep the span, an entry's address or a text for the life of the
// program. Calling this again is cheap and gives the same entries in the same order: file
// commands, sounds, new sounds from old ones, text, then MIDI. A new command needs its function
// declared in Commands.h and an entry here; the length of the span follows from the array, so no
// count has to be changed.
std::span<const Command> Commands() {
  // The array must be static, or the returned span would point at a dead local. Its element type
  // and length are deduced, so each entry has to spell out Command, with the values in the order
  // of the struct's members. A usage text repeats the command's name; the one for sounds spans
  // several lines, the later ones indented by two spaces. Details end without a newline, so the
  // printer has to add it. Limits quoted in the texts, such as 100..499 or 270 bytes, are plain
  // words and must be changed by hand along with the code they describe.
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
              "  sounds find [TEXT] [--category NAME] [--favourites] [--where EXPR] [--json]   search the sounds\n"
              "  sounds similar FILE|ID [--count N] [--json]   the sounds nearest to a program or sound\n"
              "  sounds export ID... -o FILE [--flavour a|k]   as dumps to 100.. (.syx) or a library (.asa)\n"
              "  sounds stats [--json]   count them; each takes --db PATH (default: the window's)",
              "Keeps every program that passes through in the sound database, one sound per set of\n"
              "parameters with all its names and sources, and finds, exports and counts them.\n"
              "similar lists the N (20) sounds nearest to a .syx or .vxp program or to a sound of\n"
              "the database, nearest first, with their distance: 0 is the same sound, 1 as far\n"
              "apart as sounds can be; the oscillator waveforms, the filter and the envelopes\n"
              "weigh most, the effects and the controllers least. The sound itself is left out.\n"
              "--where picks sounds by their parameters as the editor names and shows them:\n"
              "'\"OSC 1 Waveform\" = Saw and (Filter.Res > 100 or Arpeggiator = on)'; =, !=, <, <=,\n"
              "> and >= compare, and, or, not and parentheses join; a list compares by its order.",
              false, RunSounds},
      Command{"mutate", "mutate IN OUT --amount A [--seed N] [--lock GROUP,...] [--flavour a|k]   a variation of a program",
              "Writes a variation of the .syx or .vxp program IN to OUT. Each parameter moves by a\n"
              "random step of up to A (0..1) times its range: 0.05 is a nudge, 1 fully random; a list\n"
              "takes another item with chance A, an on/off switch flips with chance A/2. The same\n"
              "--seed gives the same program on every machine; without one a seed is drawn, and the\n"
              "line that reports the result names it. --lock keeps groups as they are, named as the\n"
              "window shows them ('OSC 1,Filter', any case; see 'groups'), or single parameters by\n"
              "the control names 'inspect' lists. The name and category stay; a .syx is written for\n"
              "--flavour, else for the device of IN.",
              false, RunMutate},
      Command{"blend", "blend A B OUT --at T [--lock GROUP,...] [--flavour a|k]   a program between two",
              "Writes a program between A (--at 0) and B (--at 1): numbers are interpolated and\n"
              "rounded, lists and switches are A's below 0.5 and B's from 0.5 on. --at 0 gives A's\n"
              "parameters and 1 B's exactly. Locked groups stay A's; the name and category are A's.",
              false, RunBlend},
      Command{"morph", "morph A B C D OUT --at X,Y [--lock GROUP,...] [--flavour a|k]   a program among four",
              "Writes a program among four corners, A at 0,0, B at 1,0, C at 0,1 and D at 1,1:\n"
              "numbers are the bilinear mean, lists and switches the nearest corner's (0.5 counts as\n"
              "1). Each corner gives its own parameters exactly. Locked groups stay A's; the name\n"
              "and category are A's.",
              false, RunMorph},
      Command{"random", "random OUT [--seed N] [--flavour a|k]   a program with every parameter at random",
              "Writes a program with every parameter drawn over its whole range, named after OUT.\n"
              "The same --seed gives the same program on every machine; without one a seed is drawn\n"
              "and printed.",
              false, RunRandom},
      Command{"groups", "groups   list the parameter groups that --lock takes",
              "Lists the parameter groups by the captions the window shows, those inside another\n"
              "group indented below it (locking a group locks those inside it too).",
              false, RunGroups},
      Command{"describe", "describe FILE... [--json]   a suggested name and category for each program",
              "Works out a name in a musician's words (\"Slow Pulse Pad\") and a category for each\n"
              "program of .syx, .vxp and .asa files from its parameters, and prints the rules that\n"
              "gave them and what held. Within one file, different sounds that get the same name\n"
              "are numbered (\"Saw Bass 2\"). --json prints the same as JSON.",
              false, RunDescribe},
      Command{"as-text", "as-text FILE [--flavour a|k]   each program as one line to paste anywhere",
              "Prints each program of a .syx, .vxp or .asa file as one line of text (WS1A-... for an\n"
              "A-Station, WS1K-... for a K-Station): the parameters and the name in letters and\n"
              "digits a forum or chat keeps as they are, with a checksum. A .syx keeps its device\n"
              "unless --flavour says otherwise.",
              false, RunAsText},
      Command{"from-text", "from-text LINE OUT [--flavour a|k]   a program from a line of as-text",
              "Writes the sound of a line that as-text printed to OUT (.syx or .vxp), for the\n"
              "synthesizer the line names unless --flavour says otherwise. A line that was changed\n"
              "or cut is refused and nothing is written.",
              false, RunFromText},
      Command{"export-mid", "export-mid IN OUT.mid [--flavour a|k]   a .syx or .vxp program as a MIDI file",
              "Writes a standard MIDI file (format 0, one track) that holds the program as a\n"
              "current-sound dump at tick 0: a DAW that plays the clip sends the sound to the\n"
              "synthesizer at the clip's start. A .syx keeps its device unless --flavour says\n"
              "otherwise; a .vxp is for the A-Station unless --flavour says otherwise.",
              false, RunExportMid},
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
      Command{"set-all", "set-all LIBRARY.asa --yes [--changed [--read-first]] [--backup [FILE.asa]] [--verify] [--report FILE.json] [PORTS]   store all 400 programs, or only those that changed",
              "Overwrites all 400 programs of the synthesizer with those of the library; --yes\n"
              "confirms. The first failed send stops it and names the pair. --backup first fetches\n"
              "the synthesizer's programs and global settings into a library file: FILE.asa, or\n"
              "without it a dated file in the data folder's backups, where the window keeps its own\n"
              "(give FILE after the library file); if that fails, nothing is written.\n"
              "--verify reads all 400 back and names each program that differs.\n"
              "One line sums up what was sent and verified; --report writes every program's state\n"
              "(sent, verified, differs) as a JSON list.\n"
              "--changed writes only the pairs of programs that differ from what this synthesizer is\n"
              "known to hold (what Waystation last received from it, wrote to it or read back; a\n"
              "program not known counts as changed), and verifies only those. --read-first reads\n"
              "all 400 first to know for sure, and refuses to write over a program changed on the\n"
              "synthesizer since it was last known unless --overwrite-changed-on-synth is given.",
              true, RunSetAll},
      Command{"compare", "compare LIBRARY.asa [--json] [--record] [PORTS]   which programs differ from the synthesizer's",
              "Fetches all 400 programs of the synthesizer, as get-all does but writing no file, and\n"
              "compares their parameters with the library's (names and categories stay the\n"
              "library's: the synthesizer keeps none). Prints a line for each program that differs\n"
              "and one summing up (\"397 same, 3 differ: 107, 250, 431\"); --json prints both as\n"
              "one JSON object. Exits 0 when every program is the same, 1 when one differs, and 2\n"
              "when the comparison could not be made, as diff does. --record reads nothing: it\n"
              "compares with what this synthesizer (--out) is known to hold, and counts a program\n"
              "not known as differing.",
              true, RunCompare},
  };
  // The array converts to a span here, which is a pointer and a length, so no entry is copied. The
  // elements are const, which is why the span has to be one of const Command.
  return kCommands;
}

}  // namespace ws::cli
