#include "ui/AStationForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "midi/Session.h"
#include "model/Flavour.h"
#include "ui/DeviceLists.h"
#include "ui/EnvelopeGraph.h"

namespace ws::ui {

TAStationForm::TAStationForm(Session& session, QWidget* parent)
    : QWidget(parent), session_(session), w_(BuildForm(this)) {
  setObjectName(QStringLiteral("AStationForm"));
  setWindowTitle(QString::fromStdString(FullProgramName()));
  setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  deviceLists_ = new DeviceLists(session_, w_.cbMidiIn, w_.cbMidiOut, this);

  connect(w_.BtnConnect, &QPushButton::clicked, this, &TAStationForm::BtnConnectClick);
  connect(w_.BtnDisconnect, &QPushButton::clicked, this, &TAStationForm::BtnDisconnectClick);
  connect(w_.BtnGetCurrSound, &QPushButton::clicked, this, &TAStationForm::BtnGetCurrSoundClick);
  connect(w_.BtnGetProgNr, &QPushButton::clicked, this, &TAStationForm::BtnGetProgNrClick);
  connect(w_.BtnGetGlobals, &QPushButton::clicked, this, &TAStationForm::BtnGetGlobalsClick);
  connect(w_.BtnGetAll, &QPushButton::clicked, this, &TAStationForm::BtnGetAllClick);
  connect(w_.BtnSetCurrSound, &QPushButton::clicked, this, &TAStationForm::BtnSetCurrSoundClick);
  connect(w_.BtnSetProgNr, &QPushButton::clicked, this, &TAStationForm::BtnSetProgNrClick);
  connect(w_.BtnSetGlobals, &QPushButton::clicked, this, &TAStationForm::BtnSetGlobalsClick);
  connect(w_.BtnSetAll, &QPushButton::clicked, this, &TAStationForm::BtnSetAllClick);
  connect(w_.BtnCancelTransfer, &QPushButton::clicked, &session_, &Session::CancelSetAll);
  for (int i = 0; i < 4; ++i) {
    connect(w_.BtnTest[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { BtnTestClick(i + 1); });
  }
  connect(w_.BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  connect(w_.BtnAbout, &QPushButton::clicked, this, &TAStationForm::aboutRequested);

  connect(&session_, &Session::programBufferToControls, this, &TAStationForm::ProgramBufferToControls);
  connect(&session_, &Session::globalsToControls, this, &TAStationForm::GlobalsToControls);
  connect(&session_, &Session::progressChanged, w_.pgProgramsList, &QProgressBar::setValue);
  connect(&session_, &Session::errorOccurred, this, &TAStationForm::ShowError);
  connect(&session_, &Session::getAllStalled, this, &TAStationForm::ShowGetAllStall);
  connect(&session_, &Session::transferStateChanged, this, &TAStationForm::UpdateTransferControls);
  connect(&session_, &Session::midiControlsChanged, this, &TAStationForm::UpdateMidiControls);
  ConnectLibrarian();

  ProgramBufferToControls();
  UpdateMidiControls();
}

TAStationForm::~TAStationForm() {
  // The session may outlive the window; it must not ask a list that is gone.
  session_.SetSelectedSlotProvider({});
}

void TAStationForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Asking the MIDI system for its ports takes as long as drawing the window: the lists are
  // filled right after the window is first on screen.
  if (!deviceListsFilled_) {
    deviceListsFilled_ = true;
    QTimer::singleShot(0, this, &TAStationForm::FillMidiDeviceLists);
  }
}

void TAStationForm::ProgramBufferToControls() {
  ProgramControls values = DecodeProgram(session_.ProgramBuffer());
  w_.ebProgramName->setText(QString::fromStdString(values.name));
  w_.cbCategory->setCurrentIndex(values.category);
  ShowProgramControls(w_.program, values);
}

void TAStationForm::ControlsToProgramBuffer() {
  ProgramControls values = ReadProgramControls(w_.program);
  values.name = w_.ebProgramName->text().toStdString();
  values.category = w_.cbCategory->currentIndex();
  EncodeProgram(values, session_.ProgramBuffer());
}

void TAStationForm::GlobalsToControls() {
  ShowGlobalsControls(w_.globals, DecodeGlobals(session_.Globals()));
}

void TAStationForm::ControlsToGlobals() {
  EncodeGlobals(ReadGlobalsControls(w_.globals), session_.Globals());
}

void TAStationForm::FillMidiDeviceLists() {
  if (deviceLists_->Fill()) BtnConnectClick();
}

void TAStationForm::UpdateMidiControls() {
  const MidiControlsState s = session_.MidiControls();
  w_.BtnConnect->setEnabled(s.connect);
  w_.cbMidiIn->setEnabled(s.midiIn);
  w_.cbMidiOut->setEnabled(s.midiOut);
  w_.BtnDisconnect->setEnabled(s.disconnect);
  for (QPushButton* b : {w_.BtnGetCurrSound, w_.BtnGetProgNr, w_.BtnGetGlobals, w_.BtnGetAll}) {
    b->setEnabled(s.getButtons);
  }
  for (QPushButton* b : {w_.BtnSetCurrSound, w_.BtnSetProgNr, w_.BtnSetGlobals, w_.BtnSetAll}) {
    b->setEnabled(s.setButtons);
  }
  for (QPushButton* b : w_.BtnTest) b->setEnabled(s.testButtons);
  UpdateTransferControls();
}

void TAStationForm::UpdateTransferControls() {
  w_.BtnCancelTransfer->setEnabled(session_.IsSetAllRunning());
}

void TAStationForm::BtnConnectClick() {
  const QString failures = session_.Connect(deviceLists_->ChosenInput(), deviceLists_->ChosenOutput());
  deviceLists_->RememberConnection();
  // The enabled buttons show what opened; the reason for a port that did not stays at hand.
  w_.BtnConnect->setToolTip(failures);
  UpdateMidiControls();
}

void TAStationForm::BtnDisconnectClick() {
  session_.Disconnect();
  deviceLists_->RememberConnection();
  UpdateMidiControls();
}

void TAStationForm::BtnGetCurrSoundClick() { session_.RequestCurrentSound(); }

void TAStationForm::BtnGetProgNrClick() { session_.RequestProgram(w_.udProgramNumber->value()); }

void TAStationForm::BtnGetGlobalsClick() { session_.RequestGlobals(); }

void TAStationForm::BtnGetAllClick() { session_.StartGetAll(); }

void TAStationForm::BtnSetCurrSoundClick() {
  ControlsToProgramBuffer();
  session_.SendCurrentSound();
}

void TAStationForm::BtnSetProgNrClick() {
  ControlsToProgramBuffer();
  session_.SendProgram(w_.udProgramNumber->value());
}

void TAStationForm::BtnSetGlobalsClick() {
  ControlsToGlobals();
  session_.SendGlobals();
}

namespace {

// Both questions before a transfer or a rewrite of PC memory: "Warning", Yes or No, No preselected.
std::unique_ptr<QMessageBox> WarningQuestion(const char* text, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                           QString::fromLatin1(text),
                                           QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::No);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> SetAllQuestion(QWidget* parent) {
  return WarningQuestion(kSetAllQuestion, parent);
}

std::unique_ptr<QMessageBox> UpdateSortingQuestion(QWidget* parent) {
  return WarningQuestion(kUpdateSortingQuestion, parent);
}

void TAStationForm::BtnSetAllClick() {
  const auto answer = SetAllQuestion(this)->exec();
  if (answer != QMessageBox::Yes || !session_.StartSetAll()) w_.pgProgramsList->setValue(0);
}

void TAStationForm::BtnTestClick(int button) {
  // The notes go out on the channel chosen as "Midi Out" in the Globals group.
  const auto* channel = qobject_cast<QComboBox*>(w_.globals.Control("cbChnOut"));
  session_.PlayTestNotes(button, channel->currentIndex());
}

void TAStationForm::ShowError(const QString& text) {
  // Window-modal but not blocking: a running transfer and the repaint go on behind it.
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("ErrorBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TAStationForm::ShowGetAllStall(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Get All"), text, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("GetAllStallBox"));
  box->setInformativeText(QStringLiteral("The programs that arrived are kept. Resume asks again from there."));
  QPushButton* resume = box->addButton(QStringLiteral("Resume"), QMessageBox::AcceptRole);
  box->addButton(QMessageBox::Cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::buttonClicked, this, [this, resume](QAbstractButton* clicked) {
    if (clicked == resume) session_.ResumeGetAll();
  });
  box->open();
}

void TAStationForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first display builds the list, before the window is first drawn.
  if (!shown_) {
    shown_ = true;
    FormActivate();
  }
}

void TAStationForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A port may have gone while another application had the focus.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateMidiControls();
}

void TAStationForm::closeEvent(QCloseEvent* event) {
  // The ports close first; closing is always allowed.
  session_.Disconnect();
  event->accept();
}

}  // namespace ws::ui
