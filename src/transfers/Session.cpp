#include "transfers/Session.h"

#include "model/Flavour.h"

namespace ws {

Session::Session(MidiService& midi, QObject* parent)
    : QObject(parent),
      midi_(midi),
      queue_(midi),
      dispatcher_(library_),
      transfers_(midi, queue_, library_, dispatcher_) {
  connect(&midi_, &MidiService::sysExReceived, this, [this](const QByteArray& m) {
    dispatcher_.Dispatch(std::span(reinterpret_cast<const Byte*>(m.constData()), static_cast<std::size_t>(m.size())));
  });
  // A knob turned or a program chosen on the synthesizer changes its current sound unseen.
  connect(&midi_, &MidiService::channelMessage, this, [this](const ChannelMessage& m, bool fromController) {
    if (!fromController && (m.Kind() == 0xB0 || m.Kind() == 0xC0)) transfers_.Synth().ForgetCurrentSound();
  });
  connect(&midi_, &MidiService::controllerLost, this, [this](const QString& text) {
    emit midiControlsChanged();  // thru lets go of what the controller played
    emit controllerLost(text);
  });
  connect(&midi_, &MidiService::outputLost, this, [this](const QString& text) {
    // The failed send has reported the text; what waited can no longer go out.
    transferReportedLoss_ = transfers_.Interrupt(text, false);
    transfers_.SynthLost();
    transfers_.StopTestNotes();
    queue_.DropAll(text);
    emit midiControlsChanged();
  });
}

Session::~Session() { Close(QStringLiteral("the program is closing")); }

void Session::SetFlavour(Flavour flavour) {
  dispatcher_.SetFlavour(flavour);
  transfers_.SetFlavour(flavour);
}

Status Session::Connect(const QString& inputName, const QString& outputName) {
  QStringList reasons;
  transferReportedLoss_ = false;
  if (!inputName.isEmpty()) {
    if (const Status opened = midi_.OpenInput(inputName); !opened) reasons << Reason(opened);
  }
  if (!outputName.isEmpty()) {
    if (const Status opened = midi_.OpenOutput(outputName); !opened) {
      reasons << Reason(opened);
    } else {
      OpenSynthRecord(outputName);
    }
  }
  emit midiControlsChanged();
  if (reasons.isEmpty()) return Status::Ok();
  return Failure(reasons.join(QLatin1Char('\n')));
}

Status Session::ConnectController(const QString& name) {
  const Status opened = midi_.OpenController(name);
  emit midiControlsChanged();
  return opened;
}

void Session::DisconnectController() {
  if (!midi_.IsControllerOpen()) return;
  midi_.CloseController();
  emit midiControlsChanged();
}

void Session::OpenSynthRecord(const QString& outputName) {
  const Flavour flavour = ServedFlavour();
  // The in-process synthesizers forget their memory when the program ends; so does their record.
  const bool emulated = outputName == kEmulatedAStationPort || outputName == kEmulatedKStationPort;
  const std::filesystem::path file = emulated ? std::filesystem::path() : SynthMemoryFile(SynthMemoryFolder(), flavour, outputName);
  // A record that cannot be read is set aside and said through troubled; the record starts empty.
  static_cast<void>(transfers_.Synth().Open(QStringLiteral("%1:%2").arg(QChar::fromLatin1(FlavourLetter(flavour)), outputName), file));
}

void Session::Close(const QString& reason) {
  transfers_.Interrupt(reason, true);
  transfers_.StopTestNotes();  // every note that sounds gets its note-off before the port closes
  queue_.DropAll(reason);
  midi_.CloseInput();
  midi_.CloseOutput();
  transfers_.Synth().SaveAndSay();
}

void Session::Disconnect() {
  Close(QStringLiteral("disconnected"));
  emit midiControlsChanged();
}

void Session::LosePorts(const QString& text) {
  // A failed send may have reported this loss already.
  transferReportedLoss_ = transfers_.Interrupt(text, false) || transferReportedLoss_;
  transfers_.SynthLost();
  Close(text);
  emit midiControlsChanged();
}


}  // namespace ws
