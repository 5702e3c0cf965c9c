#pragma once
// The window's controller input: the "Ctrl" button of the MIDI group, whose menu offers "None"
// and every input that is no synthesizer (neither an emulated one nor the port chosen as the
// synthesizer's input); the choice remembered and opened again at the next
// start and whenever the port comes back (plugged in again), its loss said once on the status
// line; and MIDI thru from it to the synthesizer, on the test notes' channel, notes during
// transfers only when chosen.

#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QToolButton;

namespace ws {
class MidiThru;
class Session;
}  // namespace ws

namespace ws::ui {

class StatusLine;
struct PlayWidgets;

inline constexpr const char* kControllerKey = "midi/controller";
inline constexpr const char* kPlayDuringTransfersKey = "midi/playDuringTransfers";
inline const QString kNoController = QStringLiteral("None");

class ControllerControls : public QObject {
  Q_OBJECT

 public:
  // The controller's notes go out on `midiOutChannel()`; `synthesizerInput()` names the input
  // chosen for the synthesizer, never offered as a controller.
  ControllerControls(const PlayWidgets& widgets, Session& session, std::function<int()> midiOutChannel,
                     std::function<QString()> synthesizerInput, StatusLine& status, QObject* parent = nullptr);

  // The remembered choice (kNoController when none).
  QString Chosen() const { return chosen_; }
  void Choose(const QString& name);
  // What the menu offers: "None", the inputs that are no synthesizer, and a chosen one that is not
  // there. The emulated keyboard plays nothing by itself (tests and pictures play it): it is not
  // offered, and shows only while chosen.
  QStringList Choices() const;
  void SetPlayDuringTransfers(bool on);
  bool PlayDuringTransfers() const;
  // Offered below the inputs in the button's menu ("Controllers...").
  void AddMenuAction(QAction* action);

 private:
  void Fill();
  void OpenChosen();
  void ShowState();

  QToolButton& button_;
  QMenu* menu_ = nullptr;
  Session& session_;
  std::function<QString()> synthesizerInput_;
  StatusLine& status_;
  MidiThru* thru_ = nullptr;
  QString chosen_;
  QStringList inputs_;  // as the port watch saw them last
  QList<QAction*> more_;
};

}  // namespace ws::ui
