/*
 * Shows the transfer timings, the controller choice and the colour theme in one dialog. The fields
 * start from the timings the session is using; OK writes them to the preferences and to the
 * session, while Cancel leaves both as they were. The theme is the exception: it is applied as
 * soon as it is picked, so Cancel has to put the stored one back. The connection test runs while
 * the dialog stays open and reports through a signal.
 */
#include "ui/transfers/MidiSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "transfers/ConnectionTest.h"
#include "transfers/Session.h"
#include "ui/play/ControllerControls.h"
#include "ui/common/Preferences.h"
#include "ui/widgets/Theme.h"

namespace ws::ui {

namespace {

using std::chrono::milliseconds;

// The ranges the dialog offers, in ms; a remembered value outside them is ignored.
constexpr int kStoreTimeMax = 1000;
// These limits serve both the fields and the check on reading, so a time the dialog can store is
// accepted again when read.
constexpr int kRetryIntervalMin = 100;
constexpr int kRetryIntervalMax = 10000;
constexpr int kReplyTimeoutMin = 500;
constexpr int kReplyTimeoutMax = 30000;

// A missing key or text that is not a number leaves ok false and gives the fallback, as does a
// number out of range: for the retry interval 99 is dropped and 100 is kept.
milliseconds Remembered(const char* key, milliseconds fallback, int min, int max) {
  bool ok = false;
  const int value = Preferences().value(QString::fromLatin1(key)).toInt(&ok);
  return ok && value >= min && value <= max ? milliseconds(value) : fallback;
}

// Takes its range in seconds while the timings are in milliseconds. With one decimal a time is
// shown to the nearest 0.1 s: 2340 ms appears as 2.3 and is read back as 2300.
QDoubleSpinBox* Seconds(double min, double max, const char* name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setDecimals(1);
  box->setSingleStep(0.1);
  box->setRange(min, max);
  box->setSuffix(QStringLiteral(" s"));
  return box;
}

// A value such as 2.3 has no exact binary form, so a product may fall just short of the whole
// number; rounding rather than cutting off keeps that millisecond.
milliseconds FromSeconds(const QDoubleSpinBox& box) {
  return milliseconds(std::lround(box.value() * 1000.0));
}

}  // namespace

// Each field falls back to base by itself, so one unusable entry does not discard the others, and
// fields not stored here pass through unchanged.
TransferTimings RememberedTimings(const TransferTimings& base) {
  TransferTimings timings = base;
  timings.storeTime = Remembered(kStoreTimeKey, base.storeTime, 0, kStoreTimeMax);
  timings.retryInterval = Remembered(kRetryIntervalKey, base.retryInterval, kRetryIntervalMin, kRetryIntervalMax);
  timings.replyTimeout = Remembered(kReplyTimeoutKey, base.replyTimeout, kReplyTimeoutMin, kReplyTimeoutMax);
  timings.askWhileSending = Preferences().value(QString::fromLatin1(kAskWhileSendingKey), base.askWhileSending).toBool();
  return timings;
}

// Times are written as whole milliseconds under the keys RememberedTimings reads, so the two have
// to change together.
void RememberTimings(const TransferTimings& timings) {
  QSettings& p = Preferences();
  p.setValue(QString::fromLatin1(kStoreTimeKey), static_cast<int>(timings.storeTime.count()));
  p.setValue(QString::fromLatin1(kRetryIntervalKey), static_cast<int>(timings.retryInterval.count()));
  p.setValue(QString::fromLatin1(kReplyTimeoutKey), static_cast<int>(timings.replyTimeout.count()));
  p.setValue(QString::fromLatin1(kAskWhileSendingKey), timings.askWhileSending);
}

// The controller may be null: then its two rows are not made, and accept tests the same pointer
// before it reads them.
MidiSettingsDialog::MidiSettingsDialog(Session& session, QWidget* parent, ControllerControls* controller)
    : QDialog(parent), session_(session), controller_(controller) {
  setObjectName(QStringLiteral("MidiSettingsDialog"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* form = new QFormLayout;
  storeTime_ = new QSpinBox(this);
  storeTime_->setObjectName(QStringLiteral("StoreTime"));
  storeTime_->setRange(0, kStoreTimeMax);
  storeTime_->setSuffix(QStringLiteral(" ms"));
  storeTime_->setToolTip(QStringLiteral("The pause after each program or pair sent, while the synthesizer stores it"));
  form->addRow(QStringLiteral("Store time"), storeTime_);
  // Dividing by 1000.0 keeps the fraction: 100 ms becomes 0.1 s, where whole-number division would
  // give 0.
  retryInterval_ = Seconds(kRetryIntervalMin / 1000.0, kRetryIntervalMax / 1000.0, "RetryInterval", this);
  retryInterval_->setToolTip(QStringLiteral("A request without a reply for this long is sent again, at most twice"));
  form->addRow(QStringLiteral("Ask again after"), retryInterval_);
  replyTimeout_ = Seconds(kReplyTimeoutMin / 1000.0, kReplyTimeoutMax / 1000.0, "ReplyTimeout", this);
  replyTimeout_->setToolTip(QStringLiteral("Silence for this long, repeats included, ends a transfer"));
  form->addRow(QStringLiteral("Reply timeout"), replyTimeout_);
  askWhileSending_ = new QCheckBox(QStringLiteral("Ask for the next programs while the synthesizer is still sending"), this);
  askWhileSending_->setObjectName(QStringLiteral("AskWhileSending"));
  askWhileSending_->setToolTip(QStringLiteral(
      "Get All, backups and verifies go faster if the synthesizer takes a request while it sends; "
      "when replies go missing the rest is asked for one pair at a time"));
  form->addRow(askWhileSending_);
  if (controller_ != nullptr) {
    controllerInput_ = new QComboBox(this);
    controllerInput_->setObjectName(QStringLiteral("ControllerInput"));
    controllerInput_->setToolTip(QStringLiteral("A keyboard or knob box whose notes go on to the synthesizer"));
    controllerInput_->addItems(controller_->Choices());
    controllerInput_->setCurrentText(controller_->Chosen());
    form->addRow(QStringLiteral("Controller"), controllerInput_);
    playDuringTransfers_ = new QCheckBox(QStringLiteral("Play during transfers"), this);
    playDuringTransfers_->setObjectName(QStringLiteral("PlayDuringTransfers"));
    playDuringTransfers_->setToolTip(
        QStringLiteral("Notes go on to the synthesizer during Get All and Set All too; each lengthens the transfer a little"));
    playDuringTransfers_->setChecked(controller_->PlayDuringTransfers());
    form->addRow(playDuringTransfers_);
  }

  const TransferTimings& timings = session_.Transfers().Timings();
  storeTime_->setValue(static_cast<int>(timings.storeTime.count()));
  retryInterval_->setValue(static_cast<double>(timings.retryInterval.count()) / 1000.0);
  replyTimeout_->setValue(static_cast<double>(timings.replyTimeout.count()) / 1000.0);
  askWhileSending_->setChecked(timings.askWhileSending);

  test_ = new QPushButton(QStringLiteral("Test Connection"), this);
  test_->setObjectName(QStringLiteral("BtnTestConnection"));
  // A push button in a dialog is otherwise a candidate for Enter; this leaves Enter to OK.
  test_->setAutoDefault(false);
  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("lblConnectionResult"));
  result_->setWordWrap(true);
  result_->setMinimumWidth(280);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connectionTest_ = new ConnectionTest(session_, this);
  connect(test_, &QPushButton::clicked, this, &MidiSettingsDialog::TestConnection);
  connect(connectionTest_, &ConnectionTest::finished, this, &MidiSettingsDialog::ShowResult);

  theme_ = new QComboBox(this);
  theme_->setObjectName(QStringLiteral("Theme"));
  for (const Theme theme : {Theme::System, Theme::Light, Theme::Dark}) {
    theme_->addItem(ThemeCaption(theme), static_cast<int>(theme));
  }
  // Chosen before the signal is connected, so opening the dialog does not apply the theme again.
  theme_->setCurrentIndex(theme_->findData(static_cast<int>(StoredTheme())));
  theme_->setToolTip(QStringLiteral("The window's colours: the desktop's own (System), light or dark"));
  connect(theme_, &QComboBox::currentIndexChanged, this,
          [this] { ApplyTheme(static_cast<Theme>(theme_->currentData().toInt())); });
  auto* look = new QFormLayout;
  look->addRow(QStringLiteral("Theme"), theme_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(test_, 0, Qt::AlignLeft);
  column->addWidget(result_);
  column->addLayout(look);
  column->addWidget(buttons);
}

MidiSettingsDialog::~MidiSettingsDialog() = default;

// Starts from the session's timings so that fields the dialog does not show keep their values.
TransferTimings MidiSettingsDialog::Shown() const {
  TransferTimings timings = session_.Transfers().Timings();
  timings.storeTime = milliseconds(storeTime_->value());
  timings.retryInterval = FromSeconds(*retryInterval_);
  timings.replyTimeout = FromSeconds(*replyTimeout_);
  timings.askWhileSending = askWhileSending_->isChecked();
  return timings;
}

// The theme is only stored, as picking it has applied it already. The timings go to the
// preferences to be remembered and to the session to take effect.
void MidiSettingsDialog::accept() {
  const TransferTimings timings = Shown();
  RememberTimings(timings);
  session_.Transfers().SetTimings(timings);
  StoreTheme(static_cast<Theme>(theme_->currentData().toInt()));
  if (controller_ != nullptr) {
    controller_->SetPlayDuringTransfers(playDuringTransfers_->isChecked());
    // Choose is called only for a different name, so OK leaves an unchanged controller alone.
    if (controllerInput_->currentText() != controller_->Chosen()) controller_->Choose(controllerInput_->currentText());
  }
  QDialog::accept();
}

// Qt also comes here for Escape and for closing the window, so those undo a theme preview too.
void MidiSettingsDialog::reject() {
  ApplyTheme(StoredTheme());
  QDialog::reject();
}

// Only starts the test; its outcome comes through ShowResult. If it cannot start, the reason is
// shown and the button stays usable.
void MidiSettingsDialog::TestConnection() {
  // The test waits as long as the dialog says, even before OK.
  if (const Status started = connectionTest_->Start(FromSeconds(*replyTimeout_)); !started) {
    result_->setText(QString::fromStdString(started.error));
    return;
  }
  result_->setText(QStringLiteral("Asking the synthesizer for its global settings…"));
  // Off until ShowResult turns it on again, so a click cannot start a second test while one runs.
  test_->setEnabled(false);
}

// Turns the button on whatever the outcome, so a failed test can be repeated.
void MidiSettingsDialog::ShowResult(const ConnectionTestResult& result) {
  result_->setText(result.text);
  test_->setEnabled(true);
}

}  // namespace ws::ui
