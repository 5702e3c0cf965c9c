#pragma once
// Ends the program in order on SIGTERM, SIGINT and SIGHUP (the desktop session ending, Ctrl+C in
// its terminal, the terminal closing): the handler only writes the signal's number into a pipe,
// and the UI thread, reading it, runs `beforeEnd` (given the signal's name) and then ends every event loop, open dialogs
// included, without the window's close questions. The objects of the run then go as after a
// Close: ports are closed, files flushed.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ws::app {

class EndOnSignals : public QObject {
  Q_OBJECT

 public:
  explicit EndOnSignals(std::function<void(const char* signalName)> beforeEnd, QObject* parent = nullptr);
  ~EndOnSignals() override;
  EndOnSignals(const EndOnSignals&) = delete;
  EndOnSignals& operator=(const EndOnSignals&) = delete;

 private:
  void Arrived();

  std::function<void(const char*)> beforeEnd_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ws::app
