/*
 * Carries programs between a stream of SysEx messages and the program slots. Import splits the
 * bytes into pieces, parses each and stores its parameters in the slot it names or in the next
 * free one; a piece that can't be used gets a line in the report and the rest go on. Export writes
 * one dump per slot in slot order, and the file functions add a size limit on reading and the
 * writing to disk.
 */
#include "files/BankFiles.h"

#include "model/PathUtf8.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"
#include "sysex/SysExStream.h"

namespace ws {
namespace {

const Byte* AsBytes(std::string_view s) { return reinterpret_cast<const Byte*>(s.data()); }

std::string Where(int index, std::size_t offset) {
  return "message " + std::to_string(index) + " at byte " + std::to_string(offset);
}

// A bank file of every program is about 57 kB; refuse anything absurdly larger.
constexpr std::size_t kBankReadLimit = 16u << 20;

}  // namespace

ImportReport ImportSysExBank(std::string_view bytes, ProgramMemorySpan slots, int firstFreeSlot) {
  ImportReport report;
  int nextFree = firstFreeSlot;
  int index = 0;
  for (const SysExPiece& piece : SplitSysExStream(std::span(AsBytes(bytes), bytes.size()))) {
    // Skipped pieces count too, so the number in a report line is the piece's place in the stream,
    // starting from 1.
    ++index;
    if (!piece.complete) {
      report.skipped.push_back(Where(index, piece.offset) + ": cut off before its end");
      continue;
    }
    const Result<SysExMessage> parsed = ParseMessage(piece.bytes);  // either synthesizer's
    if (!parsed) {
      report.skipped.push_back(Where(index, piece.offset) + ": " + parsed.error());
      continue;
    }
    switch (parsed->kind) {
      case MessageKind::CurrentSoundDump:
        // Checked before each store, so a starting slot outside the range is reported rather than
        // used as an index. nextFree then stays where it is, and later current sounds are reported
        // as well.
        if (!IsValidSlot(nextFree)) {
          report.skipped.push_back(Where(index, piece.offset) + ": current sound, no slot left after program 499");
          continue;
        }
        SetParams(slots[static_cast<std::size_t>(nextFree++)], parsed->Params());
        ++report.programsImported;
        break;
      case MessageKind::ProgramDump:
        // A dump that names its slot doesn't move nextFree. If it and a current sound meet in the
        // same slot, the later message in the stream wins.
        SetParams(slots[static_cast<std::size_t>(parsed->firstSlot)], parsed->Params());
        ++report.programsImported;
        break;
      case MessageKind::ProgramPairDump:
        SetParams(slots[static_cast<std::size_t>(parsed->firstSlot)], parsed->Params(0));
        SetParams(slots[static_cast<std::size_t>(parsed->firstSlot + 1)], parsed->Params(1));
        report.programsImported += 2;
        break;
      case MessageKind::GlobalsDump:
        report.skipped.push_back(Where(index, piece.offset) + ": global settings, not a program");
        break;
      default:
        report.skipped.push_back(Where(index, piece.offset) + ": a request, not a program");
        break;
    }
  }
  return report;
}

Status ImportSysExBankFile(const std::filesystem::path& path, ProgramMemorySpan slots,
                           int firstFreeSlot, ImportReport& report) {
  std::string bytes;
  std::uintmax_t total = 0;
  if (Status s = ReadFilePrefix(path, kBankReadLimit, bytes, total); !s) return s;
  // The text read is at most a prefix, so the total size has to be tested; otherwise the beginning
  // of an oversized file would be imported as if it were the whole.
  if (total > kBankReadLimit) {
    return Status::Fail("not a SysEx bank file: " + std::to_string(total) + " bytes is too large");
  }
  // Filled in before the check for zero programs, so the caller can still see why each message was
  // skipped when the import fails.
  report = ImportSysExBank(bytes, slots, firstFreeSlot);
  if (report.programsImported == 0) {
    return Status::Fail("no A-Station or K-Station program found in " + Utf8Path(path.filename()));
  }
  return Status::Ok();
}

std::string ExportSysExBank(ConstProgramMemorySpan slots, Flavour flavour) {
  std::string out;
  // Room for one dump per slot is set aside at once, so appending need not keep growing the
  // string.
  out.reserve(slots.size() * kProgramDumpSize);
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    const Bytes m = ProgramDumpMessage(slots[slot], ProgramOfSlot(static_cast<int>(slot)), flavour);
    out.append(reinterpret_cast<const char*>(m.data()), m.size());
  }
  return out;
}

Status ExportSysExBankFile(const std::filesystem::path& path, ConstProgramMemorySpan slots, Flavour flavour) {
  return WriteFileAtomically(path, ExportSysExBank(slots, flavour));
}

}  // namespace ws
