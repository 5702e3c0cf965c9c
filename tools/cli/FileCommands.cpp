// inspect, convert, import-syx and export-syx: the file commands of waystation-cli.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "files/FileKind.h"
#include "cli/Json.h"
#include "files/BankFiles.h"
#include "files/ProgramFiles.h"
#include "library/ProgramRow.h"
#include "model/Categories.h"
#include "model/Flavour.h"
#include "model/Globals.h"
#include "model/ParameterMap.h"
#include "sysex/SysEx.h"

namespace ws::cli {
namespace {
namespace fs = std::filesystem;

// The device byte of a SysEx program file, read back for display.
std::string DeviceOfSysExFile(const fs::path& path) {
  std::string bytes;
  std::uintmax_t total = 0;
  // The device byte has index 5, so at least 6 bytes are needed. Empty text means the device could
  // not be read, and RunInspect then leaves it out of its output.
  if (!ReadFilePrefix(path, kSysExHeaderSize, bytes, total) || bytes.size() < 6) return "";
  // Only the K-Station's byte is tested for; with another value the file is shown as an A-Station
  // one.
  return static_cast<unsigned char>(bytes[5]) == DeviceByte(Flavour::KStation) ? "K-Station"
                                                                              : "A-Station";
}

void PrintProgramText(const AStation& record) {
  // The name and the values come from the decoded controls, with values[i] belonging to row i of
  // kProgramFields, while the category is taken from the record itself.
  const ProgramControls controls = DecodeProgram(record);
  std::cout << "Name: " << controls.name << "\n";
  std::cout << "Category: " << CategoryLabel(record.category) << "\n";
  const auto& map = kProgramFields;
  std::string_view group;
  for (std::size_t i = 0; i < map.size(); ++i) {
    const ParamField& f = map[i];
    // A heading is printed whenever the group differs from that of the row before, so the fields
    // of a group have to stand together in the map; a group split in two would get its heading
    // twice.
    if (f.group != group) {
      group = f.group;
      std::cout << "[" << group << "]\n";
    }
    std::string control(f.control);
    // A radio pair is one field with two controls. The alternative, which is the one chosen at
    // value 0, is named first.
    if (ControlOf(f.kind) == FieldControl::RadioPair) control = std::string(f.altControl) + "/" + control;
    // The string_views are copied into strings because %s needs a terminating zero, and the
    // temporaries live until the call is done. Mixing printf with std::cout keeps the lines in
    // order only while the streams are synchronized with stdio, which is the default.
    std::printf("  %-22s %-20s %s\n", control.c_str(), std::string(f.caption).c_str(),
                ShownText(f, controls.values[i]).c_str());
  }
}

// Adds one field to the object that is open in the writer. There is no default case, so a new kind
// of control would be left out of the JSON until it gets a case here.
void FieldJson(JsonWriter& json, const Field& f, int v) {
  switch (ControlOf(f.kind)) {
    // A list is written as the text shown, not as its index, so a reader of the JSON doesn't need
    // the order of the list.
    case FieldControl::List: json.String(f.control, ShownText(f, v)); break;
    case FieldControl::Check: json.Bool(f.control, v != 0); break;
    // One value becomes two booleans of which exactly one is true: 0 sets the alternative control,
    // and another value sets the main one.
    case FieldControl::RadioPair:
      json.Bool(f.altControl, v == 0);
      json.Bool(f.control, v != 0);
      break;
    case FieldControl::Number: json.Number(f.control, v); break;
  }
}

// The caller opens and closes the surrounding object; only the nested "parameters" object is both
// opened and closed here. Groups are not written, so the control names alone tell the parameters
// apart.
void ProgramJson(JsonWriter& json, const AStation& record) {
  const ProgramControls controls = DecodeProgram(record);
  json.String("name", controls.name);
  json.String("category", CategoryLabel(record.category));
  json.BeginObject("parameters");
  const auto& map = kProgramFields;
  for (std::size_t i = 0; i < map.size(); ++i) FieldJson(json, map[i], controls.values[i]);
  json.EndObject();
}

// Adds a nested object to the one the caller has open, so it must be called before that one is
// closed.
void GlobalsJson(JsonWriter& json, const GlobalsRecord& globals) {
  const GlobalsControls controls = DecodeGlobals(globals);
  const auto& map = kGlobalFields;
  json.BeginObject("globals");
  for (std::size_t i = 0; i < map.size(); ++i) FieldJson(json, map[i], controls.values[i]);
  json.EndObject();
}

void PrintGlobalsText(const GlobalsRecord& globals) {
  const GlobalsControls controls = DecodeGlobals(globals);
  const auto& map = kGlobalFields;
  std::cout << "[Globals]\n";
  for (std::size_t i = 0; i < map.size(); ++i) {
    std::printf("  %-22s %-20s %s\n", std::string(map[i].control).c_str(),
                std::string(map[i].caption).c_str(),
                ShownText(map[i], controls.values[i]).c_str());
  }
}

// The order of these eight texts is shared with kProgramColumnTitles, which names them in the
// JSON, and with the two printf formats in InspectLibrary. A column moved or added here has to
// change in all of them. Slots count from 0 and programs from 100, so slot 7 is shown as 107.
std::array<std::string, 8> RowColumns(int slot, const AStation& record) {
  const ProgramRowTexts t = RowTexts(record);
  return {std::to_string(ProgramOfSlot(slot)), t.name, t.category, t.mode,
          t.porta, t.octaves, t.arp, t.vocoder};
}

void InspectLibrary(const fs::path& path, bool asJson) {
  GlobalsRecord globals;
  std::vector<AStation> slots(kProgramCount);
  // Loading comes before the first line of output, so a library that can't be read gives an error
  // and no partial listing.
  Check(LoadLibraryFile(path, globals, ProgramMemorySpan(slots.data(), kProgramCount)));
  if (asJson) {
    JsonWriter json;
    json.BeginObject();
    json.String("file", path.filename().string());
    json.String("kind", "library");
    json.BeginArray("programs");
    for (int slot = 0; slot < static_cast<int>(kProgramCount); ++slot) {
      const auto cols = RowColumns(slot, slots[static_cast<std::size_t>(slot)]);
      json.BeginObject();
      for (std::size_t c = 0; c < cols.size(); ++c) {
        // The program number is written as a JSON number, straight from the slot, while the other
        // columns stay text.
        if (c == 0) json.Number(kProgramColumnTitles[c], ProgramOfSlot(slot));
        else json.String(kProgramColumnTitles[c], cols[c]);
      }
      json.EndObject();
    }
    json.EndArray();
    GlobalsJson(json, globals);
    json.EndObject();
    std::cout << json.Text() << "\n";
    return;
  }
  std::cout << "File: " << path.filename().string() << " (library)\n";
  // The widths have to match those of the row format below. They are minimums: a longer text is
  // not cut but pushes the rest of its row to the right.
  std::printf("%-4s %-24s %-13s %-5s %-2s %-4s %-2s %-2s\n", "N", "Name", "Category", "Mode", "P",
              "Oct", "A", "V");
  for (int slot = 0; slot < static_cast<int>(kProgramCount); ++slot) {
    const auto c = RowColumns(slot, slots[static_cast<std::size_t>(slot)]);
    std::printf("%-4s %-24s %-13s %-5s %-2s %-4s %-2s %-2s\n", c[0].c_str(), c[1].c_str(),
                c[2].c_str(), c[3].c_str(), c[4].c_str(), c[5].c_str(), c[6].c_str(), c[7].c_str());
  }
  PrintGlobalsText(globals);
}

// Any kind other than SysEx is read as a native record, so callers must have turned away libraries
// and unknown files first, as RunInspect and RunConvert do.
Status LoadProgram(const fs::path& path, FileKind kind, AStation& record) {
  if (kind == FileKind::SysEx) return LoadSysExProgramFile(path, record);
  return LoadNativeProgramFile(path, record);
}

}  // namespace

void RunInspect(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("inspect takes one file");
  const fs::path path = args.positional[0];
  const FileKind kind = KindOfFile(path);
  if (kind == FileKind::Unknown) throw UsageError("the file must end in .syx, .vxp or .asa");
  const bool asJson = args.Has("--json");
  if (kind == FileKind::Library) {
    InspectLibrary(path, asJson);
    return;
  }

  AStation record;
  Check(LoadProgram(path, kind, record));
  const std::string kindText = kind == FileKind::SysEx ? "SysEx program" : "native program";
  // The loaded record doesn't say which device a dump was for, so the file's header is read
  // separately; a native program has no device to show.
  const std::string device = kind == FileKind::SysEx ? DeviceOfSysExFile(path) : "";
  if (asJson) {
    JsonWriter json;
    json.BeginObject();
    json.String("file", path.filename().string());
    json.String("kind", kind == FileKind::SysEx ? "sysex-program" : "native-program");
    if (!device.empty()) json.String("device", device);
    ProgramJson(json, record);
    json.EndObject();
    std::cout << json.Text() << "\n";
    return;
  }
  std::cout << "File: " << path.filename().string() << " (" << kindText
            << (device.empty() ? "" : ", " + device) << ")\n";
  PrintProgramText(record);
}

void RunConvert(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("convert takes an input and an output file");
  const fs::path in = args.positional[0], out = args.positional[1];
  const FileKind from = KindOfFile(in), to = KindOfFile(out);
  // Both ends may be of the same kind: .syx to .syx is accepted and writes the dump again for the
  // chosen flavour.
  const auto isProgram = [](FileKind k) {
    return k == FileKind::SysEx || k == FileKind::NativeProgram;
  };
  if (!isProgram(from) || !isProgram(to)) {
    throw UsageError("convert works between .syx and .vxp files");
  }
  // Asked for before the input is read, so a wrong --flavour is refused even when the output is a
  // .vxp, whose writer takes no flavour.
  const Flavour flavour = args.ChosenFlavour();
  AStation record;
  Check(LoadProgram(in, from, record));
  Check(to == FileKind::SysEx ? SaveSysExProgramFile(out, record, flavour)
                                     : SaveNativeProgramFile(out, record));
}

void RunImportSyx(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("import-syx takes a .syx file and a library file");
  const fs::path bank = args.positional[0], library = args.positional[1];
  int firstFree = 0;
  // --at 150 starts the current-sound dumps at slot 50; without it they start at slot 0, which is
  // program 100.
  if (const auto at = args.Value("--at")) firstFree = SlotOfProgram(ProgramNumber(*at));
  // Import into the library as it stands, or into a fresh one when the file does not exist yet.
  GlobalsRecord globals;
  SetGlobalsDefaults(globals);
  std::vector<AStation> slots(kProgramCount);
  // Every slot is initialized first, so in a new library the slots that the import doesn't fill
  // hold valid initial programs. An existing library is loaded over these and over the default
  // globals.
  for (AStation& slot : slots) InitProgram(slot);
  std::error_code ec;
  if (fs::exists(library, ec)) {
    // A library that exists but can't be loaded ends the command here, so it is not replaced by a
    // fresh one.
    Check(LoadLibraryFile(library, globals, ProgramMemorySpan(slots.data(), kProgramCount)));
  }
  ImportReport report;
  // The import changes only the slots in memory. If it fails, the command ends before SaveLibrary
  // and the library file stays as it was. Skipped messages are no failure: they are listed and the
  // rest is saved.
  Check(ImportSysExBankFile(bank, ProgramMemorySpan(slots.data(), kProgramCount), firstFree, report));
  for (const std::string& line : report.skipped) std::cerr << "skipped " << line << "\n";
  Check(SaveLibrary(library, globals, ConstProgramMemorySpan(slots.data(), kProgramCount)));
  std::cerr << "imported " << report.programsImported << " programs, skipped "
            << report.skipped.size() << " messages\n";
}

Status SaveLibrary(const fs::path& path, const GlobalsRecord& globals, ConstProgramMemorySpan slots) {
  fs::path kept;
  Status saved = SaveLibraryFileKeepingEarlier(path, globals, slots, kept);
  // The note is printed before the status is returned, so the user learns where the earlier file
  // went even when the save itself failed. The caller has to pass the status to Check.
  if (!kept.empty()) std::cerr << "Kept the earlier " << path.string() << " as " << kept.string() << "\n";
  return saved;
}

void RunExportSyx(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("export-syx takes a library file and a .syx file");
  const Flavour flavour = args.ChosenFlavour();
  GlobalsRecord globals;
  std::vector<AStation> slots(kProgramCount);
  // The loader fills the globals along with the programs, but only the programs are exported, so
  // the global settings of the library are not in the .syx file.
  Check(LoadLibraryFile(args.positional[0], globals, ProgramMemorySpan(slots.data(), kProgramCount)));
  Check(ExportSysExBankFile(args.positional[1], ConstProgramMemorySpan(slots.data(), kProgramCount), flavour));
}

}  // namespace ws::cli
