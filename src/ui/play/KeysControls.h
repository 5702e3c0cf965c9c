#pragma once
// The row under the editor that makes the computer a keyboard: the "Keys" switch (Ctrl+K), the
// octave the letter rows start at, the velocity, and the keyboard strip that shows the notes held.
// The notes go out on the channel of the test notes ("Midi Out" in the Globals group).

#include <QObject>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

namespace ws {
class PlayedNotes;
class Session;
}  // namespace ws

namespace ws::ui {

class ComputerKeyboard;
class KeyboardStrip;
class ValueBox;
struct PlayWidgets;

class KeysControls : public QObject {
  Q_OBJECT

 public:
  // The keys sit in `widgets.keysRow`, their switch and octave in `keysParent`; the notes go out on
  // `midiOutChannel()`.
  KeysControls(const PlayWidgets& widgets, QWidget& keysParent, QWidget& window, Session& session,
               std::function<int()> midiOutChannel, QObject* parent = nullptr);

  PlayedNotes& Notes() { return *notes_; }
  ComputerKeyboard& Keyboard() { return *keyboard_; }

 private:
  void ShowBase(int note);

  PlayedNotes* notes_ = nullptr;
  ComputerKeyboard* keyboard_ = nullptr;
  KeyboardStrip* strip_ = nullptr;
  QToolButton* switch_ = nullptr;
  QLabel* octave_ = nullptr;
  ValueBox* velocity_ = nullptr;
};

}  // namespace ws::ui
