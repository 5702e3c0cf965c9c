#pragma once
// The main window: every parameter control, the Globals group, the MIDI group and the transfer
// buttons, on top of the session engine that owns the data and talks to the synthesizer.
//
// The controls are the editing state: ProgramBufferToControls shows the Program Buffer when a
// whole program has come into the editor, ControlsToProgramBuffer stores the controls back only
// just before the Program Buffer is sent or copied. The Globals group works the same way.

#include <QWidget>

#include <memory>

#include "ui/FormLayout.h"

class QMessageBox;

namespace ws {
class Session;
}

namespace ws::ui {

class TAStationForm : public QWidget {
  Q_OBJECT

 public:
  explicit TAStationForm(Session& session, QWidget* parent = nullptr);

  Session& session() { return session_; }
  const FormWidgets& Widgets() const { return w_; }

  void ProgramBufferToControls();
  void ControlsToProgramBuffer();
  void GlobalsToControls();
  void ControlsToGlobals();
  void UpdateMidiControls();

  // The eight transfer buttons, "Connect", "Disconnect" and the test buttons.
  void BtnConnectClick();
  void BtnDisconnectClick();
  void BtnGetCurrSoundClick();
  void BtnGetProgNrClick();
  void BtnGetGlobalsClick();
  void BtnGetAllClick();
  void BtnSetCurrSoundClick();
  void BtnSetProgNrClick();
  void BtnSetGlobalsClick();
  void BtnSetAllClick();
  void BtnTestClick(int button);

 signals:
  // The window became the active window (FormActivate): the program list rebuilds on it; the
  // MIDI controls are refreshed right after.
  void formActivated();
  void aboutRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FillMidiDeviceLists();
  void ShowError(const QString& text);
  void ShowGetAllStall(const QString& text);
  void UpdateTransferControls();

  Session& session_;
  FormWidgets w_;
  bool deviceListsFilled_ = false;
};

// The "Set All" question: "Warning", Yes and No.
inline constexpr const char* kSetAllQuestion =
    "This will overwrite all the presets in your MIDI musical device. Are you sure?";
std::unique_ptr<QMessageBox> SetAllQuestion(QWidget* parent);

}  // namespace ws::ui
