/*
 * Moves programs, global settings and whole libraries between memory and disk. A load reads a
 * bounded prefix of the file, checks its size and, for SysEx, its frame or message, and only then
 * writes to the caller's record. A save builds the complete file in memory and passes it on in one
 * call. The savers that keep the earlier file build the same bytes as the plain ones but go
 * through WriteKeepingEarlier, which copies first and writes second.
 */
#include "files/ProgramFiles.h"

#include <cstring>

#include "files/FileKind.h"
#include "model/PathUtf8.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws {
namespace fs = std::filesystem;
namespace {

std::string SizeText(std::uintmax_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// Asks for at most `size` bytes, so a longer file passes and its tail is not looked at. A shorter
// one is refused with its real size in the message: 200 bytes where 256 are wanted gives "200
// bytes, expected 256".
Status ReadExactRecord(const fs::path& path, std::string_view kind, std::size_t size,
                       std::string& bytes) {
  std::uintmax_t total = 0;
  if (Status s = ReadFilePrefix(path, size, bytes, total); !s) return s;
  if (bytes.size() < size) {
    return Status::Fail("not " + std::string(kind) + ": " + SizeText(total) + ", expected " +
                        std::to_string(size));
  }
  return Status::Ok();
}

const Byte* AsBytes(std::string_view s) { return reinterpret_cast<const Byte*>(s.data()); }

// What a .syx program file holds: the program as the current sound's dump.
std::string SysExProgramBytes(const AStation& record, Flavour flavour) {
  const Bytes message = CurrentSoundDumpMessage(record, flavour);
  return std::string(reinterpret_cast<const char*>(message.data()), message.size());
}

std::string NativeProgramBytes(const AStation& record) {
  std::string bytes;
  WriteProgramRecord(record, bytes);
  return bytes;
}

}  // namespace

std::string ProgramNameFromPath(const fs::path& path) {
  // Both separators count, so a name from a Windows-style path splits the same everywhere.
  std::string name = Utf8Path(path);
  // The folders go first, because a dot in a folder name would otherwise be taken for the start of
  // the extension when the file itself has none.
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  // Only the last dot counts: "banks\Lead.v2.syx" gives "Lead.v2". A file named just ".syx" gives
  // an empty name.
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

Status LoadSysExProgramFile(const fs::path& path, AStation& slot) {
  // Anything past 512 bytes could never be one program dump; don't read it.
  constexpr std::size_t kReadLimit = 512;
  std::string bytes;
  std::uintmax_t total = 0;
  if (Status s = ReadFilePrefix(path, kReadLimit, bytes, total); !s) return s;
  // SetParams below gets a bare pointer without a length, so the bytes really read must make up a
  // full dump, not just the reported total.
  if (bytes.size() != kProgramDumpSize || total != kProgramDumpSize) {
    return Status::Fail("not a single-program SysEx file: " + SizeText(total) + ", expected " +
                        std::to_string(kProgramDumpSize));
  }
  // Only the frame counts: the type and address bytes of a program file are not examined.
  if (!FlavourOfFrame(std::span(AsBytes(bytes), bytes.size()))) {
    return Status::Fail("not a single-program SysEx file: no A-Station or K-Station header, or no F7 at the end");
  }
  // The slot is first touched here, after both checks, so a refused file leaves it as it was.
  SetParams(slot, AsBytes(bytes) + kSysExDataOffset);
  SetProgramName(slot, ProgramNameFromPath(path));
  return Status::Ok();
}

Status SaveSysExProgramFile(const fs::path& path, const AStation& record, Flavour flavour) {
  return WriteFileAtomically(path, SysExProgramBytes(record, flavour));
}

Status LoadGlobalsDumpFile(const fs::path& path, GlobalsRecord& globals) {
  std::string bytes;
  std::uintmax_t total = 0;
  // The limit is one byte over the dump size: a file with one extra byte reaches ParseMessage with
  // that byte included, and a still longer one shows by a total above the count read.
  if (Status s = ReadFilePrefix(path, kPairDumpSize + 1, bytes, total); !s) return s;
  const auto parsed = ParseMessage(std::span(AsBytes(bytes), bytes.size()));
  if (total != bytes.size() || !parsed || parsed->kind != MessageKind::GlobalsDump) {
    // The parser's reason is added only when the whole file was read. For a longer file it would
    // describe the cut prefix, and a message that parsed but is of another kind has no error to
    // show.
    return Status::Fail("not a 270-byte globals dump" +
                        (parsed || total != bytes.size() ? std::string() : ": " + parsed.error()));
  }
  globals = parsed->Globals();
  return Status::Ok();
}

Status SaveGlobalsDumpFile(const fs::path& path, const GlobalsRecord& globals, Flavour flavour) {
  const Bytes message = GlobalsDumpMessage(globals, flavour);
  return WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
}

Status LoadNativeProgramFile(const fs::path& path, AStation& record) {
  std::string bytes;
  if (Status s = ReadExactRecord(path, "a native program file", kProgramRecordSize, bytes); !s) {
    return s;
  }
  ReadProgramRecord(record, std::span(AsBytes(bytes), bytes.size()));
  return Status::Ok();
}

Status SaveNativeProgramFile(const fs::path& path, const AStation& record) {
  return WriteFileAtomically(path, NativeProgramBytes(record));
}

// The layout is the header, the globals and then the slots in order, with nothing between them:
// 256 + 256 + 400 * 256 = 102912 bytes. ParseLibrary steps through the same order, so the two must
// change together.
std::string SerializeLibrary(const GlobalsRecord& globals, ConstProgramMemorySpan slots) {
  std::string out(kLibraryHeaderSize, '\0');
  // Replaces as many zeros as the text has characters, so the header keeps its length: 14
  // characters of text and 242 zeros.
  out.replace(0, kLibraryHeaderText.size(), kLibraryHeaderText);
  out.reserve(kLibraryFileSize);
  out.append(reinterpret_cast<const char*>(globals.bytes.data()), globals.bytes.size());
  for (const AStation& slot : slots) WriteProgramRecord(slot, out);
  return out;
}

Status ParseLibrary(std::string_view bytes, GlobalsRecord& globals, ProgramMemorySpan slots) {
  // This one check covers all the pointer steps below, which test nothing themselves. It comes
  // before the first write, so a refusal leaves the globals and every slot unchanged.
  if (bytes.size() < kLibraryFileSize) {
    return Status::Fail("not a library file: " + SizeText(bytes.size()) + ", expected " +
                        std::to_string(kLibraryFileSize));
  }
  const Byte* at = AsBytes(bytes) + kLibraryHeaderSize;
  std::memcpy(globals.bytes.data(), at, kGlobalsSize);
  at += kGlobalsSize;
  for (AStation& slot : slots) {
    ReadProgramRecord(slot, std::span(at, kProgramRecordSize));
    at += kProgramRecordSize;
  }
  return Status::Ok();
}

Status LoadLibraryFile(const fs::path& path, GlobalsRecord& globals, ProgramMemorySpan slots) {
  std::string bytes;
  if (Status s = ReadExactRecord(path, "a library file", kLibraryFileSize, bytes); !s) return s;
  return ParseLibrary(bytes, globals, slots);
}

Status SaveLibraryFile(const fs::path& path, const GlobalsRecord& globals, ConstProgramMemorySpan slots) {
  return WriteFileAtomically(path, SerializeLibrary(globals, slots));
}

namespace {

// Writes `bytes` to `path`, first copying an existing file that differs to NAME~.
Status WriteKeepingEarlier(const fs::path& path, const std::string& bytes, fs::path& kept) {
  // Cleared before anything can fail, so a path left in it by the caller is not mistaken for a
  // copy made now.
  kept.clear();
  std::error_code error;
  if (fs::exists(path, error)) {
    // A library is about 100 KB, a program less; anything far larger is kept whole all the same.
    constexpr std::size_t kReadLimit = std::size_t{64} << 20;
    std::string earlier;
    std::uintmax_t total = 0;
    if (Status read = ReadFilePrefix(path, kReadLimit, earlier, total); !read) {
      return Status::Fail("the earlier file could not be kept: " + read.error);
    }
    // A file over 64 MiB was read only in part, and a copy of that part would not be the earlier
    // file, so the save stops before anything is written.
    if (earlier.size() != total) return Status::Fail("the earlier file could not be kept: it is too large");
    // Saving the same bytes again makes no copy. Otherwise a second save in a row would replace
    // the older contents in NAME~ with the ones just written.
    if (earlier != bytes) {
      fs::path copy = path;
      // += appends to the file name without a separator: "bank.asa" becomes "bank.asa~" in the
      // same folder.
      copy += "~";
      if (Status saved = WriteCopyAtomically(copy, earlier, path); !saved) {
        return Status::Fail("the earlier file could not be kept as " + Utf8Path(copy) + ": " + saved.error);
      }
      kept = copy;
    }
  }
  Status written = WriteFileAtomically(path, bytes);
  // `kept` is set only when this call made the copy, so a failed write of unchanged bytes does not
  // remove a NAME~ from an earlier save.
  if (!written && !kept.empty()) {
    // The file is as it was, so the copy keeps nothing it does not; on a full disk it holds the
    // room the next attempt needs.
    fs::remove(kept, error);
    kept.clear();
  }
  return written;
}

}  // namespace

Status SaveLibraryFileKeepingEarlier(const fs::path& path, const GlobalsRecord& globals, ConstProgramMemorySpan slots,
                                     fs::path& kept) {
  return WriteKeepingEarlier(path, SerializeLibrary(globals, slots), kept);
}

Status SaveGlobalsDumpFileKeepingEarlier(const fs::path& path, const GlobalsRecord& globals, Flavour flavour,
                                         fs::path& kept) {
  const Bytes message = GlobalsDumpMessage(globals, flavour);
  return WriteKeepingEarlier(path, std::string(reinterpret_cast<const char*>(message.data()), message.size()), kept);
}

Status SaveProgramFileKeepingEarlier(const fs::path& path, const AStation& record, Flavour flavour, fs::path& kept) {
  // Any kind other than SysEx is written as a native record, and `flavour` then has no effect.
  const bool sysex = KindOfFile(path) == FileKind::SysEx;
  return WriteKeepingEarlier(path, sysex ? SysExProgramBytes(record, flavour) : NativeProgramBytes(record), kept);
}

}  // namespace ws
