// Writes the seed corpus: a few valid messages and files per fuzz target, made with the
// program's own builders. Run from the fuzz build: make_seeds fuzz/corpus
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "files/BankFiles.h"
#include "files/ProgramFiles.h"
#include "model/Flavour.h"
#include "sysex/SysEx.h"

using namespace ws;
namespace fs = std::filesystem;

namespace {

std::string Str(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Builds a program whose content follows from `seed` alone, so each run gives the same corpus.
// Parameters step by 3 and wrap at seven bits: seed 5 gives 5, 8, 11 and so on, and index 41 gives
// 128 & 0x7F = 0. The seed must not be negative, or the category would be too.
AStation Record(const std::string& name, int seed) {
  AStation r;
  SetProgramName(r, name);
  r.category = seed % 18;
  r.reserved[0] = static_cast<Byte>(seed);
  for (std::size_t i = 0; i < kParamCount; ++i) r.params[i] = static_cast<Byte>((seed + 3 * i) & 0x7F);
  return r;
}

GlobalsRecord Globals() {
  GlobalsRecord g;
  SetGlobalsDefaults(g);
  return g;
}

// Every realtime byte after each `every` bytes, as a busy cable interleaves clock ticks.
std::string WithClock(const std::string& bytes, std::size_t every) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Index 0 passes the test as well, so a clock byte comes before the message's F0; with `every`
    // 10 the others stand before bytes 10, 20, 30. `every` must not be zero.
    if (i % every == 0) out += '\xF8';
    out += bytes[i];
  }
  return out;
}

// Replaces a seed of the same name. A failed open or write throws, and main does not catch it, so
// the run ends there.
void Seed(const fs::path& root, const std::string& target, const std::string& name,
          const std::string& bytes) {
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (root / target / name).string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds CORPUS_FOLDER\n";
    return 2;
  }
  const fs::path root = argv[1];
  const AStation pad = Record("Warm Pad", 5), bass = Record("Crème Bass", 40);
  const std::string currentA = Str(CurrentSoundDumpMessage(pad, Flavour::AStation));
  const std::string currentK = Str(CurrentSoundDumpMessage(bass, Flavour::KStation));
  const std::string program100 = Str(ProgramDumpMessage(pad, 100, Flavour::AStation));
  const std::string program499 = Str(ProgramDumpMessage(bass, 499, Flavour::KStation));
  const std::string pair = Str(ProgramPairDumpMessage(pad, bass, 20, 2, Flavour::AStation));
  const std::string globals = Str(GlobalsDumpMessage(Globals(), Flavour::KStation));
  const std::string requests = Str(CurrentSoundRequestMessage(Flavour::AStation)) +
                               Str(ProgramRequestMessage(250, Flavour::AStation)) +
                               Str(ProgramPairRequestMessage(10, 3, Flavour::KStation)) +
                               Str(GlobalsRequestMessage(Flavour::KStation));
  // 602 bytes, properly framed and seven-bit throughout, so only the length can be wrong with it.
  const std::string tooLong = "\xF0" + std::string(600, '\x11') + "\xF7";

  // The first byte of an assembler input sets the size of the pieces it is fed in.
  Seed(root, "sysex_assembler", "current-dump", "\x07" + currentA);
  // The count constructor is needed because a "\0" literal would add nothing to the string. The
  // target computes 0 % 64 + 1, so this seed arrives one byte at a time.
  Seed(root, "sysex_assembler", "program-dump-with-clock", std::string(1, '\0') + WithClock(program100, 10));
  // 0x3F is 63, which gives pieces of 64 bytes.
  Seed(root, "sysex_assembler", "pair-globals-requests", "\x3F" + pair + globals + requests);
  // A dump cut before its F7, a note-on, the overlong message and then a whole dump, in pieces of
  // five bytes.
  Seed(root, "sysex_assembler", "broken-then-whole",
       "\x04" + currentK.substr(0, 60) + "\x90\x3C\x64" + tooLong + currentK);

  const std::pair<const char*, std::string> messages[] = {
      {"current-a", currentA},   {"current-k", currentK}, {"program-100", program100},
      {"program-499", program499}, {"pair-220", pair},    {"globals", globals},
      {"request-current", Str(CurrentSoundRequestMessage(Flavour::KStation))},
      {"request-program", Str(ProgramRequestMessage(310, Flavour::AStation))},
      {"request-globals", Str(GlobalsRequestMessage(Flavour::AStation))},
  };
  for (const auto& [name, bytes] : messages) {
    Seed(root, "sysex_checks", name, bytes);
    Seed(root, "sysex_parser", name, bytes);
  }
  Seed(root, "sysex_parser", "request-pair", Str(ProgramPairRequestMessage(10, 3, Flavour::KStation)));
  // Bytes 11 and 12 are the bank and the number. Bank 5 and number 12 stand for program 512,
  // beyond the library's last, 499, so the address is patched in after building.
  Seed(root, "sysex_parser", "program-512", Str(ProgramDumpMessage(pad, 100, Flavour::AStation)).replace(11, 2, "\x05\x0C"));

  // The first byte of a dispatcher input: bit 0 the device, bits 1..7 the selected slot and the
  // pieces the rest is fed in as a stream.
  Seed(root, "dispatcher", "current-a", "\x04" + currentA);
  Seed(root, "dispatcher", "program-k", "\x21" + program499);
  Seed(root, "dispatcher", "pair-globals-stream", "\x7E" + pair + Str(GlobalsDumpMessage(Globals(), Flavour::AStation)));
  // 0x10 leaves bit 0 clear, as the A-Station seed above does, yet a K-Station dump follows. The
  // last dump stops after 100 bytes, so the requests start while a message is still open.
  Seed(root, "dispatcher", "other-device-and-broken",
       std::string(1, '\x10') + currentK + "\x90\x3C\x64" + WithClock(program100, 7) + program100.substr(0, 100) + requests);

  Seed(root, "load_syx", "a-station", currentA);
  Seed(root, "load_syx", "k-station", currentK);
  Seed(root, "load_syx", "program-dump", program100);

  std::string record;
  WriteProgramRecord(pad, record);
  Seed(root, "load_vxp", "warm-pad", record);
  // 256 record bytes and 44 more: the loader should take the first 256 and ignore the rest.
  Seed(root, "load_vxp", "longer", record + std::string(44, '\x7F'));

  std::vector<AStation> slots(kProgramCount);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Parameters repeat after 128 slots, but the names, "Program 100" to "Program 499", keep all
    // records distinct.
    slots[i] = Record("Program " + std::to_string(i + 100), static_cast<int>(i));
  }
  Seed(root, "load_asa", "library", SerializeLibrary(Globals(), ConstProgramMemorySpan(slots.data(), kProgramCount)));

  // The first byte of a bank input chooses the first free slot.
  Seed(root, "bank_import", "mixed",
       std::string(1, '\x00') + "text before\n" + currentA + program499 + pair + globals + requests +
           "\x90\x3C\x64" + currentK);
  Seed(root, "bank_import", "cut-off", "\x7F" + currentK + program100.substr(0, 90));

  Seed(root, "codepage", "ascii", "Warm Pad");
  Seed(root, "codepage", "utf8", "Crème brûlée € ‰ Ÿ ™");
  // 0x81 and 0x8D have no character in Windows-1252, and the string is not valid UTF-8 either.
  Seed(root, "codepage", "cp1252", "\x80\x81\x8D\x9F\xA0\xE8\xFF");
  Seed(root, "codepage", "long", std::string(70, 'L') + "é");
  return 0;
}
