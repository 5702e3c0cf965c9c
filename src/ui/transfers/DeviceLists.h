#pragma once
// The MIDI device lists of the main window. The ports chosen last time are selected again by
// name; a remembered port that is absent shows as "NAME (not present)" instead of another port
// being picked silently. While the window runs the lists follow ports that come and go, and a
// port lost while connected is reported once and leaves the window disconnected until the same
// ports come back, when it connects them again.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

class QComboBox;
class QMessageBox;

namespace ws {
class Session;
}

namespace ws::ui {

// The ports chosen last, by name, and whether they were connected when the program ended.
struct RememberedPorts {
  QString input;
  QString output;
  bool connected = false;
  friend bool operator==(const RememberedPorts&, const RememberedPorts&) = default;
};

// Where the chosen ports are kept between runs.
class PortMemory {
 public:
  virtual ~PortMemory() = default;
  virtual RememberedPorts StoredPorts() const = 0;
  virtual void StorePorts(const RememberedPorts& ports) = 0;
};

// How often the ports are looked at while the window runs.
inline constexpr std::chrono::milliseconds kPortWatchInterval{1500};
// How long the window's start waits for the first look at the ports.
inline constexpr std::chrono::milliseconds kFirstLookLimit{2000};

class DeviceLists : public QObject {
  Q_OBJECT

 public:
  DeviceLists(Session& session, QComboBox* input, QComboBox* output, QObject* parent);

  // Where the choice is kept; without one nothing is remembered.
  void SetMemory(PortMemory* memory) { memory_ = memory; }

  // Fills both lists, selects the remembered ports (else a real port, else the emulated
  // synthesizer of the flavour) and starts following the ports. True when the remembered ports
  // were connected at exit and both are present: the window connects them again. Were they
  // connected but one is absent, lostPortsReturned comes when both are there.
  bool Fill();
  // The MIDI system did not answer Fill's look in time (a frozen JACK server): the lists hold
  // the emulated ports until the watch's look comes back.
  bool SystemSilent() const { return systemSilent_; }
  // The port names of the selected items; an absent port's item gives its name, which cannot
  // be opened.
  QString ChosenInput() const;
  QString ChosenOutput() const;
  // After "Connect" and "Disconnect": the ports that are open are remembered, and whether any is.
  // A connection lost earlier is no longer waited for.
  void RememberConnection();

 signals:
  // The ports of a connection that was lost are both listed again, still chosen, and nothing
  // is open: the window connects them.
  void lostPortsReturned();

 private:
  void Refill(QComboBox* combo, const QStringList& names, const QString& wanted);
  void ShowLists(const QStringList& inputs, const QStringList& outputs);
  void OnPortLost(const QString& text);
  void DisconnectLater();

  Session& session_;
  QComboBox* input_;
  QComboBox* output_;
  PortMemory* memory_ = nullptr;
  // The input and output of the connection that was lost (or remembered as connected at the last
  // exit), while their return is waited for.
  QString lostInput_;
  QString lostOutput_;
  bool systemSilent_ = false;
  QPointer<QMessageBox> lostReport_;  // the report of the last loss while it is shown
};

// The text of the item of a remembered port that is absent.
QString NotPresentText(const QString& name);

}  // namespace ws::ui
