#pragma once
// The commands of waystation-cli. Each returns when done and throws Failed or UsageError when
// not (cli/Failure.h).

#include <filesystem>
#include <span>
#include <string_view>

#include "cli/Args.h"
#include "cli/Failure.h"
#include "files/ProgramFiles.h"

namespace ws::cli {

struct Command {
  std::string_view name;
  std::string_view usage;    // one line: the arguments and what the command does
  std::string_view details;  // `waystation-cli help NAME` prints these lines below the usage
  bool takesPorts;           // takes --in, --out, --flavour and --timeout
  void (*run)(const Args&);
};

std::span<const Command> Commands();

// Writes a library file; an earlier file there that differs is kept as NAME~ first, and stderr
// says so (the tool asks nothing, so this is how a library written over by mistake comes back).
Status SaveLibrary(const std::filesystem::path& path, const GlobalsRecord& globals, ConstProgramMemorySpan slots);

void RunInspect(const Args& args);
void RunConvert(const Args& args);
void RunImportSyx(const Args& args);
void RunExportSyx(const Args& args);
void RunSounds(const Args& args);  // SoundCommands.cpp

// New sounds from old ones (ExploreCommands.cpp)
void RunMutate(const Args& args);
void RunBlend(const Args& args);
void RunMorph(const Args& args);
void RunRandom(const Args& args);
void RunGroups(const Args& args);

// What a sound is, and a sound as a line of text (TextCommands.cpp)
void RunDescribe(const Args& args);
void RunAsText(const Args& args);
void RunFromText(const Args& args);
void RunExportMid(const Args& args);

// MIDI (MidiCommands.cpp)
void RunPorts(const Args& args);
void RunGetCurrent(const Args& args);
void RunGetProgram(const Args& args);
void RunGetGlobals(const Args& args);
void RunGetAll(const Args& args);
void RunSetCurrent(const Args& args);
void RunSetProgram(const Args& args);
void RunSetGlobals(const Args& args);
void RunSetAll(const Args& args);
void RunCompare(const Args& args);

}  // namespace ws::cli
