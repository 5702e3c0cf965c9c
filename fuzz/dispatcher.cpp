// The dispatcher fed any bytes, as one whole message and as a received byte stream through the
// SysEx assembler. The first byte chooses the device (bit 0), the selected slot (bits 1..6,
// none when 0x7E) and the size of the pieces (bits 1..7 + 1). A message the parser accepts
// lands exactly where it names and announces that place; anything else changes nothing and
// announces nothing, and only our own device's broken messages are reported as refused.
#include <QObject>

#include <algorithm>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "library/Library.h"
#include "midi/Dispatcher.h"
#include "midi/SysExAssembler.h"
#include "model/Flavour.h"
#include "sysex/Message.h"

using namespace ws;

namespace {

struct Announced {
  int currentSounds = 0, globals = 0, refused = 0;
  std::vector<int> programs, pairs;
  int Total() const { return currentSounds + globals + refused + static_cast<int>(programs.size() + pairs.size()); }
};

bool SameParams(const AStation& record, const Byte* params) {
  return std::equal(record.params.begin(), record.params.end(), params);
}

// One library for the whole run (a new one reads the initial program from disk 401 times), put
// back to its start-up state before every input so that each input alone decides the outcome.
Library& FreshLibrary() {
  static Library library;
  static const ProgramMemory startSlots = library.Memory();
  static const AStation startBuffer = library.ProgramBuffer();
  static const GlobalsRecord startGlobals = library.Globals();
  library.SetMemory(startSlots);
  library.SetProgramBuffer(startBuffer);
  library.SetGlobals(startGlobals);
  return library;
}

class Harness {
 public:
  Harness(Flavour flavour, int selectedSlot)
      : library_(FreshLibrary()), dispatcher_(library_), flavour_(flavour), selected_(selectedSlot) {
    dispatcher_.SetFlavour(flavour);
    dispatcher_.SetSelectedSlotProvider([this] { return selected_; });
    QObject::connect(&dispatcher_, &Dispatcher::currentSoundArrived, [this] { ++announced_.currentSounds; });
    QObject::connect(&dispatcher_, &Dispatcher::globalsArrived, [this] { ++announced_.globals; });
    QObject::connect(&dispatcher_, &Dispatcher::messageRefused, [this](const QString& reason) {
      FUZZ_CHECK(!reason.isEmpty());
      ++announced_.refused;
    });
    QObject::connect(&dispatcher_, &Dispatcher::programArrived, [this](int slot) { announced_.programs.push_back(slot); });
    QObject::connect(&dispatcher_, &Dispatcher::pairArrived, [this](int slot) { announced_.pairs.push_back(slot); });
  }

  // Dispatches one message and checks what it did against what the parser makes of it.
  void Dispatch(std::span<const Byte> message) {
    const Result<SysExMessage> parsed = ParseMessage(message, flavour_);
    const ProgramMemory slotsBefore = library_.Memory();
    const AStation bufferBefore = library_.ProgramBuffer();
    const GlobalsRecord globalsBefore = library_.Globals();
    announced_ = {};
    dispatcher_.Dispatch(message);

    if (!parsed || !parsed->IsDump()) {
      FUZZ_CHECK(library_.Memory() == slotsBefore && library_.ProgramBuffer() == bufferBefore &&
                 library_.Globals() == globalsBefore);
      const bool ours = !parsed && CheckSysEx(message.data(), message.size(), flavour_);
      FUZZ_CHECK(announced_.Total() == (ours ? 1 : 0) && announced_.refused == (ours ? 1 : 0));
      return;
    }
    FUZZ_CHECK(announced_.Total() == 1);
    const SysExMessage& m = *parsed;
    int firstChanged = -1, lastChanged = -2;  // the slots the message may change
    switch (m.kind) {
      case MessageKind::CurrentSoundDump:
        FUZZ_CHECK(announced_.currentSounds == 1);
        FUZZ_CHECK(SameParams(library_.ProgramBuffer(), m.Params()));
        FUZZ_CHECK(library_.ProgramBuffer().name == bufferBefore.name);
        if (IsValidSlot(selected_)) {
          FUZZ_CHECK(library_.Slot(selected_) == library_.ProgramBuffer());
          firstChanged = lastChanged = selected_;
        }
        break;
      case MessageKind::ProgramDump:
        FUZZ_CHECK(announced_.programs == std::vector<int>{m.firstSlot});
        FUZZ_CHECK(SameParams(library_.Slot(m.firstSlot), m.Params()));
        FUZZ_CHECK(library_.Slot(m.firstSlot).name == slotsBefore[static_cast<std::size_t>(m.firstSlot)].name);
        FUZZ_CHECK(library_.ProgramBuffer() == library_.Slot(m.firstSlot));
        firstChanged = lastChanged = m.firstSlot;
        break;
      case MessageKind::ProgramPairDump:
        FUZZ_CHECK(announced_.pairs == std::vector<int>{m.firstSlot});
        FUZZ_CHECK(SameParams(library_.Slot(m.firstSlot), m.Params(0)));
        FUZZ_CHECK(SameParams(library_.Slot(m.firstSlot + 1), m.Params(1)));
        FUZZ_CHECK(library_.ProgramBuffer() == bufferBefore);
        firstChanged = m.firstSlot;
        lastChanged = m.firstSlot + 1;
        break;
      case MessageKind::GlobalsDump:
        FUZZ_CHECK(announced_.globals == 1);
        FUZZ_CHECK(std::equal(m.data.begin(), m.data.begin() + kGlobalsSize, library_.Globals().bytes.begin()));
        FUZZ_CHECK(library_.ProgramBuffer() == bufferBefore);
        break;
      default:
        break;
    }
    for (int slot = 0; slot < kProgramCount; ++slot) {
      if (slot < firstChanged || slot > lastChanged) {
        FUZZ_CHECK(library_.Slot(slot) == slotsBefore[static_cast<std::size_t>(slot)]);
      }
    }
    if (m.kind != MessageKind::GlobalsDump) FUZZ_CHECK(library_.Globals() == globalsBefore);
  }

 private:
  Library& library_;
  Dispatcher dispatcher_;
  Flavour flavour_;
  int selected_;
  Announced announced_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Flavour flavour = data[0] & 1 ? Flavour::KStation : Flavour::AStation;
  const int choice = (data[0] >> 1) & 0x3F;
  const int selectedSlot = choice == 0x3F ? -1 : choice * 6;
  const std::size_t piece = static_cast<std::size_t>(data[0] >> 1) + 1;
  const std::span<const Byte> bytes(data + 1, size - 1);

  {
    Harness whole(flavour, selectedSlot);
    whole.Dispatch(bytes);
  }
  Harness stream(flavour, selectedSlot);
  SysExAssembler assembler([&](std::span<const Byte> message) { stream.Dispatch(message); });
  for (std::span<const Byte> rest = bytes; !rest.empty();) {
    const std::size_t n = std::min(piece, rest.size());
    assembler.Feed(rest.first(n));
    rest = rest.subspan(n);
  }
  return 0;
}
