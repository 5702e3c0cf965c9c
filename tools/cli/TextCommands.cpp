// describe, as-text, from-text and export-mid: what a sound is, a sound as one line of text, and a
// sound as a MIDI file.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Json.h"
#include "explore/Describe.h"
#include "files/FileKind.h"
#include "files/MidiFile.h"
#include "files/ProgramFiles.h"
#include "files/ProgramText.h"
#include "model/Categories.h"
#include "platform/FileAccess.h"
#include "sounds/SoundFiles.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws::cli {
namespace {
namespace fs = std::filesystem;

// Where a program sits in its file: a library's program number, else its place from 1.
std::string PlaceOf(FileKind kind, std::size_t index, std::size_t count) {
  if (kind == FileKind::Library) return std::to_string(ProgramOfSlot(static_cast<int>(index)));
  // The second of several programs is "#2"; a program alone in its file needs no place and gets an
  // empty string.
  return count > 1 ? "#" + std::to_string(index + 1) : std::string();
}

void Reasons(JsonWriter& json, std::string_view key, const std::vector<std::string>& reasons) {
  json.BeginArray(key);
  for (const std::string& reason : reasons) json.String({}, reason);
  json.EndArray();
}

// The device a SysEx file's first dump is for, else the A-Station.
Flavour FlavourOfFile(const fs::path& path) {
  // This is only a default for a missing --flavour, so a file that can't be read or recognised
  // gives the A-Station instead of an error. Callers report read errors when they load the
  // programs.
  if (KindOfFile(path) != FileKind::SysEx) return Flavour::AStation;
  std::string bytes;
  std::uintmax_t total = 0;
  // One dump's length is enough, since only the first message decides; later dumps in the file
  // aren't looked at.
  if (!ReadFilePrefix(path, kProgramDumpSize, bytes, total)) return Flavour::AStation;
  const auto flavour = FlavourOfFrame(std::span(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
  return flavour ? *flavour : Flavour::AStation;
}

}  // namespace

// Text is printed file by file, while JSON is gathered into one array across all files and printed
// at the end. A file that can't be read is noted and the rest are still described.
void RunDescribe(const Args& args) {
  if (args.positional.empty()) throw UsageError("describe takes one or more .syx, .vxp or .asa files");
  const bool asJson = args.Has("--json");
  JsonWriter json;
  if (asJson) json.BeginArray();
  std::vector<std::string> unread;
  for (const std::string& path : args.positional) {
    std::vector<AStation> programs;
    if (Status s = ProgramsOfFile(path, programs); !s) {
      unread.push_back(s.error);
      continue;
    }
    const FileKind kind = KindOfFile(path);
    // The descriptions are taken to be in the order of the programs, so the index i also gives
    // each one's place in the file.
    const std::vector<explore::Description> all = explore::DescribeAll(programs);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const explore::Description& d = all[i];
      const std::string place = PlaceOf(kind, i, all.size());
      if (asJson) {
        json.BeginObject();
        json.String("file", path);
        // The two keys keep different counts apart: "program" is the number the library slot has
        // on the device, "index" a plain position from 1.
        if (kind == FileKind::Library) json.Number("program", ProgramOfSlot(static_cast<int>(i)));
        else json.Number("index", static_cast<long long>(i + 1));
        json.String("name", d.name);
        json.String("category", CategoryName(d.category));
        Reasons(json, "name_reasons", d.nameReasons);
        Reasons(json, "category_reasons", d.categoryReasons);
        json.EndObject();
        continue;
      }
      std::cout << path << (place.empty() ? "" : " " + place) << ": " << d.name << " ["
                << CategoryName(d.category) << "]\n";
      for (const std::string& reason : d.nameReasons) std::cout << "  name: " << reason << "\n";
      for (const std::string& reason : d.categoryReasons) std::cout << "  category: " << reason << "\n";
    }
  }
  if (asJson) {
    // The array is closed and printed before the unread files are thrown, so one bad file doesn't
    // cost the output of the others, and with none readable it is still a valid empty array.
    json.EndArray();
    std::cout << json.Text() << "\n";
  }
  if (!unread.empty()) throw Failed(std::move(unread));
}

void RunAsText(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("as-text takes one .syx, .vxp or .asa file");
  const fs::path path = args.positional[0];
  // An explicit --flavour wins. Otherwise the file's first dump decides for every program in it,
  // since the flavour is worked out once.
  const Flavour flavour = args.Value("--flavour") ? args.ChosenFlavour() : FlavourOfFile(path);
  std::vector<AStation> programs;
  Check(ProgramsOfFile(path, programs));
  for (const AStation& program : programs) std::cout << ProgramAsText(program, flavour) << "\n";
}

void RunFromText(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("from-text takes a sound line and an output file");
  const fs::path out = args.positional[1];
  const FileKind kind = KindOfFile(out);
  if (kind != FileKind::SysEx && kind != FileKind::NativeProgram) {
    throw UsageError("from-text writes a .syx or .vxp file");
  }
  const auto sound = ProgramOfText(args.positional[0]);
  // The text is parsed before the output file is touched, so a faulty line leaves an existing file
  // as it was.
  if (!sound) throw Failed(sound.error());
  // The line carries a flavour of its own, which holds unless --flavour overrides it.
  const Flavour flavour = args.Value("--flavour") ? args.ChosenFlavour() : sound->flavour;
  fs::path kept;
  Check(SaveProgramFileKeepingEarlier(out, sound->program, flavour, kept));
  // kept stays empty when no earlier file had to be set aside. The notice goes to stderr, apart
  // from the result line on stdout.
  if (!kept.empty()) std::cerr << "Kept the earlier " << out.string() << " as " << kept.string() << "\n";
  std::cout << "Wrote " << out.string() << ": " << ProgramName(sound->program) << "\n";
}

void RunExportMid(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("export-mid takes a .syx or .vxp file and a .mid file");
  const fs::path in = args.positional[0], out = args.positional[1];
  const FileKind kind = KindOfFile(in);
  if (kind != FileKind::SysEx && kind != FileKind::NativeProgram) throw UsageError("export-mid reads a .syx or .vxp file");
  AStation record;
  // The record gets defined contents before the loader writes into it.
  InitProgram(record);
  Check(kind == FileKind::SysEx ? LoadSysExProgramFile(in, record) : LoadNativeProgramFile(in, record));
  const Flavour flavour = args.Value("--flavour") ? args.ChosenFlavour() : FlavourOfFile(in);
  const std::string name = ProgramName(record);
  // The sound travels as a current-sound dump, which is given no program number, unlike the dumps
  // that sounds export writes; the program's name goes into the MIDI file as well.
  Check(WriteFileAtomically(out, MidiFileOfSysEx(CurrentSoundDumpMessage(record, flavour), name)));
  std::cout << "Wrote " << out.string() << ": " << name << "\n";
}

}  // namespace ws::cli
