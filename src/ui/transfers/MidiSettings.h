#pragma once
// The MIDI settings: the pause the synthesizer needs to store a dump, how long a request waits
// before it is asked again, how long silence lasts before a transfer gives up, whether reads ask
// for the next programs while the synthesizer still sends. They are
// remembered under midi/ and applied to the transfers at start and on OK. The dialog also runs
// Test Connection and shows its result, and offers the window's theme: a theme chosen shows at
// once, OK keeps it, Cancel goes back to the one before.

#include <QDialog>

#include "transfers/Transfers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;

namespace ws {
class ConnectionTest;
class Session;
struct ConnectionTestResult;
}  // namespace ws

namespace ws::ui {

class ControllerControls;

inline constexpr const char* kStoreTimeKey = "midi/storeTimeMs";
inline constexpr const char* kRetryIntervalKey = "midi/retryIntervalMs";
inline constexpr const char* kReplyTimeoutKey = "midi/replyTimeoutMs";
inline constexpr const char* kAskWhileSendingKey = "midi/askWhileSending";

// `base` with the remembered timings in place of its own (a value out of range is not taken).
TransferTimings RememberedTimings(const TransferTimings& base = {});
void RememberTimings(const TransferTimings& timings);

class MidiSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // With `controller`, the dialog also offers the controller input and whether it plays during
  // transfers, as the MIDI group's Ctrl button does.
  MidiSettingsDialog(Session& session, QWidget* parent = nullptr, ControllerControls* controller = nullptr);
  ~MidiSettingsDialog() override;

  // The timings the dialog shows.
  TransferTimings Shown() const;
  // OK: remembers the timings and gives them to the transfers, and remembers the theme.
  void accept() override;
  void reject() override;

 private:
  void TestConnection();
  void ShowResult(const ConnectionTestResult& result);

  Session& session_;
  QSpinBox* storeTime_ = nullptr;
  QDoubleSpinBox* retryInterval_ = nullptr;
  QDoubleSpinBox* replyTimeout_ = nullptr;
  QCheckBox* askWhileSending_ = nullptr;
  ControllerControls* controller_ = nullptr;
  QComboBox* controllerInput_ = nullptr;
  QCheckBox* playDuringTransfers_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* result_ = nullptr;
  QComboBox* theme_ = nullptr;
  ConnectionTest* connectionTest_ = nullptr;
};

}  // namespace ws::ui
