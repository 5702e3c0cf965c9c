#pragma once
// Switching the window to the other synthesizer model, on the user's word: the choice is stored
// and the window restarts to serve it once it closed normally (so a running transfer and unsaved
// work are asked about first); a window that stays keeps its model for the next start too.

#include <QObject>
#include <QStringList>

namespace ws::ui {
class MainWindow;
}

namespace ws::app {

class AppSettings;

// The command line to start again with: `arguments` without the program and any --flavour,
// which would override the stored choice.
QStringList RestartArguments(const QStringList& arguments);

class FlavourSwitch : public QObject {
  Q_OBJECT
 public:
  FlavourSwitch(ui::MainWindow& form, AppSettings& settings);
  // The user asked to restart and the window closed: start the program again after the run.
  bool RestartWanted() const { return restartWanted_; }

 private:
  void Switch();

  ui::MainWindow& form_;
  AppSettings& settings_;
  bool restartWanted_ = false;
};

}  // namespace ws::app
