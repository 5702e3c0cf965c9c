#pragma once
// One answer to "may this run now, and why not?" for every command of the window. While Get
// All, Set All, a verify or a backup runs, PC memory, the Program Buffer and the globals belong
// to it: nothing may change them and nothing else may send. The ports decide the rest (the
// enable policy in MidiControls.h). Every room asks here in its handlers and follows `changed`
// for its enabled states.

#include <QObject>
#include <QString>

class QWidget;

#include "ui/common/MidiControls.h"

namespace ws {
class Session;
}

namespace ws::ui {

class CommandGate : public QObject {
  Q_OBJECT

 public:
  explicit CommandGate(Session& session, QObject* parent = nullptr);

  // No bulk transfer holds the library: its records, the Program Buffer and the globals may change.
  bool MayChangeLibrary() const;
  // A single request or dump may go: no bulk transfer runs (the ports are the policy's part).
  bool MaySend() const { return MayChangeLibrary(); }
  // Why commands wait, in the words of the running transfer; empty when nothing runs.
  QString WhyNot() const;
  // Nothing stops a transfer unasked. Before `action` ("close", "disconnect") would stop the
  // running transfer, asks over `window`: the question names the transfer and what the
  // synthesizer and PC memory hold if it stops now. True when nothing runs or the user agrees.
  bool MayInterrupt(const QString& action, QWidget& window) const;
  // "Set All is writing: programs 100–297 are written, 298–499 not yet. Stop and close?"
  QString InterruptQuestion(const QString& action) const;
  // Stops the running transfer in order, `why` ("before closing", "by SIGTERM"), and says what it
  // had done: "Set All stopped before closing: programs 100–297 are written, 298–499 not yet.";
  // empty when nothing ran.
  QString StopTransfer(const QString& why);

  // Which MIDI and transfer commands the open ports allow, before the transfer lock.
  MidiControlsState Ports() const;

  // The answers may have changed without a signal the gate hears (a port that went while
  // another application had the focus).
  void Recheck() { emit changed(); }

 signals:
  // A transfer began or ended, a port opened or closed, or programs went missing or came back.
  void changed();

 private:
  Session& session_;
};

}  // namespace ws::ui
