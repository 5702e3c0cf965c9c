// waystation-cli: inspect and convert program and library files, on the same core as the window.

#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Failure.h"
#include "model/AStation.h"
#include "model/Flavour.h"

namespace ws::cli {

// Picks a command by the first argument, runs it and turns the outcome into an exit code. main
// answers help and version requests itself; for another name FindCommand searches Commands(),
// Parse splits the remaining arguments into options and positionals, and the command's run
// receives the resulting Args. ChosenFlavour and ProgramNumber turn option or argument text into
// checked values. They and Parse report bad input as a UsageError, so main can print it in one
// place with the command's usage line.
std::optional<std::string> Args::Value(const std::string& option) const {
  const auto it = options.find(option);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

// An absent option means AStation, but a value that ParseFlavour does not accept throws instead of
// falling back to it.
Flavour Args::ChosenFlavour() const {
  const auto value = Value("--flavour");
  if (!value) return Flavour::AStation;
  if (const auto flavour = ParseFlavour(*value)) return *flavour;
  throw UsageError("--flavour takes a or k, not '" + *value + "'");
}

int ProgramNumber(const std::string& text) {
  try {
    std::size_t used = 0;
    const int n = std::stoi(text, &used);
    // stoi stops at the first character that does not fit, so used must equal the length: for
    // "120x" it is 3 against 4, and the text is refused. Text without a number, or one too large
    // for int, makes stoi throw and ends in the same UsageError.
    if (used == text.size() && n >= kFirstProgram && n <= kLastProgram) return n;
  } catch (const std::exception&) {
  }
  throw UsageError("program numbers are 100 to 499, not '" + text + "'");
}

namespace {

const std::set<std::string> kOptionsWithValue = {"--flavour", "-o", "--in", "--out", "--timeout", "--at",
                                                 "--db", "--category", "--report", "--amount", "--seed",
                                                 "--lock", "--count", "--where"};
// Given without a value (the next argument is an option, or there is none) these stand for "".
const std::set<std::string> kOptionsWithOptionalValue = {"--backup"};
const std::set<std::string> kFlags = {"--json",       "--yes",      "--emulated",
                                      "--favourites", "--verify",   "--changed",
                                      "--read-first", "--record",   "--overwrite-changed-on-synth",
                                      "--ask-while-sending"};

Args Parse(int argc, char** argv, int first) {
  Args args;
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    if (kOptionsWithValue.count(a)) {
      if (i + 1 >= argc) throw UsageError(a + " needs a value");
      // The next argument is taken whatever it looks like, so a value may start with a dash. If an
      // option is repeated, the last value stays.
      args.options[a] = argv[++i];
    } else if (kOptionsWithOptionalValue.count(a)) {
      // "--backup dir" stores "dir"; "--backup --json" stores "" and leaves --json for the next
      // round.
      const bool valued = i + 1 < argc && argv[i + 1][0] != '-';
      args.options[a] = valued ? argv[++i] : "";
    } else if (kFlags.count(a)) {
      // Value returns an empty string for a flag that was given and nullopt for one that was not.
      args.options[a] = "";
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

constexpr const char* kPortsText =
    "PORTS: --in NAME --out NAME (a name or part of one, see 'ports'), or --emulated for the\n"
    "built-in emulated synthesizer; --flavour a|k; --timeout SECONDS (for replies, 0.01 to 600,\n"
    "2 by default); --ask-while-sending (reads of many programs ask for the next ones while the\n"
    "synthesizer still sends)\n";

// The stream is a parameter because requested help goes to standard output, while usage shown
// after a mistake goes to standard error.
void PrintUsage(std::ostream& out) {
  out << "usage: waystation-cli COMMAND [ARGS]\n"
         "       waystation-cli help COMMAND | --help | --version\n\ncommands:\n";
  for (const Command& c : Commands()) out << "  " << c.usage << "\n";
  out << "\n" << kPortsText;
}

void PrintCommandHelp(const Command& command) {
  std::cout << "usage: waystation-cli " << command.usage << "\n\n" << command.details << "\n";
  if (command.takesPorts) std::cout << "\n" << kPortsText;
}

// The name must match exactly; null means unknown, which RunHelp and main both answer with
// kExitUsage.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// `help` alone lists the commands; `help COMMAND` explains one.
int RunHelp(int argc, char** argv) {
  if (argc < 3) {
    PrintUsage(std::cout);
    return kExitOk;
  }
  const Command* command = FindCommand(argv[2]);
  if (command == nullptr) {
    std::cerr << "waystation-cli help: unknown command '" << argv[2] << "'\n";
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  PrintCommandHelp(*command);
  return kExitOk;
}

}  // namespace
}  // namespace ws::cli

int main(int argc, char** argv) {
  using namespace ws::cli;
  // argc is tested first, so argv[1] is not read when there is no command.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? kExitUsage : kExitOk;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::cout << "waystation-cli " << WAYSTATION_VERSION_MAJOR << '.' << WAYSTATION_VERSION_MINOR
              << '.' << WAYSTATION_VERSION_PATCH << '.' << WAYSTATION_VERSION_TWEAK << "\n";
    return kExitOk;
  }
  if (std::strcmp(argv[1], "help") == 0) return RunHelp(argc, argv);
  if (const Command* command = FindCommand(argv[1])) {
    // Only the argument right after the command is checked here.
    if (argc > 2 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
      PrintCommandHelp(*command);
      return kExitOk;
    }
    try {
      command->run(Parse(argc, argv, 2));
      return kExitOk;
    } catch (const UsageError& e) {
      std::cerr << "waystation-cli " << command->name << ": " << e.what() << "\nusage: "
                << command->usage << "\n";
      return kExitUsage;
    } catch (const Failed& e) {
      for (const std::string& reason : e.Reasons()) std::cerr << "waystation-cli " << command->name << ": " << reason << "\n";
      // Catching by reference keeps the thrown type, so a Trouble can be told from other failures
      // and gets its own exit code.
      return dynamic_cast<const Trouble*>(&e) != nullptr ? kExitTrouble : kExitFailed;
    } catch (const std::exception& e) {
      std::cerr << "waystation-cli " << command->name << ": " << e.what() << "\n";
      return kExitFailed;
    }
  }
  std::cerr << "waystation-cli: unknown command '" << argv[1] << "'\n";
  PrintUsage(std::cerr);
  return kExitUsage;
}
