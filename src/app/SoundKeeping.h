#pragma once
// Keeps every program that enters the program in the sound database, and gives the main window
// its Sounds window (ui/sounds), closed with the main window. A database that cannot be
// used never stops the editor: the status line says so once, the Sounds button for good, and
// everything else goes on.

#include <QObject>

#include <memory>
#include <vector>

#include "model/AStation.h"

namespace ws {
class Session;
class SoundStore;
namespace ui {
class SoundsCommands;
class MainWindow;
struct Rooms;
}  // namespace ui

namespace app {

class SoundKeeping : public QObject {
  Q_OBJECT

 public:
  SoundKeeping(Session& session, ui::MainWindow& window, const ui::Rooms& rooms, SoundStore& store);
  ~SoundKeeping() override;

 private:
  Session& session_;
  ui::MainWindow& main_;
  const ui::Rooms& rooms_;
  SoundStore& store_;
  ui::SoundsCommands* commands_ = nullptr;
  std::vector<AStation> replaced_;             // replaced by arrivals, kept at the next turn
};

}  // namespace app
}  // namespace ws
