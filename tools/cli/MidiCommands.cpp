// The MIDI commands of waystation-cli, on the session engine the window uses. Ports are chosen
// with --in/--out by name or part of a name; without them the emulated synthesizer of the
// flavour answers. Progress goes to stderr.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "cli/Commands.h"
#include "files/ProgramFiles.h"
#include "midi/Session.h"
#include "model/Flavour.h"

namespace ws::cli {
namespace {

using namespace std::chrono_literals;

struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Check(const Status& status) {
  if (!status) throw Failed(status.error);
}

// The name of the one port that equals or contains `wanted` (letter case aside).
QString ChoosePort(const std::function<QStringList()>& list,
                   const std::optional<std::string>& wanted, const QString& fallback,
                   const char* direction) {
  if (!wanted) return fallback;
  const QStringList names = list();
  const QString w = QString::fromStdString(*wanted);
  if (names.contains(w)) return w;
  const QStringList matches = names.filter(w, Qt::CaseInsensitive);
  if (matches.size() == 1) return matches.front();
  if (matches.isEmpty()) {
    throw Failed(std::string("no MIDI ") + direction + " matches '" + *wanted + "'");
  }
  throw Failed(std::string("several MIDI ") + direction + "s match '" + *wanted +
               "': " + matches.join(", ").toStdString());
}

std::chrono::milliseconds Timeout(const Args& args) {
  const auto value = args.Value("--timeout");
  if (!value) return 2s;
  double seconds = 0;
  try {
    seconds = std::stod(*value);
  } catch (const std::exception&) {
    throw UsageError("--timeout takes seconds, not '" + *value + "'");
  }
  if (!(seconds > 0 && seconds <= 3600)) throw UsageError("--timeout takes 0 to 3600 seconds");
  return std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

int ProgramNumber(const std::string& text) {
  try {
    std::size_t used = 0;
    const int n = std::stoi(text, &used);
    if (used == text.size() && n >= kFirstProgram && n <= kLastProgram) return n;
  } catch (const std::exception&) {
  }
  throw UsageError("program numbers are 100 to 499, not '" + text + "'");
}

bool IsNativeFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".vxp";
}

void SaveProgram(const std::filesystem::path& path, const AStation& record, int flavour) {
  Check(IsNativeFile(path) ? SaveNativeProgramFile(path, record)
                           : SaveSysExProgramFile(path, record, flavour));
}

void LoadProgram(const std::filesystem::path& path, AStation& record) {
  Check(IsNativeFile(path) ? LoadNativeProgramFile(path, record)
                           : LoadSysExProgramFile(path, record));
}

std::filesystem::path OutputPath(const Args& args) {
  const auto out = args.Value("-o");
  if (!out || out->empty()) throw UsageError("needs -o FILE");
  return *out;
}

// One MIDI command: an event loop, the session, its ports, and waits that end by a signal, a
// failure or a timeout.
class MidiRun {
 public:
  MidiRun(const Args& args, bool needInput) : app_(argc_, argv_), session_(midi_) {
    const int flavour = args.Flavour();
    SetEditorFlavour(flavour);
    session_.SetFlavour(flavour);
    const QString emulated = flavour == kFlavourKStation ? kEmulatedKStationPort
                                                          : kEmulatedAStationPort;
    const QString out =
        ChoosePort([this] { return midi_.OutputNames(); }, args.Value("--out"), emulated, "output");
    const QString in = needInput ? ChoosePort([this] { return midi_.InputNames(); },
                                              args.Value("--in"), emulated, "input")
                                 : QString();
    if (const QString e = session_.Connect(in, out); !e.isEmpty()) throw Failed(e.toStdString());
    QObject::connect(&session_, &Session::errorOccurred, &loop_, [this](const QString& e) {
      Fail(e.toStdString());
    });
  }
  ~MidiRun() { session_.Disconnect(); }

  Session& session() { return session_; }

  void Done() { loop_.quit(); }
  void Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
    loop_.quit();
  }

  // Runs until Done or Fail; a timeout fails with `silence`.
  void Wait(std::chrono::milliseconds timeout, const std::string& silence) {
    if (!failure_.empty()) throw Failed(failure_);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop_, [&] { Fail(silence); });
    if (timeout.count() > 0) timer.start(timeout);
    loop_.exec();
    if (!failure_.empty()) throw Failed(failure_);
  }

  // Sends and returns once the message has left the cable.
  void Sent(bool ok) {
    if (!ok) throw Failed(failure_);
    const auto left = midi_.WireIdleAt() - MidiClock::now();
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(left) + 1ms, &loop_,
                       [this] { Done(); });
    Wait(0ms, {});
  }

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "waystation-cli";
  static inline char* argv_[] = {name_, nullptr};

  QCoreApplication app_;
  MidiService midi_;
  Session session_;
  QEventLoop loop_;
  std::string failure_;
};

const std::string kNoReply = "no reply from the synthesizer";

void Progress(const char* what, int value) {
  std::cerr << what << ": " << value << "/400\n";
}

}  // namespace

int RunPorts(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  int argc = 1;
  char name[] = "waystation-cli";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  MidiService midi;
  std::cout << "inputs:\n";
  for (const QString& n : midi.InputNames()) std::cout << "  " << n.toStdString() << "\n";
  std::cout << "outputs:\n";
  for (const QString& n : midi.OutputNames()) std::cout << "  " << n.toStdString() << "\n";
  return kExitOk;
}

int RunGetCurrent(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  const auto path = OutputPath(args);
  MidiRun run(args, true);
  Session& s = run.session();
  QObject::connect(&s, &Session::programBufferToControls, [&] { run.Done(); });
  if (!s.RequestCurrentSound()) run.Wait(0ms, {});
  run.Wait(Timeout(args), kNoReply);
  SaveProgram(path, s.ProgramBuffer(), s.Flavour());
  return kExitOk;
}

int RunGetProgram(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a program number");
  const int number = ProgramNumber(args.positional[0]);
  const auto path = OutputPath(args);
  MidiRun run(args, true);
  Session& s = run.session();
  const int slot = number - kFirstProgram;
  QObject::connect(&s, &Session::updateProgramRow, [&](int updated) {
    if (updated == slot) run.Done();
  });
  if (!s.RequestProgram(number)) run.Wait(0ms, {});
  run.Wait(Timeout(args), kNoReply);
  SaveProgram(path, s.Slots()[slot], s.Flavour());
  return kExitOk;
}

int RunGetGlobals(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  const auto path = OutputPath(args);
  MidiRun run(args, true);
  Session& s = run.session();
  QObject::connect(&s, &Session::globalsToControls, [&] { run.Done(); });
  if (!s.RequestGlobals()) run.Wait(0ms, {});
  run.Wait(Timeout(args), kNoReply);
  const Bytes dump = GlobalsDumpMessage(s.Globals(), s.Flavour());
  Check(WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(dump.data()), dump.size())));
  return kExitOk;
}

int RunGetAll(const Args& args) {
  if (!args.positional.empty()) throw UsageError("takes no arguments");
  const auto path = OutputPath(args);
  MidiRun run(args, true);
  Session& s = run.session();
  SessionTimings timings;
  timings.stallTimeout = Timeout(args);
  s.SetTimings(timings);
  bool globalsArrived = false;
  QObject::connect(&s, &Session::globalsToControls, [&] { globalsArrived = true; });
  QObject::connect(&s, &Session::progressChanged, [](int v) {
    if (v % 40 == 0 && v > 0) Progress("Get All", v);
  });
  QObject::connect(&s, &Session::getAllFinished, [&] { run.Done(); });
  QObject::connect(&s, &Session::getAllStalled, [&](const QString& text) { run.Fail(text.toStdString()); });
  if (!s.StartGetAll()) run.Wait(0ms, {});
  run.Wait(0ms, {});  // the stall watch ends a silent Get All
  if (!globalsArrived) throw Failed("the global settings did not arrive");
  Check(SaveLibraryFile(path, s.Globals(), s.Slots()));
  return kExitOk;
}

int RunSetCurrent(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a program file");
  MidiRun run(args, false);
  Session& s = run.session();
  LoadProgram(args.positional[0], s.ProgramBuffer());
  run.Sent(s.SendCurrentSound());
  return kExitOk;
}

int RunSetProgram(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("needs a program number and a program file");
  const int number = ProgramNumber(args.positional[0]);
  MidiRun run(args, false);
  Session& s = run.session();
  LoadProgram(args.positional[1], s.ProgramBuffer());
  run.Sent(s.SendProgram(number));
  return kExitOk;
}

int RunSetGlobals(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a globals dump file");
  std::string bytes;
  std::uintmax_t size = 0;
  Check(ReadFilePrefix(args.positional[0], kPairDumpSize + 1, bytes, size));
  const auto* data = reinterpret_cast<const Byte*>(bytes.data());
  const bool dataOk = std::all_of(bytes.begin() + 1, bytes.end() - 1,
                                  [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (size != kPairDumpSize || !CheckSysExAnyFlavour(data, bytes.size()) || data[7] != GlobalsDump ||
      !dataOk) {
    throw Failed("'" + args.positional[0] + "' is not a 270-byte globals dump");
  }
  MidiRun run(args, false);
  Session& s = run.session();
  std::copy_n(data + kSysExDataOffset, kGlobalsSize, s.Globals().bytes.begin());
  run.Sent(s.SendGlobals());
  return kExitOk;
}

int RunSetAll(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("needs a library file");
  if (!args.Has("--yes")) {
    throw UsageError("this overwrites all 400 programs of the synthesizer; add --yes");
  }
  MidiRun run(args, false);
  Session& s = run.session();
  Check(LoadLibraryFile(args.positional[0], s.Globals(), s.Slots()));
  QObject::connect(&s, &Session::progressChanged, [](int v) {
    if (v % 40 == 0 && v > 0) Progress("Set All", v);
  });
  QObject::connect(&s, &Session::setAllFinished, [&](bool completed) {
    if (completed) {
      Progress("Set All", 400);
      run.Done();
    }
  });
  if (!s.StartSetAll()) throw Failed("Set All could not start");
  run.Wait(0ms, {});
  return kExitOk;
}

}  // namespace ws::cli
