// mutate, blend, morph, random and groups: new sounds from old ones, for scripts. Every argument
// is checked before a file is read, and every input is read before the output is written.

#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "explore/Explore.h"
#include "explore/Locks.h"
#include "files/FileKind.h"
#include "files/ProgramFiles.h"
#include "model/ParameterMap.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws::cli {
namespace {
namespace fs = std::filesystem;

// Libraries and unknown kinds are turned away because the commands here read and write one program
// per file.
bool IsProgramFile(const fs::path& path) {
  const FileKind kind = KindOfFile(path);
  return kind == FileKind::SysEx || kind == FileKind::NativeProgram;
}

// Callers pass all their positionals, the output as well as the inputs, so an output name of the
// wrong kind is refused before an input is read. The first wrong path ends the command.
void RequireProgramFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (!IsProgramFile(path)) throw UsageError("'" + path + "' is not a .syx or .vxp program file");
  }
}

// A number 0..1 as the whole text, or nothing.
std::optional<double> UnitNumber(std::string_view text) {
  // std::from_chars ignores the locale and skips no leading blanks, so the decimal sign is a point
  // on every system and " 0.5" is refused.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The range test is written as a negated "inside" because from_chars also reads "nan": a NaN
  // fails both comparisons and is refused here, while "below 0 or above 1" would let it through.
  // Comparing end with the end of the text refuses "0.5x", and empty text comes back as an error.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0 && value <= 1)) {
    return std::nullopt;
  }
  return value;
}

// The casts to unsigned char matter because std::isspace is undefined for negative values, which
// the bytes of non-ASCII text can be where char is signed. Text of blanks alone becomes an empty
// string.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// Empty items are kept, not dropped: "" gives one empty item and "a,,b" gives three. RunMorph
// relies on this, as "0.5,0.5," then counts as three items and is refused.
std::vector<std::string> CommaSeparated(std::string_view text) {
  std::vector<std::string> items;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    // For "OSC 1, Filter" the first comma is at 5, so the first item is the 5 characters "OSC 1";
    // the search goes on from 6, finds no comma, and the rest, " Filter", is trimmed to "Filter".
    items.push_back(Trimmed(text.substr(from, comma == std::string_view::npos ? comma : comma - from)));
    if (comma == std::string_view::npos) return items;
    // After a trailing comma this equals the length of the text, which substr still accepts: the
    // next round adds an empty item and returns.
    from = comma + 1;
  }
}

// --lock GROUP,...: group captions as the window shows them in any case, or control names as
// `inspect` lists them.
explore::Locks LocksOf(const Args& args) {
  explore::Locks locks;
  const auto value = args.Value("--lock");
  if (!value) return locks;
  for (const std::string& name : CommaSeparated(*value)) {
    // Groups are tried before single parameters, so a name that fits both locks the whole group.
    // Find reports a missing name with a negative row, which is why the row is tested before it is
    // cast to an unsigned index.
    if (const auto group = explore::GroupNamed(name)) {
      locks.LockGroup(*group);
    } else if (const int row = kProgramFields.Find(name); row >= 0) {
      locks.LockField(static_cast<std::size_t>(row));
    } else {
      throw UsageError("--lock: no group or parameter named '" + name + "' (see 'waystation-cli groups')");
    }
  }
  return locks;
}

// --seed N, or a fresh seed when it is not given (the command prints it, so the result can be
// made again).
std::uint64_t SeedOf(const Args& args) {
  const auto value = args.Value("--seed");
  // std::random_device yields an unsigned int, 32 bits on the usual platforms, so two draws fill
  // the seed: one in the upper half, the other XORed into the zero lower half. The cast has to
  // come before the shift, since shifting a 32-bit value by 32 is undefined.
  if (!value) return (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), seed);
  // Unsigned from_chars takes no minus sign, so "-1" is an error rather than a wrapped value, and
  // a number above the 64-bit range is an error too. Text after the digits is caught by the
  // comparison with the end.
  if (error != std::errc() || end != value->data() + value->size() || value->empty()) {
    throw UsageError("--seed takes a whole number 0..18446744073709551615, not '" + *value + "'");
  }
  return seed;
}

// The flavour stays empty for a native record and for a dump whose frame names no known device;
// OutputFlavour then passes on to the next input.
struct ProgramFile {
  AStation program;
  std::optional<Flavour> flavour;  // a SysEx file's device
};

ProgramFile ReadProgram(const fs::path& path) {
  ProgramFile file;
  if (KindOfFile(path) == FileKind::NativeProgram) {
    Check(LoadNativeProgramFile(path, file.program));
    return file;
  }
  Check(LoadSysExProgramFile(path, file.program));
  // The loader above fills only the record, so the start of the file is read a second time to
  // learn which device the dump was made for.
  std::string bytes;
  std::uintmax_t total = 0;
  Check(ReadFilePrefix(path, kProgramDumpSize, bytes, total));
  // The span takes its length from the bytes that were read, not from kProgramDumpSize, so a
  // shorter read is never overrun.
  if (const auto flavour = FlavourOfFrame(std::span(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()))) {
    file.flavour = *flavour;
  }
  return file;
}

// The results keep the order of the paths, as callers pick A, B and so on by index. The first file
// that can't be read throws, and since callers write only after this returns, the output is then
// untouched.
std::vector<ProgramFile> ReadPrograms(std::span<const std::string> paths) {
  std::vector<ProgramFile> files;
  for (const std::string& path : paths) files.push_back(ReadProgram(path));
  return files;
}

// A .syx is written for --flavour, else for the device of the first SysEx input, else the A-Station.
Flavour OutputFlavour(const Args& args, std::span<const ProgramFile> inputs) {
  if (args.Value("--flavour")) return args.ChosenFlavour();
  // With a .vxp as A and a K-Station .syx as B, A has no flavour to give, so the result is written
  // for the K-Station.
  for (const ProgramFile& input : inputs) {
    if (input.flavour) return *input.flavour;
  }
  return Flavour::AStation;
}

// With no undo and no question, a file written over is kept as NAME~ first (IN may be OUT).
void WriteProgram(const fs::path& path, const AStation& program, Flavour flavour, const std::string& what) {
  // Stays empty when no earlier file was kept. The note about a kept file goes to stderr, so
  // stdout carries only the line that reports the result.
  fs::path kept;
  Check(SaveProgramFileKeepingEarlier(path, program, flavour, kept));
  if (!kept.empty()) std::cerr << "Kept the earlier " << path.string() << " as " << kept.string() << "\n";
  std::cout << "Wrote " << path.string() << ": " << what << "\n";
}

// Without a precision std::to_chars writes the shortest text that reads back as the same double,
// so 0.05 is reported as 0.05 and can be typed again for the same result. 32 characters are enough
// for that form; the string is then cut to what was written.
std::string Number(double value) {
  std::string text(32, '\0');
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  text.resize(error == std::errc() ? static_cast<std::size_t>(end - text.data()) : 0);
  return text;
}

}  // namespace

void RunMutate(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("mutate takes an input and an output file");
  RequireProgramFiles(args.positional);
  const auto amountText = args.Value("--amount");
  if (!amountText) throw UsageError("mutate needs --amount 0..1");
  const auto amount = UnitNumber(*amountText);
  if (!amount) throw UsageError("--amount takes a number 0..1, not '" + *amountText + "'");
  const explore::Locks locks = LocksOf(args);
  const std::uint64_t seed = SeedOf(args);
  // The result is dropped on purpose: the call is here for what it throws. OutputFlavour asks
  // again once the inputs are read.
  args.ChosenFlavour();  // a wrong --flavour is refused before anything is read

  // Only the first positional is an input; the second is the output, which need not exist.
  const std::vector<ProgramFile> inputs = ReadPrograms(std::span(args.positional).first(1));
  const AStation result = explore::Mutate(inputs[0].program, *amount, locks, seed);
  // The seed is reported even when it was drawn, because with the same input, amount and locks it
  // is what repeats this variation.
  WriteProgram(args.positional[1], result, OutputFlavour(args, inputs),
               args.positional[0] + " mutated by " + Number(*amount) + " with seed " + std::to_string(seed));
}

void RunBlend(const Args& args) {
  if (args.positional.size() != 3) throw UsageError("blend takes two input files and an output file");
  RequireProgramFiles(args.positional);
  const auto atText = args.Value("--at");
  if (!atText) throw UsageError("blend needs --at 0..1");
  const auto at = UnitNumber(*atText);
  if (!at) throw UsageError("--at takes a number 0..1, not '" + *atText + "'");
  const explore::Locks locks = LocksOf(args);
  args.ChosenFlavour();

  const std::vector<ProgramFile> inputs = ReadPrograms(std::span(args.positional).first(2));
  // The order of the inputs counts: the first is A, which the result equals at 0 and from which
  // locked groups are taken.
  const AStation result = explore::Blend(inputs[0].program, inputs[1].program, *at, locks);
  WriteProgram(args.positional[2], result, OutputFlavour(args, inputs),
               args.positional[0] + " and " + args.positional[1] + " blended at " + Number(*at));
}

void RunMorph(const Args& args) {
  if (args.positional.size() != 5) throw UsageError("morph takes four input files and an output file");
  RequireProgramFiles(args.positional);
  const auto atText = args.Value("--at");
  if (!atText) throw UsageError("morph needs --at X,Y (each 0..1)");
  const std::vector<std::string> point = CommaSeparated(*atText);
  // The count is tested before indexing, and a wrong count leaves both coordinates empty, so
  // "0.5", "0.5,2" and "1,2,3" all end in the same usage error. Items arrive trimmed, so a quoted
  // "0.25, 0.75" works.
  const auto x = point.size() == 2 ? UnitNumber(point[0]) : std::nullopt;
  const auto y = point.size() == 2 ? UnitNumber(point[1]) : std::nullopt;
  if (!x || !y) throw UsageError("--at takes X,Y, two numbers 0..1, not '" + *atText + "'");
  const explore::Locks locks = LocksOf(args);
  args.ChosenFlavour();

  const std::vector<ProgramFile> inputs = ReadPrograms(std::span(args.positional).first(4));
  // The corners go in as typed: A at 0,0, B at 1,0, C at 0,1 and D at 1,1. Swapping B and C here
  // would swap the meaning of X and Y.
  const AStation result = explore::Morph(inputs[0].program, inputs[1].program, inputs[2].program,
                                         inputs[3].program, *x, *y, locks);
  WriteProgram(args.positional[4], result, OutputFlavour(args, inputs),
               "the four corners morphed at " + Number(*x) + "," + Number(*y));
}

void RunRandom(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("random takes an output file");
  RequireProgramFiles(args.positional);
  const std::uint64_t seed = SeedOf(args);
  // There is no input whose device could decide, so --flavour or its default is used directly
  // instead of OutputFlavour.
  const Flavour flavour = args.ChosenFlavour();
  AStation program = explore::RandomProgram(seed);
  // The name is set after the draw and comes from the output path, so the same seed written to two
  // differently named files gives the same parameters under different names.
  SetProgramName(program, ProgramNameFromPath(args.positional[0]));
  WriteProgram(args.positional[0], program, flavour, "a random program with seed " + std::to_string(seed));
}

void RunGroups(const Args& args) {
  if (!args.positional.empty()) throw UsageError("groups takes no arguments");
  for (const ParamGroup& group : ProgramParameterGroups()) {
    // The groups come as a flat list and are printed in the order given, so the indentation reads
    // properly only while a group is listed right after its parent.
    std::cout << (group.parent ? "  " : "") << group.caption << "\n";
  }
}

}  // namespace ws::cli
