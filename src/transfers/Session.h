#pragma once
// The engine, wired: the library (the editor's data), the outgoing queue, the dispatcher that
// applies incoming dumps to the library, and the transfers. The window, waystation-cli and the
// tests each make one Session and talk to its parts; the parts announce facts (a slot changed,
// a program arrived, a transfer ended) and each face decides what to show.
//
// Session itself only opens and closes the ports: closing stops every transfer, switches off
// every note the program started, drops what waits to be sent, then closes.

#include <QObject>
#include <QString>

#include "library/Library.h"
#include "midi/Dispatcher.h"
#include "midi/MidiService.h"
#include "midi/OutgoingQueue.h"
#include "transfers/Transfers.h"

namespace ws {

class Session : public QObject {
  Q_OBJECT

 public:
  // Serves EngineFlavour() as it is now; SetFlavour changes it (tests, the CLI).
  explicit Session(MidiService& midi, QObject* parent = nullptr);
  ~Session() override;

  MidiService& Midi() { return midi_; }
  ws::Library& Library() { return library_; }
  const ws::Library& Library() const { return library_; }
  OutgoingQueue& Queue() { return queue_; }
  ws::Dispatcher& Dispatcher() { return dispatcher_; }
  ws::Transfers& Transfers() { return transfers_; }
  const ws::Transfers& Transfers() const { return transfers_; }

  void SetFlavour(Flavour flavour);
  Flavour ServedFlavour() const { return transfers_.ServedFlavour(); }

  // Opens the named input and output (either may be empty to skip it); fails with the reasons
  // of failed opens, one line each. The buttons show what opened. An output opened brings the
  // record of what that synthesizer holds.
  Status Connect(const QString& inputName, const QString& outputName);
  void Disconnect();
  // The controller input (see MidiService::OpenController), apart from the synthesizer's ports:
  // Disconnect leaves it open. Closing it lets go of what it played (see MidiThru).
  Status ConnectController(const QString& name);
  void DisconnectController();
  // The ports went away (the port watch saw them go): a running transfer or backup reports the
  // loss in its own words, `text`, then the ports close. What was written since the synthesizer
  // was last known to be alive becomes unknown (see Transfers::SynthLost).
  void LosePorts(const QString& text);
  // The last lost port stopped a transfer whose report already names the loss, so whoever
  // reports the lost port need not say it again. Cleared by Connect.
  bool TransferReportedLoss() const { return transferReportedLoss_; }

 signals:
  // A port opened, closed or was lost.
  void midiControlsChanged();
  // The controller input went away; it is closed. The text names it.
  void controllerLost(const QString& text);

 private:
  void Close(const QString& reason);
  // What the synthesizer behind the output holds, as far as we know (see SynthMemory).
  void OpenSynthRecord(const QString& outputName);

  MidiService& midi_;
  ws::Library library_;
  OutgoingQueue queue_;
  ws::Dispatcher dispatcher_;
  ws::Transfers transfers_;
  bool transferReportedLoss_ = false;
};

}  // namespace ws
