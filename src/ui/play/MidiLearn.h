#pragma once
// MIDI learn: "Learn controller" in a parameter control's context menu binds the next control
// change (0..119, any channel) from the controller input or the synthesizer's input to that
// control; the menu then names the binding ("Controller 74 on channel 1") and offers "Forget
// controller". Turning a bound knob sets its control, 0..127 spread over its range (a list's
// items in equal segments), as an edit: heard through Live, and one undo step per gesture (which
// ends half a second after the knob's last message). A bound control wears a small mark and
// names its controller in its tooltip. A controller bound to a locked control, or to any while a
// transfer holds the editor, moves nothing, and the status line says why once. The bindings are
// kept in the settings, one set per flavour.

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>

#include "library/ControllerBindings.h"

class QMenu;
class QWidget;

namespace ws {
class Session;
struct ChannelMessage;
}  // namespace ws

namespace ws::ui {

class CommandGate;
class GroupLocks;
class StatusLine;
class UndoControls;
struct ProgramControlSet;

class MidiLearn : public QObject {
  Q_OBJECT

 public:
  MidiLearn(const ProgramControlSet& controls, Session& session, GroupLocks& locks, UndoControls& undo,
            const CommandGate& gate, StatusLine& status, QObject* parent = nullptr);
  ~MidiLearn() override;

  const ControllerBindings& Bindings() const { return bindings_; }
  void SetBindings(ControllerBindings bindings);
  // The next control change binds to the control of `row` (of the program's fields).
  void Learn(std::size_t row);
  bool Learning() const { return learning_.has_value(); }
  void Forget(std::size_t row);
  // The caption a binding's control goes by in lists: "Filter Freq".
  QString CaptionOf(const QString& control) const;

 signals:
  void bindingsChanged();

 protected:
  // A menu on an envelope graph's point learns for the value box the point stands for.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddMenuItems(QMenu& menu, std::size_t row);
  void Take(const ChannelMessage& message);
  void Move(QWidget* control, int value);
  void EndGesture();
  void Remember() const;
  void ShowMarks();
  std::optional<std::size_t> RowOf(const QString& control) const;
  void SayOnce(const QString& why);

  const ProgramControlSet& program_;
  Session& session_;
  GroupLocks& locks_;
  UndoControls& undo_;
  const CommandGate& gate_;
  StatusLine& status_;
  ControllerBindings bindings_;
  std::optional<std::size_t> learning_;
  QWidget* gesture_ = nullptr;  // the control a knob turns now
  QTimer gestureEnd_;
  QString lastSaid_;
  std::map<QWidget*, QWidget*> marks_;  // control -> its mark
};

}  // namespace ws::ui
