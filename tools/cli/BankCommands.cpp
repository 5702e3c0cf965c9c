// import-syx and export-syx: SysEx bank files to and from a library file.

#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/Commands.h"
#include "files/BankFiles.h"
#include "model/Globals.h"
#include "sysex/SysEx.h"

namespace ws::cli {
namespace {
namespace fs = std::filesystem;

// Prints the reason on stderr and hands back kExitFailed, so a caller can report and leave in one
// return statement. Wrong usage takes the other way out, as a thrown UsageError.
int Fail(std::string_view command, const Status& status) {
  std::cerr << "waystation-cli " << command << ": " << status.error << "\n";
  return kExitFailed;
}

}  // namespace

int RunImportSyx(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("import-syx takes a .syx file and a library file");
  const fs::path bank = args.positional[0], library = args.positional[1];
  int firstFree = 0;
  if (const auto at = args.Value("--at")) {
    int program = 0;
    try {
      // std::stoi throws both for text that does not begin with a number and for a number too
      // large for an int; either one becomes the same usage error as a program out of range.
      program = std::stoi(*at);
    } catch (const std::exception&) {
      throw UsageError("--at takes a program number 100..499");
    }
    if (program < kFirstProgram || program > kLastProgram) {
      throw UsageError("--at takes a program number 100..499");
    }
    // Slots count from 0: --at 150 gives 150 - 100 = slot 50. Without the option firstFree stays
    // 0, which is program 100.
    firstFree = program - kFirstProgram;
  }
  // Import into the library as it stands, or into a fresh one when the file does not exist yet.
  GlobalsRecord globals;
  SetGlobalsDefaults(globals);
  std::vector<AStation> slots(kLibrarySlots);
  for (AStation& slot : slots) InitProgram(slot);
  std::error_code ec;
  if (fs::exists(library, ec)) {
    // A library that exists but does not load ends the command here, before the save, so a fresh
    // one is not written over it.
    if (Status s = LoadLibraryFile(library, globals, ProgramSlots(slots.data(), kLibrarySlots)); !s) {
      return Fail("import-syx", s);
    }
  }
  ImportReport report;
  if (Status s = ImportSysExBankFile(bank, ProgramSlots(slots.data(), kLibrarySlots), firstFree, report); !s) {
    return Fail("import-syx", s);
  }
  for (const std::string& line : report.skipped) std::cerr << "skipped " << line << "\n";
  if (Status s = SaveLibraryFile(library, globals, ConstProgramSlots(slots.data(), kLibrarySlots)); !s) {
    return Fail("import-syx", s);
  }
  std::cerr << "imported " << report.programsImported << " programs, skipped "
            << report.skipped.size() << " messages\n";
  return kExitOk;
}

int RunExportSyx(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("export-syx takes a library file and a .syx file");
  const int flavour = args.Flavour();
  // Loading needs somewhere to put the globals, but the export is given only the programs, so they
  // go no further.
  GlobalsRecord globals;
  std::vector<AStation> slots(kLibrarySlots);
  if (Status s = LoadLibraryFile(args.positional[0], globals, ProgramSlots(slots.data(), kLibrarySlots)); !s) {
    return Fail("export-syx", s);
  }
  if (Status s = ExportSysExBankFile(args.positional[1], ConstProgramSlots(slots.data(), kLibrarySlots), flavour); !s) {
    return Fail("export-syx", s);
  }
  return kExitOk;
}

}  // namespace ws::cli
