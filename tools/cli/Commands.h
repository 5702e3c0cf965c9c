#pragma once
// The commands of waystation-cli. Each returns an exit code: 0 done, 1 failed (with a one-line
// reason on stderr), 2 wrong usage (thrown as UsageError).

#include <filesystem>
#include <span>
#include <string_view>

#include "cli/Args.h"
#include "files/ProgramFiles.h"

namespace ws::cli {

struct Command {
  std::string_view name;
  std::string_view usage;    // one line: the arguments and what the command does
  std::string_view details;  // `waystation-cli help NAME` prints these lines below the usage
  bool takesPorts;           // takes --in, --out, --flavour and --timeout
  int (*run)(const Args&);
};

std::span<const Command> Commands();

// Writes a library file; an earlier file there that differs is kept as NAME~ first, and stderr
// says so (the tool asks nothing, so this is how a library written over by mistake comes back).
Status SaveLibrary(const std::filesystem::path& path, const GlobalsRecord& globals, ConstProgramSlots slots);

int RunInspect(const Args& args);
int RunConvert(const Args& args);
int RunImportSyx(const Args& args);
int RunExportSyx(const Args& args);
int RunSounds(const Args& args);  // SoundCommands.cpp

// MIDI (MidiCommands.cpp)
int RunPorts(const Args& args);
int RunGetCurrent(const Args& args);
int RunGetProgram(const Args& args);
int RunGetGlobals(const Args& args);
int RunGetAll(const Args& args);
int RunSetCurrent(const Args& args);
int RunSetProgram(const Args& args);
int RunSetGlobals(const Args& args);
int RunSetAll(const Args& args);

}  // namespace ws::cli
