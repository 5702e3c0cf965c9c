#pragma once
// The window half of the sound database: the Sounds window, made when first asked for, whose
// sounds go into the editor as one undo step or to Find similar; and the Sounds button, which
// says for good when the database cannot be used (the status line says it once).

#include <QObject>

#include <memory>

class QPushButton;

namespace ws {
class EngineClock;
class Librarian;
class Library;
class SoundStore;
}  // namespace ws

namespace ws::ui {

class CommandGate;
class ExploreControls;
class SoundsWindow;
class StatusLine;
class UndoHistory;

class SoundsCommands : public QObject {
  Q_OBJECT

 public:
  struct Rooms {
    Librarian& librarian;
    UndoHistory& history;
    const CommandGate& gate;
    StatusLine& status;
    ExploreControls& explore;
  };
  // The Sounds window's pauses run on `clock`, the engine's.
  SoundsCommands(SoundStore& store, Library& library, Rooms rooms, QPushButton& soundsButton, EngineClock& clock,
                 QObject* parent = nullptr);
  ~SoundsCommands() override;

  void ShowSoundsWindow();
  void CloseSoundsWindow();

 private:
  void ShowUnavailable(const QString& reason);

  SoundStore& store_;
  Library& library_;
  Rooms rooms_;
  QPushButton& soundsButton_;
  EngineClock& clock_;
  std::unique_ptr<SoundsWindow> window_;  // made when first asked for
};

}  // namespace ws::ui
