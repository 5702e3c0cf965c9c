#include "ui/shell/Feedback.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <utility>

#include "sysex/SysEx.h"
#include "transfers/Session.h"
#include "ui/common/CommandGate.h"
#include "ui/common/StatusLine.h"
#include "ui/transfers/TransferCommands.h"
#include "ui/shell/FormLayout.h"
#include "ui/librarian/ProgramListView.h"

namespace ws::ui {
namespace {

QString Seconds(qint64 ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1); }

}  // namespace

Feedback::Feedback(const FormWidgets& widgets, Session& session, const CommandGate& gate, StatusLine& status,
                   const TransferCommands& transfers, QWidget& window)
    : QObject(&window),
      w_(widgets),
      session_(session),
      gate_(gate),
      status_(status),
      transfers_(transfers),
      window_(window) {
  SetTips();
  ReportArrivals();
  ReportTransfers();
  // Focus that comes to Close by itself (a dialog closed, the focused button was disabled, the
  // window came back) goes to the list, so a stray Space or Enter cannot quit.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now != w_.BtnClose) return;
    if (old == nullptr || !old->isEnabled() || old->window() != &window_) w_.librarian.lvPrograms->setFocus(Qt::OtherFocusReason);
  });
}

void Feedback::SetTips() {
  const auto tip = [](QPushButton* button, const char* text, const char* key = nullptr) {
    const QString what = QString::fromLatin1(text);
    button->setToolTip(key == nullptr ? what
                                      : QStringLiteral("%1 (%2)").arg(what, QKeySequence(QString::fromLatin1(key))
                                                                                .toString(QKeySequence::NativeText)));
  };
  tip(w_.transfers.BtnGetCurrSound, "Asks the synthesizer for the sound it plays now, into the Program Buffer");
  tip(w_.transfers.BtnSetCurrSound, "Sends the Program Buffer to the synthesizer as the sound it plays");
  tip(w_.transfers.BtnGetProgNr, "Asks the synthesizer for the program of this number, into PC memory");
  tip(w_.transfers.BtnSetProgNr, "Writes the Program Buffer into the synthesizer's program of this number, keeping what it held (Restore...)");
  tip(w_.transfers.BtnGetAll, "Asks the synthesizer for all 400 programs and the global settings");
  tip(w_.transfers.BtnSetAll, "Writes all 400 programs of PC memory into the synthesizer");
  tip(w_.transfers.BtnGetGlobals, "Asks the synthesizer for its global settings");
  tip(w_.transfers.BtnSetGlobals, "Sends the global settings to the synthesizer, keeping what it held (Restore...)");
  tip(w_.transfers.BtnConnect, "Opens the chosen MIDI input and output");
  tip(w_.transfers.BtnDisconnect, "Closes the MIDI ports");
  tip(w_.librarian.BtnUpdateSorting, "Writes the list's order into PC memory: programs move to other slots");
  tip(w_.BtnAbout, "Shows the version and the licence");
  tip(w_.librarian.BtnInitializeBuffer, "Puts the default program into the Program Buffer (Ctrl+Z undoes)");
  tip(w_.librarian.BtnCopyBuffer, "Copies the Program Buffer into the selected row");
  for (std::size_t i = 0; i < w_.transfers.BtnTest.size(); ++i) {
    w_.transfers.BtnTest[i]->setToolTip(QStringLiteral("Plays test notes %1 on the Globals' MIDI Out channel").arg(i + 1));
  }
}

void Feedback::ReportArrivals() {
  // Pairs come only for Get All and the verify; one arriving late must not hide how they ended.
  Dispatcher& dispatcher = session_.Dispatcher();
  const auto single = [this](const QString& text) {
    if (gate_.MayChangeLibrary()) status_.Show(text);
  };
  connect(&dispatcher, &Dispatcher::currentSoundArrived, this, [single] { single(QStringLiteral("Current sound received")); });
  // Whether the slot's name went with the sound it had (see NamesFollowSounds.h), for the report.
  auto renamed = std::make_shared<bool>(false);
  connect(&dispatcher, &Dispatcher::slotReceived, this, [renamed](int, bool, bool wasRenamed) { *renamed = wasRenamed; });
  connect(&dispatcher, &Dispatcher::programArrived, this, [this, single, renamed](int slot) {
    if (!std::exchange(*renamed, false)) {
      single(QStringLiteral("Program %1 received").arg(ProgramOfSlot(slot)));
      return;
    }
    const QString name = QString::fromStdString(ProgramName(session_.Library().Slot(slot)));
    single(name.isEmpty()
               ? QStringLiteral("Program %1 received; another sound than the slot's, so its name went with the old one")
                     .arg(ProgramOfSlot(slot))
               : QStringLiteral("Program %1 received; the sound database knows it as \"%2\"").arg(ProgramOfSlot(slot)).arg(name));
  });
  connect(&dispatcher, &Dispatcher::globalsArrived, this, [single] { single(QStringLiteral("Global settings received")); });
}

void Feedback::ReportTransfers() {
  Transfers& transfers = session_.Transfers();
  connect(&transfers, &Transfers::stateChanged, this, [this] {
    const BulkTransfer running = session_.Transfers().Running();
    if (timedTransfer_ == BulkTransfer::GetAll && running != BulkTransfer::GetAll) {
      getAllEarlierMs_ += bulkClock_.elapsed();
    }
    if (running != BulkTransfer::None && running != timedTransfer_) {
      bulkClock_.start();
      repeatedBefore_ = session_.Queue().Repeated();
      notice_.clear();
    }
    timedTransfer_ = running;
  });
  // A new Get All first marks every slot missing, and a library loaded clears the marks: either
  // way, what the earlier one brought counts no more.
  connect(&transfers.States(), &SlotStates::allChanged, this, [this] {
    getAllEarlierMs_ = 0;
    getAllGlobals_ = false;
  });
  connect(&session_.Dispatcher(), &Dispatcher::globalsArrived, this, [this] {
    if (session_.Transfers().Running() == BulkTransfer::GetAll) getAllGlobals_ = true;
  });
  connect(&transfers, &Transfers::getAllFinished, this, [this] {
    // The run has ended: its last part is in the time already.
    const SlotStates& states = session_.Transfers().States();
    const int programs = states.Count(SlotState::Received) + states.Count(SlotState::ReceivedChanged);
    QString report = (getAllGlobals_ ? QStringLiteral("Get All: %1 programs and the global settings received in %2 s")
                                     : QStringLiteral("Get All: %1 programs received in %2 s"))
                         .arg(programs)
                         .arg(Seconds(getAllEarlierMs_));
    getAllEarlierMs_ = 0;
    getAllGlobals_ = false;
    if (const int renamed = states.RenamedCount(); renamed > 0) {
      report += renamed == 1 ? QStringLiteral("; 1 name changed with its sound")
                             : QStringLiteral("; %1 names changed with their sounds").arg(renamed);
    }
    if (session_.Library().HoldsUnstoredEdit()) {
      report += QStringLiteral("; the editor keeps its edited sound, stored nowhere, instead of program 100");
    }
    if (!notice_.isEmpty()) report += QStringLiteral(". ") + notice_;
    status_.Show(report);
  });
  connect(&transfers, &Transfers::setAllFinished, this, [this](bool completed) {
    if (!completed) return;
    const int programs = session_.Transfers().States().Count(SlotState::Sent) +
                         session_.Transfers().States().Count(SlotState::Verified) +
                         session_.Transfers().States().Count(SlotState::Differs);
    QString report = programs == kProgramCount
                         ? QStringLiteral("Set All: 400 programs sent in %1 s").arg(Seconds(bulkClock_.elapsed()))
                         : QStringLiteral("Set Changed: %1 programs sent in %2 s").arg(programs).arg(Seconds(bulkClock_.elapsed()));
    if (const std::uint64_t repeated = session_.Queue().Repeated() - repeatedBefore_; repeated > 0) {
      report += (repeated == 1 ? QStringLiteral(" (1 dump sent again, unheard the first time)")
                               : QStringLiteral(" (%1 dumps sent again, unheard the first time)").arg(repeated));
    }
    if (!notice_.isEmpty()) report += QStringLiteral(". ") + notice_;
    status_.Show(transfers_.WithBackupNote(report));
  });
  // A write the user cancelled says how far it came.
  connect(&transfers, &Transfers::stopped, this, [this](const QString& report) { status_.Show(transfers_.WithBackupNote(report)); });
  // A read that stopped asking ahead says so at once, and again in its report.
  connect(&transfers, &Transfers::noticed, this, [this](const QString& text) {
    notice_ = text;
    status_.Show(text);
  });
  // After the failed send's own report, which comes once the loss has been announced.
  connect(&session_.Midi(), &MidiService::outputLost, this, [this](const QString& text) {
    // The loss is said last: the send that failed is still on its way back to the run that made
    // it, which reports how it stopped first. The run cannot say when it has, so this waits for
    // the event loop.
    QTimer::singleShot(0, this, [this, text] { status_.Show(QStringLiteral("Output port lost: %1").arg(text)); });
  });
  connect(&session_.Midi(), &MidiService::portLost, this, [this](const QString& text) { status_.Show(text); });
}

}  // namespace ws::ui
