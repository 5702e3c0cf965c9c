// The window's keys beyond the list's, the buttons' tips, the recent library files on the Load All
// button and the status line that reports how each command ended. Focus never rests on Close
// unless the user put it there.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "sysex/SysEx.h"
#include "transfers/Session.h"
#include "ui/AStationForm.h"
#include "ui/Preferences.h"
#include "ui/ProgramListView.h"

namespace ws::ui {
namespace {

const QString kRecentKey = QStringLiteral("files/recent");
constexpr int kRecentCount = 8;

QString Seconds(qint64 ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1); }

QString FileShown(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

QStringList RecentLibraryFiles() { return Preferences().value(kRecentKey).toStringList(); }

void TAStationForm::RememberRecentFile(const std::filesystem::path& path) {
  const QString file = FileShown(path);
  QStringList recent = RecentLibraryFiles();
  recent.removeAll(file);
  recent.prepend(file);
  Preferences().setValue(kRecentKey, QStringList(recent.mid(0, kRecentCount)));
}

void TAStationForm::ShowRecentFiles(QPoint at) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("RecentFiles"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QStringList recent = RecentLibraryFiles();
  if (recent.isEmpty()) menu->addAction(QStringLiteral("No recent library files"))->setEnabled(false);
  for (const QString& file : recent) {
    QAction* action = menu->addAction(QFileInfo(file).fileName());
    action->setToolTip(file);
    action->setData(file);
    connect(action, &QAction::triggered, this, [this, file] { LoadRecentFile(file); });
  }
  menu->setToolTipsVisible(true);
  menu->popup(w_.BtnLoadAll->mapToGlobal(at));
}

void TAStationForm::LoadRecentFile(const QString& file) {
  if (TransferLocks() || !MaySaveChanges()) return;
  LoadAllFrom(std::filesystem::path(QFile::encodeName(file).toStdString()));
}

void TAStationForm::ConnectKeysAndFeedback() {
  // Single programs: Ctrl+Shift+O and Ctrl+Shift+S, like Load All and Save All without Shift.
  for (const auto& [key, button, handler] :
       {std::tuple{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), w_.BtnLoadSingle, &TAStationForm::BtnLoadSingleClick},
        std::tuple{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), w_.BtnSaveSingle, &TAStationForm::BtnSaveSingleClick}}) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, handler);
  }
  const auto tip = [](QPushButton* button, const char* text, const char* key = nullptr) {
    const QString what = QString::fromLatin1(text);
    button->setToolTip(key == nullptr ? what
                                      : QStringLiteral("%1 (%2)").arg(what, QKeySequence(QString::fromLatin1(key))
                                                                                .toString(QKeySequence::NativeText)));
  };
  tip(w_.BtnLoadSingle, "Loads a program file into the selected row", "Ctrl+Shift+O");
  tip(w_.BtnSaveSingle, "Saves the selected row's program into a file", "Ctrl+Shift+S");
  tip(w_.BtnGetCurrSound, "Asks the synthesizer for the sound it plays now, into the Program Buffer");
  tip(w_.BtnSetCurrSound, "Sends the Program Buffer to the synthesizer as the sound it plays");
  tip(w_.BtnGetProgNr, "Asks the synthesizer for the program of this number, into PC memory");
  tip(w_.BtnSetProgNr, "Writes the Program Buffer into the synthesizer's program of this number, keeping what it held (Restore...)");
  tip(w_.BtnGetAll, "Asks the synthesizer for all 400 programs and the global settings");
  tip(w_.BtnSetAll, "Writes all 400 programs of PC memory into the synthesizer");
  tip(w_.BtnGetGlobals, "Asks the synthesizer for its global settings");
  tip(w_.BtnSetGlobals, "Sends the global settings to the synthesizer, keeping what it held (Restore...)");
  tip(w_.BtnConnect, "Opens the chosen MIDI input and output");
  tip(w_.BtnDisconnect, "Closes the MIDI ports");
  tip(w_.BtnUpdateSorting, "Writes the list's order into PC memory: programs move to other slots");
  tip(w_.BtnAbout, "Shows the version and the licence");
  tip(w_.BitBtnInitialize, "Puts the default program into the Program Buffer (Ctrl+Z undoes)");
  tip(w_.BitBtnCopyBuff, "Copies the Program Buffer into the selected row");
  for (std::size_t i = 0; i < w_.BtnTest.size(); ++i) {
    w_.BtnTest[i]->setToolTip(QStringLiteral("Plays test notes %1 on the Globals' MIDI Out channel").arg(i + 1));
  }
  // Right-click on Load All: the last library files loaded or saved.
  w_.BtnLoadAll->setToolTip(w_.BtnLoadAll->toolTip() + QStringLiteral("; right-click for recent files"));
  w_.BtnLoadAll->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(w_.BtnLoadAll, &QWidget::customContextMenuRequested, this, &TAStationForm::ShowRecentFiles);

  // The status line: what arrived outside a bulk transfer, how a transfer ended, lost ports.
  // Pairs come only for Get All and the verify; one arriving late must not hide how they ended.
  Dispatcher& dispatcher = session_.dispatcher();
  const auto single = [this](const QString& text) {
    if (!TransferLocks()) ShowStatus(text);
  };
  connect(&dispatcher, &Dispatcher::currentSoundArrived, this, [single] { single(QStringLiteral("Current sound received")); });
  connect(&dispatcher, &Dispatcher::programArrived, this,
          [single](int slot) { single(QStringLiteral("Program %1 received").arg(ProgramOfSlot(slot))); });
  connect(&dispatcher, &Dispatcher::globalsArrived, this, [single] { single(QStringLiteral("Global settings received")); });
  Transfers& transfers = session_.transfers();
  connect(&transfers, &Transfers::stateChanged, this, [this] {
    const BulkTransfer running = session_.transfers().Running();
    if (running != BulkTransfer::None && running != timedTransfer_) bulkClock_.start();
    timedTransfer_ = running;
  });
  connect(&transfers, &Transfers::getAllFinished, this, [this] {
    ShowStatus(QStringLiteral("Get All: 400 programs and the global settings received in %1 s")
                   .arg(Seconds(bulkClock_.elapsed())));
  });
  connect(&transfers, &Transfers::setAllFinished, this, [this](bool completed) {
    if (completed) ShowStatus(WithBackupNote(QStringLiteral("Set All: 400 programs sent in %1 s").arg(Seconds(bulkClock_.elapsed()))));
  });
  // After the failed send's own report, which comes once the loss has been announced.
  connect(&session_.Midi(), &MidiService::outputLost, this, [this](const QString& text) {
    QTimer::singleShot(0, this, [this, text] { ShowStatus(QStringLiteral("Output port lost: %1").arg(text)); });
  });
  connect(&session_.Midi(), &MidiService::portLost, this, &TAStationForm::ShowStatus);

  // Focus that comes to Close by itself (a dialog closed, the focused button was disabled, the
  // window came back) goes to the list, so a stray Space or Enter cannot quit.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now != w_.BitBtn1) return;
    if (old == nullptr || !old->isEnabled() || old->window() != this) w_.lvPrograms->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace ws::ui
