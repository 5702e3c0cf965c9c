#pragma once
// Lets a program end in order on SIGTERM, SIGINT and SIGHUP (the desktop session ending, Ctrl+C
// in its terminal, the terminal closing): the handler only writes the signal's number into a
// pipe, and the event loop's thread, reading it, calls `end` with the signal's name, once. `end`
// decides how the program ends; the default action of the signals is back when this goes. One
// lives at a time. POSIX signals: posix/EndOnSignals.cpp; Windows' console events (Ctrl+C,
// Ctrl+Break, the console closing): windows/EndOnSignals.cpp.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ws {

class EndOnSignals : public QObject {
  Q_OBJECT

 public:
  explicit EndOnSignals(std::function<void(const char* signalName)> end, QObject* parent = nullptr);
  ~EndOnSignals() override;
  EndOnSignals(const EndOnSignals&) = delete;
  EndOnSignals& operator=(const EndOnSignals&) = delete;

 private:
  friend struct ConsoleEvents;  // Windows' console handler
  void Arrived();

  std::function<void(const char*)> end_;
  QSocketNotifier* notifier_ = nullptr;  // POSIX: the pipe the handler writes into
};

}  // namespace ws
