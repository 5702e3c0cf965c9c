#include "ui/transfers/DeviceLists.h"

#include <QComboBox>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>

#include "model/Flavour.h"
#include "transfers/Session.h"
#include "ui/common/ProblemBox.h"

namespace ws::ui {
namespace {

// Real ports come first in the lists; "Midi Through" echoes what it is sent and is no synthesizer.
bool IsRealPort(const QString& name) {
  return name != kEmulatedAStationPort && name != kEmulatedKStationPort &&
         !name.contains(QStringLiteral("Midi Through"), Qt::CaseInsensitive);
}

// Without a remembered port: a real port when there is one (the first input, the last output);
// otherwise the emulated synthesizer of this flavour, so that a user without hardware can
// connect at once.
QString DefaultChoice(const QStringList& names, bool lastReal) {
  QString chosen =
      EditorFlavour() == Flavour::KStation ? kEmulatedKStationPort : kEmulatedAStationPort;
  for (const QString& name : names) {
    if (IsRealPort(name)) {
      chosen = name;
      if (!lastReal) break;
    }
  }
  return chosen;
}

QString ChosenName(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

}  // namespace

QString NotPresentText(const QString& name) { return name + QStringLiteral(" (not present)"); }

DeviceLists::DeviceLists(Session& session, QComboBox* input, QComboBox* output, QObject* parent)
    : QObject(parent), session_(session), input_(input), output_(output) {
  MidiService& midi = session_.Midi();
  connect(&midi, &MidiService::portsChanged, this, &DeviceLists::ShowLists);
  connect(&midi, &MidiService::portLost, this, &DeviceLists::OnPortLost);
  // The failed send has been reported by the session already; the window only disconnects.
  connect(&midi, &MidiService::outputLost, this, &DeviceLists::DisconnectLater);
}

bool DeviceLists::Fill() {
  MidiService& midi = session_.Midi();
  // A frozen MIDI system must not keep the window from opening: its ports come with the watch.
  const MidiService::PortNames names = midi.NamesWithin(kFirstLookLimit);
  systemSilent_ = !names.answered;
  const QStringList& inputs = names.inputs;
  const QStringList& outputs = names.outputs;
  const RememberedPorts remembered = memory_ != nullptr ? memory_->StoredPorts() : RememberedPorts{};
  Refill(input_, inputs,
         remembered.input.isEmpty() ? DefaultChoice(inputs, false) : remembered.input);
  Refill(output_, outputs,
         remembered.output.isEmpty() ? DefaultChoice(outputs, true) : remembered.output);
  midi.WatchPorts(kPortWatchInterval);
  if (!remembered.connected || remembered.input.isEmpty() || remembered.output.isEmpty()) return false;
  if (inputs.contains(remembered.input) && outputs.contains(remembered.output)) return true;
  // Connected when the program ended, absent now: connected as soon as both are there.
  lostInput_ = remembered.input;
  lostOutput_ = remembered.output;
  return false;
}

QString DeviceLists::ChosenInput() const { return ChosenName(input_); }
QString DeviceLists::ChosenOutput() const { return ChosenName(output_); }

void DeviceLists::RememberConnection() {
  lostInput_.clear();
  lostOutput_.clear();
  if (memory_ == nullptr) return;
  const MidiService& midi = session_.Midi();
  RememberedPorts ports = memory_->StoredPorts();
  ports.connected = midi.IsInputOpen() || midi.IsOutputOpen();
  if (ports.connected) {
    // Only what opened is remembered: a port that refused keeps the earlier choice.
    if (midi.IsInputOpen()) ports.input = midi.InputName();
    if (midi.IsOutputOpen()) ports.output = midi.OutputName();
  }
  memory_->StorePorts(ports);
}

void DeviceLists::Refill(QComboBox* combo, const QStringList& names, const QString& wanted) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const QString& name : names) combo->addItem(name, name);
  int chosen = static_cast<int>(names.indexOf(wanted));
  if (chosen < 0 && !wanted.isEmpty()) {
    combo->addItem(NotPresentText(wanted), wanted);
    chosen = combo->count() - 1;
  }
  combo->setCurrentIndex(chosen);
}

void DeviceLists::ShowLists(const QStringList& inputs, const QStringList& outputs) {
  // Each list keeps its selection, present or not; an open port stays the one shown.
  Refill(input_, inputs, ChosenInput());
  Refill(output_, outputs, ChosenOutput());
  const MidiService& midi = session_.Midi();
  if (!lostInput_.isEmpty() && !midi.IsInputOpen() && !midi.IsOutputOpen() && ChosenInput() == lostInput_ &&
      ChosenOutput() == lostOutput_ && inputs.contains(lostInput_) && outputs.contains(lostOutput_)) {
    // The report of the loss is out of date once the ports are back.
    if (lostReport_) lostReport_->close();
    emit lostPortsReturned();
  }
}

void DeviceLists::OnPortLost(const QString& text) {
  session_.LosePorts(text);
  // With both ports closed the connection is made again when they come back, in this run or the
  // next, so it is still remembered as connected; a port still open is left for the user to
  // disconnect or keep.
  const MidiService& midi = session_.Midi();
  if (midi.IsInputOpen() || midi.IsOutputOpen()) {
    RememberConnection();
  } else {
    lostInput_ = ChosenInput();
    lostOutput_ = ChosenOutput();
  }
  if (session_.TransferReportedLoss()) return;  // one report for one loss
  lostReport_ = ShowProblem(input_->window(), {.icon = QMessageBox::Critical, .title = QStringLiteral("Error"),
                                               .text = text, .name = QStringLiteral("PortLostBox")});
}

void DeviceLists::DisconnectLater() {
  // After the session has finished with the failed send: the port must not close inside its own
  // send.
  QTimer::singleShot(0, this, [this] {
    session_.Disconnect();
    RememberConnection();
  });
}

}  // namespace ws::ui
