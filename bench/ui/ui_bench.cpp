// Window benchmark, offscreen. Prints:
//  - start to first painted window, for the main window and, measured the same way in the same
//    run, for an empty QMainWindow (each in a fresh process, from main() to the first paint;
//    median of several runs), in wall time and in the processor time the process used, which
//    other work on a busy machine does not stretch;
//  - the same for an empty QMainWindow with one line of text, which loads the font database as
//    every window with text must: the floor the main window cannot go below;
//  - the peak resident memory of the process that showed the main window;
//  - the time of ProgramBufferToControls for a whole record;
//  - the time of RebuildProgramList for 400 rows (alone, and with the list's repaint), and of a
//    sort on a column (a header click), each the median of many;
//  - the time to undo (or redo) a Load All and a Get All of 400 records, the list shown.
//
// Usage: ui_bench [runs]        (ui_bench --child empty|text|form is its own child process)

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "library/ProgramRow.h"
#include "midi/MidiService.h"
#include "model/ParameterMap.h"
#include "transfers/Session.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/CompactStyle.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/common/UndoHistory.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/librarian/ListCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

class FirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void UseEditorLook() {
  QApplication::setStyle(new ws::ui::CompactStyle);
  QApplication::setFont(ws::ui::EditorFont());
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double ProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One start: main() to the first paint of the window; prints "<ms> <peak MB> <processor ms>".
int Child(const char* what, Clock::time_point start, int argc, char** argv) {
  QApplication application(argc, argv);
  UseEditorLook();
  std::unique_ptr<ws::MidiService> midi;
  std::unique_ptr<ws::Session> session;
  ws::ui::Rooms rooms;
  std::unique_ptr<QWidget> window;
  if (std::strcmp(what, "form") == 0) {
    midi = std::make_unique<ws::MidiService>();
    session = std::make_unique<ws::Session>(*midi);
    window = std::make_unique<ws::ui::MainWindow>(*session, rooms);
  } else {
    auto* main = new QMainWindow;
    main->resize(1018, 739);
    if (std::strcmp(what, "text") == 0) main->setCentralWidget(new QLabel(QStringLiteral("Program Buffer")));
    window.reset(main);
  }
  FirstPaint paint;
  window->installEventFilter(&paint);
  window->show();
  while (!paint.painted) QApplication::processEvents(QEventLoop::AllEvents, 1);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%.2f %.1f %.2f\n", ms, PeakResidentMb(), ProcessorMs());
  return 0;
}

struct Start {
  double ms = 0;
  double peakMb = 0;
  double processorMs = 0;
};

Start RunChild(const QString& self, const char* what) {
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(self, {QStringLiteral("--child"), QString::fromLatin1(what)});
  child.waitForFinished(60000);
  Start s;
  std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &s.ms, &s.peakMb, &s.processorMs);
  return s;
}

// The median time of `op` in microseconds.
template <class Op>
double MedianMicroseconds(int rounds, Op op) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    op(i);
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

ws::AStation VariedRecord(unsigned seed) {
  ws::AStation r;
  for (std::size_t i = 0; i < r.params.size(); ++i) {
    r.params[i] = static_cast<ws::Byte>((i * 37 + seed * 11) % 128);
  }
  ws::SetProgramName(r, seed % 2 ? "Warm Pad" : "Bass 2");
  r.category = static_cast<int>(seed % 18);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], start, argc, argv);

  // A screen with room for the whole window, as on a desktop.
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" WS_DESKTOP_SCREEN);
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const QString self = QApplication::applicationFilePath();

  std::vector<double> empty, text, form, emptyCpu, textCpu, formCpu, peak;
  for (int i = 0; i < runs; ++i) {
    const Start e = RunChild(self, "empty");
    empty.push_back(e.ms);
    emptyCpu.push_back(e.processorMs);
    const Start s = RunChild(self, "form");
    form.push_back(s.ms);
    formCpu.push_back(s.processorMs);
    const Start t = RunChild(self, "text");
    text.push_back(t.ms);
    textCpu.push_back(t.processorMs);
    peak.push_back(s.peakMb);
  }
  const double emptyMs = Median(empty);
  const double formMs = Median(form);
  std::printf("start to first paint, empty QMainWindow:  %8.1f ms (median of %d)\n", emptyMs, runs);
  std::printf("start to first paint, main window:        %8.1f ms (median of %d)\n", formMs, runs);
  std::printf("  ratio main window / empty:              %8.2f\n", formMs / emptyMs);
  std::printf("  processor time, empty / main window:    %8.1f / %.1f ms, ratio %.2f\n", Median(emptyCpu),
              Median(formCpu), Median(formCpu) / Median(emptyCpu));
  std::printf("start to first paint, one line of text:   %8.1f ms, processor time %.1f ms\n", Median(text),
              Median(textCpu));
  std::printf("  main window beyond it:                  %8.1f ms, processor time %.1f ms\n", formMs - Median(text),
              Median(formCpu) - Median(textCpu));
  std::printf("  ratio main window / one line of text:   %8.2f (target <= 2), processor time %.2f\n",
              formMs / Median(text), Median(formCpu) / Median(textCpu));
  std::printf("peak resident memory, main window:        %8.1f MB (target <= 35)\n",
              *std::max_element(peak.begin(), peak.end()));

  UseEditorLook();
  ws::MidiService midi;
  ws::Session session(midi);
  ws::ui::Rooms rooms;
  ws::ui::MainWindow window(session, rooms);
  const std::array<ws::AStation, 2> records = {VariedRecord(1), VariedRecord(2)};
  constexpr int kRounds = 2000;
  for (int i = 0; i < 50; ++i) {  // warm up
    session.Library().SetProgramBuffer(records[static_cast<std::size_t>(i % 2)]);
    rooms.editor->ProgramBufferToControls();
  }
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kRounds; ++i) {
    // Alternate two programs, so every control really changes.
    session.Library().SetProgramBuffer(records[static_cast<std::size_t>(i % 2)]);
    rooms.editor->ProgramBufferToControls();
  }
  const double us = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kRounds;
  std::printf("ProgramBufferToControls, whole record:    %8.1f us (target < 2000)\n", us);

  for (int slot = 0; slot < ws::kProgramCount; ++slot) session.Library().SetSlot(slot, VariedRecord(static_cast<unsigned>(slot)));
  window.show();
  QApplication::processEvents();
  QWidget* list = rooms.widgets->librarian.lvPrograms->viewport();
  const double rebuild = MedianMicroseconds(300, [&](int) { rooms.list->Rebuild(); });
  const double drawn = MedianMicroseconds(300, [&](int) {
    rooms.list->Rebuild();
    list->repaint();
  });
  // Every click sorts: on a new column ascending, on the same one the other way round.
  const std::array<int, 4> columns = {ws::ColName, ws::ColCategory, ws::ColMode, ws::ColN};
  const double sort = MedianMicroseconds(300, [&](int i) {
    rooms.list->Model().ClickColumn(columns[static_cast<std::size_t>(i / 2 % 4)]);
  });
  std::printf("RebuildProgramList, 400 rows:             %8.1f us (target < 2000)\n", rebuild);
  std::printf("  with the list's repaint:                %8.1f us\n", drawn);
  std::printf("sort on a column, 400 rows:               %8.1f us (target < 2000)\n", sort);

  // Undo and redo of the steps that rewrite all 400 records, with the list shown: a Load All
  // (one rewrite) and a Get All (400 slots written one by one, recorded at its end).
  ws::ui::UndoHistory& history = *rooms.history;
  auto other = std::make_unique<ws::ProgramMemory>();
  for (int slot = 0; slot < ws::kProgramCount; ++slot) {
    (*other)[static_cast<std::size_t>(slot)] = VariedRecord(static_cast<unsigned>(slot + 1000));
  }
  const auto undoRedo = [&] {
    const double undo = MedianMicroseconds(201, [&](int i) {
      if (i % 2 == 0) {
        history.Stack().undo();
      } else {
        history.Stack().redo();
      }
    });
    history.Stack().redo();
    return undo;
  };
  session.Library().SetMemory(*other);
  history.Record(QStringLiteral("Load All"), ws::Rewrite::Whole);
  const double loadAll = undoRedo();
  for (int slot = 0; slot < ws::kProgramCount; ++slot) {
    session.Library().SetSlot(slot, VariedRecord(static_cast<unsigned>(slot + 2000)));
  }
  history.Record(QStringLiteral("Get All"), ws::Rewrite::Whole);
  const double getAll = undoRedo();
  std::printf("undo or redo of a Load All, 400 records:  %8.1f us (target < 5000)\n", loadAll);
  std::printf("undo or redo of a Get All, 400 records:   %8.1f us (target < 5000)\n", getAll);
  return 0;
}
