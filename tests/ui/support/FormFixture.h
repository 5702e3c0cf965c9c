#pragma once
// A main window on a session, with the window's own style and font, for the window tests. The
// engine runs on a virtual clock, which WaitFor moves; the picture tools build it on real time.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QString>
#include <QTest>

#include <chrono>

#include "midi/EmulatedSynth.h"
#include "midi/MidiService.h"
#include "model/Flavour.h"
#include "support/VirtualClock.h"
#include "transfers/Session.h"
#include "transfers/Transfers.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/CompactStyle.h"
#include "ui/common/CommandGate.h"
#include "ui/common/StatusLine.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/librarian/FileCommands.h"
#include "ui/librarian/ListCommands.h"
#include "ui/librarian/Recovery.h"
#include "ui/transfers/TransferCommands.h"
#include "ui/editor/LiveControls.h"
#include "ui/widgets/ValueBox.h"

namespace ws::test {

inline void UseEditorLook() {
  QApplication::setStyle(new ui::CompactStyle);
  QApplication::setFont(ui::EditorFont());
}

struct FormFixture {
#ifdef WAYSTATION_WINDOW_ON_REAL_TIME
  MidiService midi;
#else
  VirtualClock clock;
  MidiService midi{clock};
#endif
  Session session{midi};
  ui::Rooms rooms;  // filled by the window
  ui::MainWindow form{session, rooms};

  template <class T = QWidget>
  T* Find(const char* name) {
    return form.findChild<T*>(QString::fromLatin1(name));
  }
  // What a control shows: the number, the list item, or "on"/"off".
  QString Shown(const char* name) {
    QWidget* w = Find(name);
    if (auto* box = qobject_cast<ui::ValueBox*>(w)) return QString::number(box->value());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return QStringLiteral("?");
  }
  // The whole status line: a report too long for its room is cut there and whole in its tooltip.
  QString Status() {
    auto* line = Find<QLabel>("lblTransferState");
    return line->toolTip().isEmpty() ? line->text() : line->toolTip();
  }
  // The device lists fill right after the window is first painted.
  bool ShowWithDeviceLists() {
    form.show();
    auto* in = Find<QComboBox>("cbMidiIn");
    auto* out = Find<QComboBox>("cbMidiOut");
    return WaitForLists(in, out);
  }
  static bool WaitForLists(QComboBox* in, QComboBox* out);
  // Transfer timings that the emulated synthesizer needs, no longer.
  static TransferTimings FastTimings() {
    TransferTimings fast;
    fast.storeTime = std::chrono::milliseconds(2);
    fast.getAllPause = std::chrono::milliseconds(2);
    fast.retryInterval = std::chrono::milliseconds(30);
    fast.replyTimeout = std::chrono::milliseconds(150);
    return fast;
  }
  // Shows the window and connects it to the emulated A-Station through its own controls.
  bool ConnectToEmulator(const TransferTimings& timings = FastTimings()) {
    session.SetFlavour(Flavour::AStation);
    session.Transfers().SetTimings(timings);
    if (!ShowWithDeviceLists()) return false;
    Find<QComboBox>("cbMidiIn")->setCurrentText(kEmulatedAStationPort);
    Find<QComboBox>("cbMidiOut")->setCurrentText(kEmulatedAStationPort);
    QTest::mouseClick(Find<QAbstractButton>("BtnConnect"), Qt::LeftButton);
    return midi.IsOutputOpen();
  }
  SynthModel& Synth() { return midi.Emulator(Flavour::AStation).Model(); }
  // The window's message box named `name`, once it is up; nullptr when it does not come.
  QMessageBox* VisibleBox(const char* name);
  void Show(const AStation& record) {
    session.Library().SetProgramBuffer(record);
  }
  // The window's crash recovery under `root`, as the program keeps it.
  ui::RecoveryKeeper* KeepRecovery(const QString& root, std::chrono::milliseconds interval = std::chrono::seconds(3)) {
    return ui::KeepWindowRecovery(form, session.Library(), rooms, root, interval);
  }
  AStation Store() {
    rooms.editor->ControlsToProgramBuffer();
    return session.Library().ProgramBuffer();
  }
};

// Runs the event loop until the condition holds or the time is up: on the virtual clock when a
// fixture made one, else in real time.
template <class Condition>
bool WaitFor(Condition condition, int limitMs = 20000) {
  if (VirtualClock* virtualClock = VirtualClock::Running()) {
    return virtualClock->RunUntil(condition, std::chrono::milliseconds(limitMs));
  }
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limitMs) return false;
    QTest::qWait(5);
  }
  return true;
}

// Waits for `spy` to hear one more signal, as QSignalSpy::wait does, on the fixture's clock.
inline bool WaitForSignal(QSignalSpy& spy, int limitMs = 5000) {
  const qsizetype before = spy.count();
  return WaitFor([&] { return spy.count() > before; }, limitMs);
}

inline bool FormFixture::WaitForLists(QComboBox* in, QComboBox* out) {
  return WaitFor([&] { return in->count() > 0 && out->count() > 0; }, 10000);
}

inline QMessageBox* FormFixture::VisibleBox(const char* name) {
  QMessageBox* box = nullptr;
  const bool shown = WaitFor([&] {
    box = form.findChild<QMessageBox*>(QString::fromLatin1(name));
    return box != nullptr && box->isVisible();
  }, 5000);
  return shown ? box : nullptr;
}

}  // namespace ws::test
