#include "sounds/SoundFiles.h"

#include <string>

#include "files/BankFiles.h"
#include "files/FileKind.h"
#include "model/PathUtf8.h"
#include "sysex/SysEx.h"
#include "sysex/SysExStream.h"

namespace ws {
namespace {

// Dump data never holds a byte above 127, so a slot whose first byte is still this was not written.
constexpr Byte kUnwritten = 0xFF;

// Each message goes through the bank importer on its own, so two dumps naming the same program
// both count; the slots it wrote are read back in order.
Status ProgramsOfSysExFile(const std::filesystem::path& path, std::vector<AStation>& programs) {
  std::string bytes;
  std::uintmax_t total = 0;
  constexpr std::size_t kReadLimit = 16u << 20;
  if (Status s = ReadFilePrefix(path, kReadLimit, bytes, total); !s) return s;
  if (total > kReadLimit) {
    return Status::Fail("not a SysEx file: " + std::to_string(total) + " bytes is too large");
  }
  if (bytes.size() == kProgramDumpSize) {
    AStation program;
    if (LoadSysExProgramFile(path, program)) {
      programs.push_back(program);
      return Status::Ok();
    }
  }
  std::vector<AStation> scratch(kProgramCount);
  for (AStation& slot : scratch) slot.params[0] = kUnwritten;
  const std::span stream(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
  for (const SysExPiece& piece : SplitSysExStream(stream)) {
    if (!piece.complete) continue;
    const std::string_view message(reinterpret_cast<const char*>(piece.bytes.data()), piece.bytes.size());
    const ImportReport report = ImportSysExBank(message, ProgramMemorySpan(scratch.data(), kProgramCount), 0);
    if (report.programsImported == 0) continue;
    for (AStation& slot : scratch) {
      if (slot.params[0] == kUnwritten) continue;
      programs.push_back(slot);
      slot = AStation{};
      slot.params[0] = kUnwritten;
    }
  }
  if (programs.empty()) {
    return Status::Fail("no A-Station or K-Station program found in " + Utf8Path(path.filename()));
  }
  return Status::Ok();
}

}  // namespace

Status ProgramsOfFile(const std::filesystem::path& path, std::vector<AStation>& programs) {
  programs.clear();
  const FileKind kind = KindOfFile(path);
  if (kind == FileKind::SysEx) return ProgramsOfSysExFile(path, programs);
  if (kind == FileKind::NativeProgram) {
    AStation program;
    if (Status s = LoadNativeProgramFile(path, program); !s) return s;
    programs.push_back(program);
    return Status::Ok();
  }
  if (kind == FileKind::Library) {
    GlobalsRecord globals;
    std::vector<AStation> slots(kProgramCount);
    if (Status s = LoadLibraryFile(path, globals, ProgramMemorySpan(slots.data(), kProgramCount)); !s) {
      return s;
    }
    programs = std::move(slots);
    return Status::Ok();
  }
  return Status::Fail(Utf8Path(path.filename()) + " is not a .syx, .vxp or .asa file");
}

}  // namespace ws
