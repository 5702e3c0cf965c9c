// waystation-sim: the emulated synthesizer on ports of a real MIDI system (ALSA or JACK), for
// trying the editor without hardware and as the peer of the end-to-end tests.
//
//   waystation-sim [--flavour a|k] [--port-name NAME] [--memory LIBRARY.asa] [--cable-speed]
//                  [--store-time MS] [--latency MS] [--answer-limit N] [--ignore-requests N,...]
//                  [--wrong-store PROGRAM] [--busy-while-sending]
//   waystation-sim --help | --version
//
// Runs until SIGINT or SIGTERM.

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "files/ProgramFiles.h"
#include "midi/ChannelMessages.h"
#include "midi/EmulatedSynth.h"
#include "midi/MidiPorts.h"
#include "model/Flavour.h"
#include "platform/EndOnSignals.h"
#include "sysex/CableTime.h"

namespace {

// What the command line asks for, with the values used when an option is absent. Without a memory
// path nothing is loaded and no stored hook is set.
struct Options {
  ws::Flavour flavour = ws::Flavour::AStation;
  QString portName = QStringLiteral("Waystation Sim");
  std::optional<std::string> memory;
  bool cableSpeed = false;
  int storeTimeMs = 0;
  int latencyMs = 0;
  ws::SynthFaults faults;
};

// "3,60,61": requests counted from 0.
std::optional<std::vector<int>> ParseCounts(const std::string& text) {
  std::vector<int> counts;
  std::size_t at = 0;
  // The bound is <= so that an empty item after a last comma is still read, and refused: "3,"
  // comes round with at = 2 and an empty item. "3,60,61" ends with at = 8, past its size of 7.
  while (at <= text.size()) {
    // find gives npos when no comma is left; min turns that into the end of the text.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    std::size_t used = 0;
    const std::string item = text.substr(at, comma - at);
    // Throws on an empty item, on one that does not start with a number and on one too large for
    // an int. The caller has to catch that, as Parse does.
    const int n = std::stoi(item, &used);
    // stoi stops at the first character it can't use, so "3x" has used = 1 of 2 and is refused.
    if (used != item.size() || n < 0) return std::nullopt;
    counts.push_back(n);
    at = comma + 1;
  }
  return counts;
}

constexpr const char* kUsage =
    "usage: waystation-sim [--flavour a|k] [--port-name NAME] [--memory LIBRARY.asa] "
    "[--cable-speed] [--store-time MS] [--latency MS]\n"
    "                      [--answer-limit N] [--ignore-requests N,...] [--wrong-store PROGRAM]\n"
    "                      [--busy-while-sending]\n"
    "       waystation-sim --help | --version";

// Returns nothing for an unknown option or a refused value, and main then prints the usage and
// exits with 2. An option given twice keeps its last value.
std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last matches no branch with hasValue and ends in the
    // final else, like an unknown one.
    const bool hasValue = i + 1 < argc;
    try {
      if (a == "--cable-speed") {
        o.cableSpeed = true;
      } else if (a == "--flavour" && hasValue) {
        const auto flavour = ws::ParseFlavour(argv[++i]);
        if (!flavour) return std::nullopt;
        o.flavour = *flavour;
      } else if (a == "--port-name" && hasValue) {
        o.portName = QString::fromLocal8Bit(argv[++i]);
      } else if (a == "--memory" && hasValue) {
        o.memory = argv[++i];
      } else if (a == "--store-time" && hasValue) {
        o.storeTimeMs = std::stoi(argv[++i]);
      } else if (a == "--latency" && hasValue) {
        o.latencyMs = std::stoi(argv[++i]);
        if (o.latencyMs < 0) return std::nullopt;
      } else if (a == "--busy-while-sending") {
        o.faults.busyWhileSending = true;
      } else if (a == "--answer-limit" && hasValue) {
        o.faults.answerLimit = std::stoi(argv[++i]);
      } else if (a == "--ignore-requests" && hasValue) {
        auto counts = ParseCounts(argv[++i]);
        if (!counts) return std::nullopt;
        o.faults.ignoredRequests = std::move(*counts);
      } else if (a == "--wrong-store" && hasValue) {
        o.faults.wrongStore = std::stoi(argv[++i]);
        // The program number is what is kept; it is turned into a slot only to check its range.
        if (!ws::IsValidSlot(ws::SlotOfProgram(o.faults.wrongStore))) {
          return std::nullopt;
        }
      } else {
        return std::nullopt;
      }
    } catch (const std::exception&) {
      // Reached when stoi throws, here or in ParseCounts, as for "--latency abc".
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered only as the sole argument; next to other options Parse refuses it. The same goes for
  // --version.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage << "\n";
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "waystation-sim " << WAYSTATION_VERSION_MAJOR << '.' << WAYSTATION_VERSION_MINOR
              << '.' << WAYSTATION_VERSION_PATCH << '.' << WAYSTATION_VERSION_TWEAK << "\n";
    return 0;
  }
  const auto options = Parse(argc, argv);
  if (!options) {
    std::cerr << kUsage << "\n";
    return 2;
  }
  QCoreApplication app(argc, argv);
  // Set up completely, memory included, before a port is opened, so that the first message already
  // meets the chosen timings, faults and programs.
  ws::EmulatedSynth synth(options->flavour);
  ws::SynthModel& model = synth.Model();
  if (options->cableSpeed) synth.SetByteTime(ws::kCableByteTime);
  model.SetStoreTime(std::chrono::milliseconds(options->storeTimeMs));
  synth.SetLatency(std::chrono::milliseconds(options->latencyMs));
  model.SetFaults(options->faults);

  if (options->memory) {
    const std::filesystem::path path = *options->memory;
    // A missing file is no error: the synthesizer starts with the memory it has, and the hook
    // below writes the file. A file that exists but can't be loaded ends the program before the
    // hook is set, so it is not overwritten.
    if (std::filesystem::exists(path)) {
      if (const ws::Status s = ws::LoadLibraryFile(path, model.Globals(), model.Programs()); !s) {
        std::cerr << "waystation-sim: " << s.error << "\n";
        return 1;
      }
    }
    // The path is captured by value because it ends with this block, while the hook runs later.
    // Each run writes the whole library; a failed save is reported and the synthesizer goes on.
    synth.SetStoredHook([&model, path] {
      if (const ws::Status s = ws::SaveLibraryFile(path, model.Globals(), model.Programs()); !s) {
        std::cerr << "waystation-sim: " << s.error << "\n";
      }
    });
  }

  // The server going away ends the synthesizer: its ports are gone with it.
  const ws::StopSink serverStopped = [&app](const QString& text, bool) {
    // Queued so that exit runs inside the event loop, on the application's thread: called before
    // exec it would have no effect. exec then returns 1.
    QMetaObject::invokeMethod(&app, [text] {
      std::cerr << "waystation-sim: " << text.toStdString() << "; exiting\n";
      QCoreApplication::exit(1);
    }, Qt::QueuedConnection);
  };
  // The output is opened before the input, so there is somewhere to answer by the time the first
  // request can arrive.
  auto openedOutput = ws::OpenRtMidiVirtualOutput(QStringLiteral("waystation-sim"), options->portName,
                                                  serverStopped);
  if (!openedOutput) {
    std::cerr << "waystation-sim: " << openedOutput.error() << "\n";
    return 1;
  }
  std::unique_ptr<ws::MidiOutPort> output = std::move(*openedOutput);
  // Refers to the pointer itself, so nothing may be sent once output is reset at the end.
  synth.SetOutput([&output](std::span<const ws::Byte> bytes) {
    const ws::SendOutcome outcome = output->Send(bytes, ws::MidiClock::now(), {});
    if (!outcome.error.isEmpty()) std::cerr << "waystation-sim: " << outcome.error.toStdString() << "\n";
  });

  // Whole messages are handed from the driver's thread to the synthesizer's, stamped with the
  // moment the bytes that completed them arrived (under JACK their frame: the cable's time).
  ws::MidiTime arrivedAt{};
  ws::SysExAssembler assembler([&synth, &arrivedAt](std::span<const ws::Byte> m) {
    // Bytes and time are both copied, since the call runs later: the span need not outlive this
    // callback, and arrivedAt is overwritten by the next input.
    const ws::Bytes copy(m.begin(), m.end());
    QMetaObject::invokeMethod(&synth, [&synth, copy, at = arrivedAt] { synth.Receive(copy, at); },
                              Qt::QueuedConnection);
  });
  // Notes and controllers too, so that what is left sounding can be told at the end.
  ws::ChannelMessageParser channels([&synth, &arrivedAt](const ws::ChannelMessage& m) {
    const ws::Bytes copy(m.Span().begin(), m.Span().end());
    QMetaObject::invokeMethod(&synth, [&synth, copy, at = arrivedAt] { synth.Receive(copy, at); },
                              Qt::QueuedConnection);
  });
  auto openedInput = ws::OpenRtMidiVirtualInput(
      QStringLiteral("waystation-sim"), options->portName,
      [&assembler, &channels, &arrivedAt](std::span<const ws::Byte> bytes, ws::MidiTime at) {
        // Set before the parsers are fed, because their callbacks read it for the messages these
        // bytes complete.
        arrivedAt = at;
        channels.Feed(bytes);
        assembler.Feed(bytes);
      },
      serverStopped);
  if (!openedInput) {
    std::cerr << "waystation-sim: " << openedInput.error() << "\n";
    return 1;
  }
  // Declared after the assembler, the parser and arrivedAt, which its callback refers to, so it is
  // also destroyed before them.
  std::unique_ptr<ws::MidiInPort> input = std::move(*openedInput);

  const ws::EndOnSignals ending([](const char*) { QCoreApplication::quit(); });

  // Printed once both ports are open, and flushed by endl, so a process reading this output can
  // wait for the line before connecting.
  std::cout << "waystation-sim: " << ws::FullProgramName(options->flavour) << " on \""
            << options->portName.toStdString() << "\"" << std::endl;
  // 0 after a signal, 1 when the MIDI server stopped.
  const int status = app.exec();
  // The input closes first, so no callback brings in new bytes while the output closes and the
  // held notes are read.
  input.reset();
  output.reset();
  const auto held = synth.Model().HeldNotes();
  std::cout << "waystation-sim: notes still sounding: ";
  if (held.empty()) std::cout << "none";
  // Channels are counted from 0 inside and from 1 in print: channel 0 shows as 1.
  for (const auto& [channel, note] : held) std::cout << "note " << int(note) << " on channel " << channel + 1 << " ";
  std::cout << std::endl;
  return status;
}
