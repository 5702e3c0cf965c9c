/*
 * Keeps the chosen controller's name apart from the port that is really open, so a choice outlives
 * unplugging. Each portsChanged renews inputs_, rebuilds the menu and opens the chosen port if
 * none is open and it can be had. Choose goes the same way from the menu's side: it stores the
 * name, refills, opens and updates the button. ShowState takes the open state from the session,
 * not from the choice.
 */
#include "ui/play/ControllerControls.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include "transfers/MidiThru.h"
#include "transfers/Session.h"
#include "ui/common/StatusLine.h"
#include "ui/play/PlayWidgets.h"
#include "ui/common/Preferences.h"

namespace ws::ui {

// The first Fill needs both thru_, for the check mark of the transfer setting, and chosen_, which
// Choices adds to the list, so both are set up before it.
ControllerControls::ControllerControls(const PlayWidgets& widgets, Session& session, std::function<int()> midiOutChannel,
                                       std::function<QString()> synthesizerInput, StatusLine& status, QObject* parent)
    : QObject(parent),
      button_(*widgets.BtnController),
      session_(session),
      synthesizerInput_(std::move(synthesizerInput)),
      status_(status) {
  thru_ = new MidiThru(session_, std::move(midiOutChannel), this);
  thru_->SetPlayDuringTransfers(Preferences().value(QString::fromLatin1(kPlayDuringTransfersKey), false).toBool());
  connect(thru_, &MidiThru::controllerOverruns, this, [this] {
    status_.Show(QStringLiteral("The controller sends more than the MIDI cable to the synthesizer carries: its values "
                                "are thinned and some notes left out; no note is left sounding."));
  });
  // Until the first portsChanged inputs_ is empty, so a remembered controller is listed as "(not
  // there)" at first.
  chosen_ = Preferences().value(QString::fromLatin1(kControllerKey), kNoController).toString();
  menu_ = new QMenu(&button_);
  menu_->setObjectName(QStringLiteral("ControllerMenu"));
  button_.setMenu(menu_);
  // The synthesizer's input may have been chosen since.
  connect(menu_, &QMenu::aboutToShow, this, &ControllerControls::Fill);
  // The lists come with the port watch's first look (a look at a frozen JACK server never
  // returns, so none is taken here).
  Fill();
  ShowState();
  connect(&session_.Midi(), &MidiService::portsChanged, this, [this](const QStringList& inputs, const QStringList&) {
    // Stored first, because Fill and the test for opening both read inputs_. A controller that is
    // already open is left alone when other ports come or go.
    inputs_ = inputs;
    Fill();
    // At the first look, and when it is plugged in again: the chosen controller opens.
    if (!session_.Midi().IsControllerOpen() && (inputs.contains(chosen_) || chosen_ == kEmulatedKeyboardPort)) OpenChosen();
  });
  connect(&session_, &Session::midiControlsChanged, this, &ControllerControls::ShowState);
  connect(&session_, &Session::controllerLost, this, [this](const QString& text) {
    status_.Show(QStringLiteral("%1; it opens again when it comes back.").arg(text));
  });
}

// With inputs A and S, S being the synthesizer's input, and B chosen but unplugged, the list is
// None, A, B. The chosen name is added whatever the loop filtered out, so the menu has an entry to
// check.
QStringList ControllerControls::Choices() const {
  QStringList names{kNoController};
  const QString synthesizer = synthesizerInput_();
  for (const QString& name : inputs_) {
    if (name != kEmulatedAStationPort && name != kEmulatedKStationPort && name != synthesizer) names << name;
  }
  // A chosen controller that is not plugged in stays chosen, shown as absent.
  if (!names.contains(chosen_)) names << chosen_;
  return names;
}

bool ControllerControls::PlayDuringTransfers() const { return thru_->PlayDuringTransfers(); }

void ControllerControls::Fill() {
  const QStringList names = Choices();
  // Clearing deletes the actions the menu owns. Those in more_ belong to this object and survive,
  // to be added again at the end.
  menu_->clear();
  auto* group = new QActionGroup(menu_);
  for (const QString& name : names) {
    const bool present = name == kNoController || name == kEmulatedKeyboardPort || inputs_.contains(name);
    QAction* action = menu_->addAction(present ? name : QStringLiteral("%1 (not there)").arg(name));
    // The data keeps the bare port name, since the visible text may end in "(not there)".
    action->setData(name);
    action->setCheckable(true);
    action->setChecked(name == chosen_);
    group->addAction(action);
    // Choosing fills the menu anew, which must not delete the action while it tells.
    connect(action, &QAction::triggered, this, [this, name] {
      QMetaObject::invokeMethod(this, [this, name] { Choose(name); }, Qt::QueuedConnection);
    });
  }
  menu_->addSeparator();
  QAction* during = menu_->addAction(QStringLiteral("Play during transfers"));
  during->setObjectName(QStringLiteral("ActPlayDuringTransfers"));
  during->setCheckable(true);
  // Set before toggled is connected, so that filling the menu does not count as the user's choice.
  during->setChecked(thru_->PlayDuringTransfers());
  during->setToolTip(QStringLiteral("Notes go on to the synthesizer during Get All and Set All too; each lengthens the transfer a little"));
  connect(during, &QAction::toggled, this, [this](bool on) {
    // Queued for the same reason as the inputs above: SetPlayDuringTransfers ends in Fill, which
    // deletes the action that is still emitting.
    QMetaObject::invokeMethod(this, [this, on] { SetPlayDuringTransfers(on); }, Qt::QueuedConnection);
  });
  if (!more_.isEmpty()) menu_->addActions(more_);
}

void ControllerControls::AddMenuAction(QAction* action) {
  action->setParent(this);  // kept when the menu is filled anew
  more_ << action;
  Fill();
}

void ControllerControls::Choose(const QString& name) {
  // Set before the calls below, which all read it. The choice is saved before the port is tried,
  // so a controller that fails to open stays chosen and is tried again at a later port change.
  chosen_ = name;
  Preferences().setValue(QString::fromLatin1(kControllerKey), name);
  Fill();
  OpenChosen();
  ShowState();
}

// Brings the session in line with chosen_: closes for None, leaves a matching open port as it is,
// closes while the chosen port is not listed, and otherwise connects.
void ControllerControls::OpenChosen() {
  if (chosen_ == kNoController || chosen_.isEmpty()) {
    session_.DisconnectController();
    return;
  }
  // Choosing the open controller again must not interrupt its playing.
  if (session_.Midi().ControllerName() == chosen_) return;
  // The emulated keyboard is exempt from the listing test, as in the portsChanged handler.
  // Disconnecting keeps the previous controller from playing on under the new choice.
  if (!inputs_.contains(chosen_) && chosen_ != kEmulatedKeyboardPort) {
    session_.DisconnectController();  // opens when it is listed
    return;
  }
  if (const Status opened = session_.ConnectController(chosen_); !opened) {
    status_.Show(QStringLiteral("The controller input did not open: %1").arg(QString::fromStdString(opened.error)));
  } else {
    status_.Show(QStringLiteral("Controller input \"%1\" plays through to the synthesizer.").arg(chosen_));
  }
}

void ControllerControls::ShowState() {
  const bool open = session_.Midi().IsControllerOpen();
  // Three cases: open, none chosen, and chosen but not open. Only the first also makes the
  // button's text bold.
  button_.setToolTip(open ? QStringLiteral("Controller input: %1 (its notes go on to the synthesizer)").arg(chosen_)
                     : chosen_ == kNoController
                         ? QStringLiteral("Controller input: none. Choose a keyboard or knob box whose notes go on to the synthesizer")
                         : QStringLiteral("Controller input: %1, not there; it opens when it comes back").arg(chosen_));
  QFont font = button_.font();
  font.setBold(open);
  button_.setFont(font);
}

void ControllerControls::SetPlayDuringTransfers(bool on) {
  // Without a change there is nothing to store and no reason to rebuild the menu.
  if (on == thru_->PlayDuringTransfers()) return;
  thru_->SetPlayDuringTransfers(on);
  Preferences().setValue(QString::fromLatin1(kPlayDuringTransfersKey), on);
  Fill();  // the menu's check mark
}

}  // namespace ws::ui
