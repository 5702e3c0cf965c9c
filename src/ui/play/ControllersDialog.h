#pragma once
// "Controllers...": every controller bound by MIDI learn (the control, the channel, the control
// change number), to delete, and to save to or load from a small JSON file.

#include <QDialog>

class QTableWidget;

namespace ws::ui {

class ControllerControls;
class MidiLearn;

class ControllersDialog : public QDialog {
  Q_OBJECT

 public:
  ControllersDialog(MidiLearn& learn, QWidget* parent = nullptr);

  // Without a dialog: the file as the musician saves and loads it (tests, and the buttons).
  bool SaveTo(const QString& path, QString* error = nullptr);
  bool LoadFrom(const QString& path, QString* error = nullptr);

 private:
  void Fill();
  void DeleteSelected();

  MidiLearn& learn_;
  QTableWidget* table_ = nullptr;
};

// "Controllers..." in the controller button's menu opens the dialog over `window`.
void OfferControllersDialog(ControllerControls& controller, MidiLearn& learn, QWidget& window);

}  // namespace ws::ui
