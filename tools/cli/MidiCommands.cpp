// The MIDI commands of waystation-cli, on the engine the window uses. Ports are chosen with
// --in/--out by name or part of a name, or --emulated for the built-in emulated synthesizer;
// nothing is ever sent to a made-up synthesizer unasked. Progress and the ports used go to
// stderr.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>


#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "cli/Commands.h"
#include "files/FileKind.h"
#include "cli/Json.h"
#include "files/ProgramFiles.h"
#include "library/OverwrittenPrograms.h"
#include "library/ProgramDifferences.h"
#include "midi/EmulatedSynth.h"
#include "platform/EndOnSignals.h"
#include "platform/FileAccess.h"
#include "model/Flavour.h"
#include "sysex/Message.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/Session.h"
#include "transfers/SingleWrite.h"

namespace ws::cli {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Which ports a command talks to, checked before anything else happens.
void RequirePorts(const Args& args, bool needInput) {
  const bool emulated = args.Has("--emulated");
  const bool named = args.Value("--in") || args.Value("--out");
  if (emulated && named) throw UsageError("--emulated and --in/--out exclude each other");
  if (emulated) return;
  if (!args.Value("--out") || (needInput && !args.Value("--in"))) {
    throw UsageError(needInput ? "needs --in NAME and --out NAME (the synthesizer's ports), or --emulated for "
                                 "the built-in emulated synthesizer"
                               : "needs --out NAME (the synthesizer's port), or --emulated for the built-in "
                                 "emulated synthesizer");
  }
}

// The name of the one port that equals or contains `wanted` (letter case aside).
// `whole`: the listing holds every MIDI system's ports (see PortListing).
QString ChoosePort(const QStringList& names, bool whole, const std::string& wanted, const char* direction) {
  const QString w = QString::fromStdString(wanted);
  if (names.contains(w)) return w;
  const QStringList matches = names.filter(w, Qt::CaseInsensitive);
  if (matches.size() == 1) return matches.front();
  if (matches.isEmpty()) {
    throw Failed(std::string("no MIDI ") + direction + " matches '" + wanted + "'" +
                 (whole ? "" : " (the JACK server made no client to list its ports with)"));
  }
  throw Failed(std::string("several MIDI ") + direction + "s match '" + wanted +
               "': " + matches.join(", ").toStdString());
}

std::chrono::milliseconds ReplyTimeout(const Args& args) {
  const auto value = args.Value("--timeout");
  if (!value) return 2s;
  double seconds = 0;
  std::size_t used = 0;
  try {
    seconds = std::stod(*value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != value->size() || !std::isfinite(seconds)) {
    throw UsageError("--timeout takes seconds, not '" + *value + "'");
  }
  if (seconds < 0.01 || seconds > 600) throw UsageError("--timeout takes 0.01 to 600 seconds");
  return std::chrono::milliseconds(std::lround(seconds * 1000));
}

FileKind ProgramFileKind(const fs::path& path) {
  const FileKind kind = KindOfFile(path);
  if (kind != FileKind::SysEx && kind != FileKind::NativeProgram) {
    throw UsageError("a program file ends in .syx or .vxp, not '" + path.filename().string() + "'");
  }
  return kind;
}

// Refuses, before anything is sent, an output file that could not be written afterwards.
void CheckCanCreate(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_directory(folder, ec)) {
    throw Failed("cannot create '" + path.string() + "': the folder '" + folder.string() + "' does not exist");
  }
  if (fs::is_directory(path, ec)) throw Failed("cannot create '" + path.string() + "': it is a folder");
  if (!MayCreateIn(folder)) {
    throw Failed("cannot create '" + path.string() + "': the folder is not writable");
  }
  if (fs::exists(path, ec) && !MayWrite(path)) {
    throw Failed("cannot write '" + path.string() + "': the file is read-only");
  }
}

fs::path OutputPath(const Args& args) {
  const auto out = args.Value("-o");
  if (!out || out->empty()) throw UsageError("needs -o FILE");
  return *out;
}

// What a command that fetches into the file -o names checks before a port opens: the ports it
// reads from, the file (a program file when it fetches a sound), that it can be created, and the
// reply timeout.
struct FetchInto {
  fs::path path;
  std::chrono::milliseconds timeout;
};

FetchInto CheckFetch(const Args& args, bool sound) {
  RequirePorts(args, true);
  FetchInto into{OutputPath(args), {}};
  if (sound) ProgramFileKind(into.path);
  into.timeout = ReplyTimeout(args);
  CheckCanCreate(into.path);
  return into;
}

// With no undo and no question, a file written over is kept as NAME~ first.
void SaidKept(const fs::path& path, const fs::path& kept) {
  if (!kept.empty()) std::cerr << "Kept the earlier " << path.string() << " as " << kept.string() << "\n";
}

void SaveProgram(const fs::path& path, const AStation& record, Flavour flavour) {
  ProgramFileKind(path);  // refuses anything but .syx and .vxp
  fs::path kept;
  Check(SaveProgramFileKeepingEarlier(path, record, flavour, kept));
  SaidKept(path, kept);
}

// The one line a command that succeeded prints: what it did, and where.
void Did(const std::string& what) { std::cerr << what << "\n"; }

std::string Where(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? path : absolute).string();
}

// ' "Warm Pad"' after what names the program; nothing for a program without a name (a dump
// carries none).
std::string Named(const AStation& record) {
  const std::string name = ProgramName(record);
  return name.empty() ? std::string() : " \"" + name + "\"";
}

AStation LoadProgram(const fs::path& path) {
  AStation record;
  InitProgram(record);
  Check(ProgramFileKind(path) == FileKind::NativeProgram ? LoadNativeProgramFile(path, record)
                                                         : LoadSysExProgramFile(path, record));
  return record;
}

// The machine's ports; a MIDI system that does not answer within a few seconds (a frozen JACK
// server) ends the command instead of hanging it. A JACK server that made no client to list
// with (its client table full, a busy machine just after another program's clients closed) is
// asked again for a while: its ports are there all the same.
MidiService::PortNames ListedPorts(const MidiService& midi) {
  constexpr std::chrono::seconds kLookLimit{5};
  constexpr std::chrono::seconds kRefusedLimit{20};
  constexpr auto kAskAgain = 200ms;
  const auto deadline = std::chrono::steady_clock::now() + kRefusedLimit;
  for (;;) {
    MidiService::PortNames names = midi.NamesWithin(kLookLimit);
    if (!names.answered) throw Failed("the MIDI system did not list its ports within 5 s (is the JACK server frozen?)");
    if (names.whole || std::chrono::steady_clock::now() + kAskAgain >= deadline) return names;
    std::this_thread::sleep_for(kAskAgain);
  }
}

// One MIDI command: an event loop, the engine, its ports, and waits that end by a signal, a
// failure or a deadline.
class MidiRun {
 public:
  MidiRun(const Args& args, bool needInput) : app_(argc_, argv_), session_(midi_) {
    QCoreApplication::setApplicationName(QStringLiteral("Waystation"));  // the window's data folder
    // --timeout is how long any reply, or the echo of a dump, may take; refused before a port opens.
    TransferTimings timings = session_.Transfers().Timings();
    timings.replyTimeout = ReplyTimeout(args);
    timings.askWhileSending = args.Has("--ask-while-sending");
    session_.Transfers().SetTimings(timings);
    const Flavour flavour = args.ChosenFlavour();
    SetEditorFlavour(flavour);
    session_.SetFlavour(flavour);
    QString in, out;
    if (args.Has("--emulated")) {
      const QString emulated = flavour == Flavour::KStation ? kEmulatedKStationPort : kEmulatedAStationPort;
      out = emulated;
      if (needInput) in = emulated;
    } else {
      const MidiService::PortNames names = ListedPorts(midi_);
      out = ChoosePort(names.outputs, names.whole, *args.Value("--out"), "output");
      if (needInput) in = ChoosePort(names.inputs, names.whole, *args.Value("--in"), "input");
    }
#ifdef WAYSTATION_TEST_HOOKS
    // Loses every nth message before the MIDI system takes it, as a loaded JACK server may.
    if (const char* every = std::getenv("WAYSTATION_TEST_LOSE_EVERY")) midi_.SetLoseEvery(std::atoi(every));
    // The emulated synthesizer's cables this many microseconds a byte, so that a test can stop a
    // read in the middle.
    if (const char* byteTime = std::getenv("WAYSTATION_TEST_EMULATED_BYTE_US")) {
      midi_.Emulator(flavour).SetByteTime(std::chrono::microseconds(std::atoi(byteTime)));
    }
#endif
    if (const Status connected = session_.Connect(in, out); !connected) throw Failed(connected.error);
    std::cerr << "waystation-cli: ";
    if (needInput) std::cerr << "input '" << in.toStdString() << "', ";
    std::cerr << "output '" << out.toStdString() << "'\n";
    QObject::connect(&session_.Transfers(), &Transfers::errorOccurred, &loop_,
                     [this](const QString& e) { Fail(e.toStdString()); });
    // A port that went (the synthesizer switched off, its client gone) ends the command; what a
    // transfer under way says of it comes first.
    QObject::connect(&midi_, &MidiService::portLost, &loop_, [this](const QString& text) {
      session_.LosePorts(text);
      Fail(text.toStdString());
    });
    QObject::connect(&session_.Transfers(), &Transfers::noticed, &loop_,
                     [](const QString& text) { std::cerr << text.toStdString() << "\n"; });
  }
  ~MidiRun() { session_.Disconnect(); }

  ws::Session& Session() { return session_; }
  ws::Transfers& Transfers() { return session_.Transfers(); }

  // Done before the wait starts ends the next wait at once.
  // The output, as the line that says what was sent names it.
  std::string Output() const { return "output '" + midi_.OutputName().toStdString() + "'"; }

  void Done() {
    done_ = true;
    loop_.quit();
  }
  void Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
    loop_.quit();
  }

  // Runs until Done or Fail; the deadline fails with `silence` (none when zero).
  void Wait(std::chrono::milliseconds deadline, const std::string& silence) {
    if (!failure_.empty()) throw Failed(failure_);
    if (std::exchange(done_, false)) return;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop_, [&] { Fail(silence); });
    if (deadline.count() > 0) timer.start(deadline);
    loop_.exec();
    done_ = false;
    if (!failure_.empty()) throw Failed(failure_);
  }

  // Returns once everything queued has left the cable; a refusal or a failed send throws.
  void Sent(const Status& refusal) {
    Check(refusal);
    EngineTimer wireTimer(midi_.Clock(), [this] { Done(); });
    const auto armWhenOut = [&] {
#ifdef WAYSTATION_TEST_HOOKS
      // Arms late, as a loaded machine may, so tests see the timer still fire.
      if (const char* late = std::getenv("WAYSTATION_TEST_ARM_DELAY_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(late)));
      }
#endif
      wireTimer.StartAt(midi_.WireIdleAt());
    };
    QObject::connect(&session_.Queue(), &OutgoingQueue::drained, &loop_, armWhenOut);
    if (session_.Queue().IsEmpty()) armWhenOut();
    Wait(10s, "the message did not leave within 10 s");
  }

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "waystation-cli";
  static inline char* argv_[] = {name_, nullptr};

  QCoreApplication app_;
  MidiService midi_;
  ws::Session session_;
  QEventLoop loop_;
  std::string failure_;
  bool done_ = false;
  // Ctrl+C ends the wait like a failure: the ports close, the send under way ending first so no
  // message is cut off half-way, and a Set All names what it sent.
  EndOnSignals ending_{[this](const char* signalName) { Fail(std::string("stopped by ") + signalName); }};
};

const std::string kNoReply = "no reply from the synthesizer";

// The --report file, checked before anything is sent.
std::optional<fs::path> ReportPath(const Args& args) {
  const auto report = args.Value("--report");
  if (!report) return std::nullopt;
  if (report->empty()) throw UsageError("--report needs a file name");
  CheckCanCreate(*report);
  return fs::path(*report);
}

// Every slot's state from the transfer as a JSON list: [{"program": 100, "state": "received"}, ...].
void WriteSlotReport(const fs::path& path, const SlotStates& states) {
  JsonWriter json;
  json.BeginArray();
  for (int slot = 0; slot < kProgramCount; ++slot) {
    json.BeginObject();
    json.Number("program", ProgramOfSlot(slot));
    const QString name = SlotStateName(states.State(slot));
    json.String("state", name.isEmpty() ? "none" : name.toStdString());
    json.EndObject();
  }
  json.EndArray();
  Check(WriteFileAtomically(path, json.Text() + "\n"));
}

// Runs a bulk transfer; whether it completes or not, prints what it did to the slots in one line
// and writes the --report file.
template <class Transfer>
// `instead`, when it gives a text, is said in place of the summary.
void ReportingSlots(MidiRun& run, const char* what, const std::optional<fs::path>& report, Transfer transfer,
                    const std::function<std::string()>& instead = {}) {
  const auto summarise = [&] {
    const SlotStates& states = run.Transfers().States();
    if (const std::string text = instead ? instead() : std::string(); !text.empty()) {
      std::cerr << what << ": " << text << "\n";
      if (report) WriteSlotReport(*report, states);
      return;
    }
    std::cerr << what << ": " << states.Summary().toStdString();
    if (const std::uint64_t repeated = run.Session().Queue().Repeated(); repeated > 0) {
      std::cerr << " (" << repeated << (repeated == 1 ? " dump" : " dumps") << " sent again, unheard the first time)";
    }
    std::cerr << "\n";
    if (report) WriteSlotReport(*report, states);
  };
  try {
    transfer();
  } catch (const Failed&) {
    summarise();
    throw;
  }
  summarise();
}

void Progress(const char* what, int value, int total = kProgramCount) {
  std::cerr << what << ": " << value << "/" << total << "\n";
}

}  // namespace

void RunPorts(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  int argc = 1;
  char name[] = "waystation-cli";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  MidiService midi;
  const MidiService::PortNames names = ListedPorts(midi);
  std::cout << "inputs:\n";
  for (const QString& n : names.inputs) std::cout << "  " << n.toStdString() << "\n";
  std::cout << "outputs:\n";
  for (const QString& n : names.outputs) std::cout << "  " << n.toStdString() << "\n";
}

void RunGetCurrent(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  const FetchInto into = CheckFetch(args, true);
  MidiRun run(args, true);
  QObject::connect(&run.Session().Dispatcher(), &Dispatcher::currentSoundArrived, [&] { run.Done(); });
  Check(run.Transfers().RequestCurrentSound());
  run.Wait(into.timeout, kNoReply);
  const AStation& current = run.Session().Library().ProgramBuffer();
  SaveProgram(into.path, current, run.Session().ServedFlavour());
  Did("Current sound" + Named(current) + " saved to " + Where(into.path));
}

void RunGetProgram(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a program number");
  const int number = ProgramNumber(args.positional[0]);
  const FetchInto into = CheckFetch(args, true);
  MidiRun run(args, true);
  const int slot = SlotOfProgram(number);
  QObject::connect(&run.Session().Dispatcher(), &Dispatcher::programArrived, [&](int arrived) {
    if (arrived == slot) run.Done();
  });
  Check(run.Transfers().RequestProgram(number));
  run.Wait(into.timeout, kNoReply);
  const AStation& program = run.Session().Library().Slot(slot);
  SaveProgram(into.path, program, run.Session().ServedFlavour());
  Did("Program " + std::to_string(number) + Named(program) + " saved to " + Where(into.path));
}

void RunGetGlobals(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  const FetchInto into = CheckFetch(args, false);
  MidiRun run(args, true);
  QObject::connect(&run.Session().Dispatcher(), &Dispatcher::globalsArrived, [&] { run.Done(); });
  Check(run.Transfers().RequestGlobals());
  run.Wait(into.timeout, kNoReply);
  fs::path kept;
  Check(SaveGlobalsDumpFileKeepingEarlier(into.path, run.Session().Library().Globals(), run.Session().ServedFlavour(), kept));
  SaidKept(into.path, kept);
  Did("Global settings saved to " + Where(into.path));
}

void RunGetAll(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  RequirePorts(args, true);
  const auto path = OutputPath(args);
  if (KindOfFile(path) != FileKind::Library) throw UsageError("a library file ends in .asa");
  CheckCanCreate(path);
  const auto report = ReportPath(args);
  // An earlier copy of the library is what the summary compares the programs that arrive with.
  auto earlier = std::make_unique<ProgramMemory>();
  GlobalsRecord earlierGlobals;
  std::error_code ec;
  const bool compare = fs::exists(path, ec) && LoadLibraryFile(path, earlierGlobals, *earlier);
  MidiRun run(args, true);
  Transfers& t = run.Transfers();
  if (compare) run.Session().Library().SetMemory(*earlier);
  t.States().SetComparing(compare);
  bool globalsArrived = false;
  QObject::connect(&run.Session().Dispatcher(), &Dispatcher::globalsArrived, [&] { globalsArrived = true; });
  QObject::connect(&t, &Transfers::progressChanged, [](int v) {
    if (v % 40 == 0 && v > 0) Progress("Get All", v);
  });
  QObject::connect(&t, &Transfers::getAllFinished, [&] { run.Done(); });
  QObject::connect(&t, &Transfers::getAllStalled, [&](const QString& text) { run.Fail(text.toStdString()); });
  ReportingSlots(run, "Get All", report, [&] {
    Check(t.StartGetAll());
    run.Wait(0ms, {});  // the stall watch ends a silent Get All
  });
  if (!globalsArrived) throw Failed("the global settings did not arrive");
  Check(SaveLibrary(path, run.Session().Library().Globals(), run.Session().Library().Memory()));
}

// What this synthesizer (--out) is known to hold, from the record kept in the data folder; the
// port need not be there.
std::unique_ptr<KnownPrograms> RecordedPrograms(const Args& args) {
  if (args.Has("--emulated")) {
    throw UsageError("the emulated synthesizer starts afresh each run: it has no record to compare with");
  }
  if (!args.Value("--out")) throw UsageError("--record needs --out NAME: whose record to compare with");
  int argc = 1;
  char name[] = "waystation-cli";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Waystation"));
  const Flavour flavour = args.ChosenFlavour();
  QString port = QString::fromStdString(*args.Value("--out"));
  {
    MidiService midi;
    const MidiService::PortNames names = ListedPorts(midi);
    // An unplugged synthesizer is named as its port was.
    if (!names.outputs.filter(port, Qt::CaseInsensitive).isEmpty()) {
      port = ChoosePort(names.outputs, names.whole, *args.Value("--out"), "output");
    }
  }
  const fs::path file = SynthMemoryFile(SynthMemoryFolder(), flavour, port);
  std::error_code ec;
  if (!fs::exists(file, ec)) throw Trouble("no record of what '" + port.toStdString() + "' holds: " + file.string());
  SynthMemory record;
  if (const Status opened = record.Open(QStringLiteral("record"), file); !opened) throw Trouble(opened.error);
  return std::make_unique<KnownPrograms>(record.Programs());
}

// Every program of the synthesizer against the library's, by their parameters: what a Set All
// of the library would change.
void RunCompare(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a library file");
  const bool fromRecord = args.Has("--record");
  if (!fromRecord) RequirePorts(args, true);
  const fs::path libraryPath = args.positional[0];
  if (KindOfFile(libraryPath) != FileKind::Library) throw UsageError("a library file ends in .asa");
  const bool json = args.Has("--json");
  auto library = std::make_unique<ProgramMemory>();
  auto synth = std::make_unique<KnownPrograms>();
  try {
    GlobalsRecord globals;
    Check(LoadLibraryFile(libraryPath, globals, *library));
    if (fromRecord) {
      synth = RecordedPrograms(args);
    } else {
      MidiRun run(args, true);
      Transfers& t = run.Transfers();
      t.States().SetComparing(false);
      QObject::connect(&t, &Transfers::progressChanged, [](int v) {
        if (v % 40 == 0 && v > 0) Progress("Get All", v);
      });
      QObject::connect(&t, &Transfers::getAllFinished, [&] { run.Done(); });
      QObject::connect(&t, &Transfers::getAllStalled, [&](const QString& text) { run.Fail(text.toStdString()); });
      Check(t.StartGetAll());
      run.Wait(0ms, {});  // the stall watch ends a silent Get All
      *synth = t.Synth().Programs();
    }
  } catch (const Failed& e) {
    throw Trouble(e.Reasons());
  }
  JsonWriter out;
  out.BeginObject();
  out.BeginArray("differ");
  std::vector<int> differ;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    const AStation& mine = (*library)[static_cast<std::size_t>(slot)];
    const KnownProgram& theirs = (*synth)[static_cast<std::size_t>(slot)];
    if (theirs.Known() && mine.params == theirs.params) continue;
    const int number = ProgramOfSlot(slot);
    differ.push_back(number);
    long shown = 0;
    if (theirs.Known()) {
      AStation held;
      held.params = theirs.params;
      for (const ParameterDifference& d : ProgramDifferences(mine, held)) shown += d.field >= 0 ? 1 : 0;
    }
    const std::string name = ProgramName(mine);
    if (json) {
      out.BeginObject();
      out.Number("program", number);
      out.String("name", name);
      if (theirs.Known()) {
        out.Number("parameters", shown);
      } else {
        out.String("synthesizer", "unknown");
      }
      out.EndObject();
      continue;
    }
    std::cout << number << (theirs.Known() ? " differs" : " is not known") << (name.empty() ? std::string() : ": " + name);
    if (theirs.Known()) {
      std::cout << " ("
                << (shown == 0 ? std::string("only in bits no control shows")
                               : std::to_string(shown) + (shown == 1 ? " parameter" : " parameters"))
                << ")";
    }
    std::cout << "\n";
  }
  out.EndArray();
  const int same = kProgramCount - static_cast<int>(differ.size());
  out.Number("same", same);
  out.EndObject();
  std::string summary = std::to_string(same) + " same";
  if (!differ.empty()) {
    summary += ", " + std::to_string(differ.size()) + " differ: ";
    for (std::size_t i = 0; i < differ.size(); ++i) summary += (i == 0 ? "" : ", ") + std::to_string(differ[i]);
  }
  if (json) {
    std::cout << out.Text() << "\n";
  } else {
    std::cout << summary << "\n";
  }
  if (!differ.empty()) throw Failed(std::to_string(differ.size()) + " of 400 programs differ from the synthesizer's");
}

// Fails with the report when a verify found a difference; prints it when all matched.
void ReportVerify(MidiRun& run) {
  QObject::connect(&run.Transfers(), &Transfers::verifyFinished, [&run](bool matches, const QString& report) {
    if (!matches) {
      run.Fail(report.toStdString());
      return;
    }
    std::cerr << report.toStdString() << "\n";
    run.Done();
  });
}

void RunSetCurrent(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a program file");
  const bool verify = args.Has("--verify");
  RequirePorts(args, verify);
  const AStation record = LoadProgram(args.positional[0]);
  MidiRun run(args, verify);
  if (verify) {
    ReportVerify(run);
    Check(run.Transfers().SendCurrentSound(record, true));
    run.Wait(0ms, {});  // an unanswered read back is reported by the engine
  } else {
    run.Sent(run.Transfers().SendCurrentSound(record));
  }
  Did("Current sound" + Named(record) + " sent to " + run.Output());
}

// With an input, what a write goes over is read and kept first, as in the window; with --out
// alone it is written over without a copy. A read or a copy that fails writes nothing: there is
// nobody to ask.
bool CanKeep(const Args& args) { return args.Has("--emulated") || args.Value("--in").has_value(); }

SingleWrite::WriteAnyway WithoutAsking(MidiRun& run) {
  return [&run](const NotKept& notKept, const std::function<void(bool)>& answer) {
    const bool globals = notKept.number == kOverwrittenGlobals;
    const std::string reason = notKept.reason.toStdString();
    const std::string what = globals ? "the global settings" : "program " + std::to_string(notKept.number);
    switch (notKept.cause) {
      case NotKept::Cause::NoInput:
        std::cerr << (globals ? std::string("The global settings are") : "Program " + std::to_string(notKept.number) + " is")
                  << " written over without a copy; give --in to keep one\n";
        answer(true);
        return;
      case NotKept::Cause::ReadFailed:
        run.Fail(what + " could not be read to keep it, nothing was written: " + reason);
        return;
      case NotKept::Cause::NotSaved:
        run.Fail(what + " could not be kept, nothing was written: " + reason);
        return;
    }
  };
}

// Keeps what program `number` (kOverwrittenGlobals: the global settings) held, then writes; with
// `verify` the write is read back.
void WriteKeeping(MidiRun& run, bool verify, const std::function<Status(SingleWrite&)>& start) {
  SingleWrite write(run.Session(), WithoutAsking(run));
  QObject::connect(&write, &SingleWrite::failed, [&run](const QString& e) { run.Fail(e.toStdString()); });
  QObject::connect(&write, &SingleWrite::written, [&run, verify](int number, const fs::path& kept) {
    if (!kept.empty()) {
      std::cerr << (number == kOverwrittenGlobals ? std::string("Kept the global settings as they were: ")
                                                  : "Kept program " + std::to_string(number) + " as it was: ")
                << kept.string() << "\n";
    }
    if (!verify) run.Done();
  });
  if (verify) ReportVerify(run);
  Check(start(write));
  run.Wait(0ms, {});  // the engine ends an unanswered read
  if (!verify) run.Sent(Status::Ok());
}

void RunSetProgram(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("needs a program number and a program file");
  const bool verify = args.Has("--verify");
  RequirePorts(args, verify);
  const int number = ProgramNumber(args.positional[0]);
  const AStation record = LoadProgram(args.positional[1]);
  MidiRun run(args, verify || CanKeep(args));
  WriteKeeping(run, verify, [&](SingleWrite& write) { return write.Start(number, record, verify); });
  Did("Program " + std::to_string(number) + Named(record) + " sent to " + run.Output());
}

void RunSetGlobals(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a globals dump file");
  RequirePorts(args, false);
  GlobalsRecord globals;
  Check(LoadGlobalsDumpFile(args.positional[0], globals));
  MidiRun run(args, CanKeep(args));
  WriteKeeping(run, false, [&](SingleWrite& write) { return write.StartGlobals(globals); });
  Did("Global settings sent to " + run.Output());
}

void RunSetAll(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a library file");
  const bool changedOnly = args.Has("--changed");
  const bool readFirst = args.Has("--read-first");
  if (readFirst && !changedOnly) throw UsageError("--read-first goes with --changed");
  if (args.Has("--overwrite-changed-on-synth") && !readFirst) {
    throw UsageError("--overwrite-changed-on-synth goes with --read-first");
  }
  if (!args.Has("--yes")) {
    throw UsageError(changedOnly ? "this overwrites the programs of the synthesizer that differ from the library; add --yes"
                                 : "this overwrites all 400 programs of the synthesizer; add --yes");
  }
  // --backup alone: a dated file in the data folder, where the window keeps its backups.
  const auto backupOption = args.Value("--backup");
  const bool backup = backupOption.has_value();
  const fs::path backupFile = backupOption.value_or("");
  if (!backupFile.empty() && KindOfFile(backupFile) != FileKind::Library) {
    throw UsageError("a backup is a library file ending in .asa");
  }
  const bool verify = args.Has("--verify");
  const bool reads = verify || backup || readFirst;
  RequirePorts(args, reads);
  GlobalsRecord globals;
  auto memory = std::make_unique<ProgramMemory>();
  Check(LoadLibraryFile(args.positional[0], globals, *memory));
  if (!backupFile.empty()) CheckCanCreate(backupFile);
  const auto reportPath = ReportPath(args);
  // Set Changed reads a little to tell whether the record describes the synthesizer connected.
  MidiRun run(args, reads || (changedOnly && CanKeep(args)));
  run.Session().Library().SetMemory(*memory);
  Transfers& t = run.Transfers();
  QObject::connect(&t, &Transfers::progressChanged, [&t, backup, changedOnly](int v) {
    if (v % 40 == 0 && v > 0) {
      const char* what = t.Running() == BulkTransfer::Backup ? (backup ? "Backup" : "Read first")
                         : t.Verifying()                         ? "Verify"
                         : changedOnly                           ? "Set Changed"
                                                                 : "Set All";
      Progress(what, v * t.ProgressTotal() / kProgramCount, t.ProgressTotal());
    }
  });
  QObject::connect(&t, &Transfers::verifyFinished, [&run](bool matches, const QString& report) {
    if (matches) {
      std::cerr << report.toStdString() << "\n";
    } else {
      run.Fail(report.toStdString());
    }
  });
  BackedUpSetAll setAll(run.Session());
  QObject::connect(&t, &Transfers::setAllFinished, [&](bool completed) {
    if (completed) {
      if (!verify && !changedOnly) Progress("Set All", kProgramCount);
      run.Done();
    } else {
      run.Fail(changedOnly ? "Set Changed did not complete" : "Set All did not complete");
    }
  });
  bool nothingToWrite = false;
  QObject::connect(&setAll, &BackedUpSetAll::nothingToWrite, [&] {
    nothingToWrite = true;
    run.Done();
  });
  QObject::connect(&setAll, &BackedUpSetAll::recordNotTrusted,
                   [](const QString& text) { std::cerr << text.toStdString() << "\n"; });
  QObject::connect(&setAll, &BackedUpSetAll::changedOnSynth, [&](const std::vector<int>& numbers) {
    std::string list;
    for (int n : numbers) list += (list.empty() ? "" : ", ") + std::to_string(n);
    if (args.Has("--overwrite-changed-on-synth")) {
      std::cerr << "Writing over programs changed on the synthesizer: " << list << "\n";
      setAll.Proceed();
      return;
    }
    setAll.Abandon();
    run.Fail("changed on the synthesizer since last known, and different from the library: " + list +
             "; nothing was written (--overwrite-changed-on-synth writes over them)");
  });
  QObject::connect(&setAll, &BackedUpSetAll::backedUp, [&run](const fs::path& file, const fs::path& earlier) {
    if (!earlier.empty()) std::cerr << "Kept the earlier " << file.string() << " as " << earlier.string() << "\n";
    std::cerr << "Backup: " << file.string() << "\n";
    run.Done();
  });
  QObject::connect(&setAll, &BackedUpSetAll::backupFailed, [&run](const QString& reason, bool) {
    run.Fail("backup failed, nothing was written: " + reason.toStdString());
  });
  QObject::connect(&setAll, &BackedUpSetAll::refused, [&run](const QString& text) { run.Fail(text.toStdString()); });
  const auto start = [&](bool withBackup) {
    return changedOnly ? setAll.StartChanged(readFirst, withBackup, verify, backupFile)
                       : setAll.Start(withBackup, verify, backupFile);
  };
  if (backup) {
    Check(start(true));
    run.Wait(0ms, {});  // the backup is saved, and Set All has started
  }
  ReportingSlots(run, changedOnly ? "Set Changed" : "Set All", reportPath, [&] {
    if (!backup) Check(start(false));
    // Set Changed may have found nothing to write already, while the backup was read.
    if (!nothingToWrite) run.Wait(0ms, {});
    if (nothingToWrite) return;
    if (changedOnly) {
      std::string list;
      for (int slot : setAll.Pairs()) {
        list += (list.empty() ? "" : ", ") + std::to_string(ProgramOfSlot(slot)) + "–" + std::to_string(ProgramOfSlot(slot + 1));
      }
      if (setAll.Pairs().size() == kProgramCount / 2) {
        std::cerr << "Set Changed wrote all 200 pairs: none was known to hold what the library holds\n";
      } else {
        std::cerr << "Set Changed wrote " << setAll.Pairs().size() << (setAll.Pairs().size() == 1 ? " pair: " : " pairs: ")
                  << list << "\n";
      }
    }
  }, [&] { return nothingToWrite ? "nothing to write, the synthesizer holds every program of the library" : ""; });
}

}  // namespace ws::cli
