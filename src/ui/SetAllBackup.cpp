/*
 * Adds two check boxes to the Set All question, stores their states in the preferences and runs
 * the optional backup ahead of the write. The boxes are found again by object name, so
 * AddSetAllChoices has to prepare a question before its choices are read or remembered. Start goes
 * straight to StartSetAll, or has StartBackup fill a Library; the callback of that transfer saves
 * the Library to a file and only then starts the write.
 */
#include "ui/SetAllBackup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QTimer>

#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "transfers/Session.h"
#include "ui/Preferences.h"

namespace ws::ui {

namespace {

bool Remembered(const char* key) { return Preferences().value(QString::fromLatin1(key), true).toBool(); }

}  // namespace

void AddSetAllChoices(QMessageBox& question) {
  auto* backup = new QCheckBox(QStringLiteral("Back up the synthesizer's programs first"));
  backup->setObjectName(QStringLiteral("BackupFirst"));
  backup->setChecked(Remembered(kBackupBeforeSetAllKey));
  backup->setToolTip(QStringLiteral("Reads the 400 programs and the global settings into a dated library file in %1")
                         .arg(QString::fromStdString(BackupFolder().string())));
  // This has to come before the row lookup below: it puts the box into the question's layout, and
  // indexOf would give -1 for a widget that is not there.
  question.setCheckBox(backup);
  // The box has room for one check box; the second goes in the row below it.
  auto* verify = new QCheckBox(QStringLiteral("Verify after writing"), &question);
  verify->setObjectName(QStringLiteral("VerifyAfterWriting"));
  verify->setChecked(Remembered(kVerifyAfterSetAllKey));
  auto* grid = qobject_cast<QGridLayout*>(question.layout());
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(backup), &row, &column, &rowSpan, &columnSpan);
  grid->addWidget(verify, row + 1, column, 1, 1, Qt::AlignLeft);
}

// Gives null for a question that AddSetAllChoices has not prepared.
QCheckBox* BackupChoice(const QMessageBox& question) {
  return question.findChild<QCheckBox*>(QStringLiteral("BackupFirst"));
}

QCheckBox* VerifyChoice(const QMessageBox& question) {
  return question.findChild<QCheckBox*>(QStringLiteral("VerifyAfterWriting"));
}

void RememberSetAllChoices(const QMessageBox& question) {
  Preferences().setValue(QString::fromLatin1(kBackupBeforeSetAllKey), BackupChoice(question)->isChecked());
  Preferences().setValue(QString::fromLatin1(kVerifyAfterSetAllKey), VerifyChoice(question)->isChecked());
}

// The quoted parts are literal text, so their letters are not read as date fields. The time is
// written with hyphens because Windows file names may not contain a colon.
QString BackupFileName(const QDateTime& when) {
  return when.toString(QStringLiteral("'backup 'yyyy-MM-dd HH-mm-ss'.asa'"));
}

SetAllRun::SetAllRun(Session& session, QObject* parent) : QObject(parent), session_(session) {
  connect(&session_.transfers(), &Transfers::setAllFinished, this, [this] {
    // Clearing waits for the event loop, so other receivers of the same signal can still ask for
    // the path, whatever the order in which they were connected.
    QTimer::singleShot(0, this, [this] { backupFile_.clear(); });
  });
}

SetAllRun::~SetAllRun() = default;

Status SetAllRun::Start(bool backup, bool verify) {
  backupFile_.clear();
  if (!backup) return session_.transfers().StartSetAll(verify);
  verify_ = verify;
  // A member, not a local: the transfer gets a reference to it and goes on after Start has
  // returned. A refused start frees it at once.
  backup_ = std::make_unique<Library>();
  Status started = session_.transfers().StartBackup(
      *backup_, BackupOf::Everything, 0,
      [this](bool completed, const QString& reason) { BackupFinished(completed, reason); });
  if (!started) backup_.reset();
  return started;
}

void SetAllRun::BackupFinished(bool completed, const QString& reason) {
  // Moved into a local, so each return frees the records and backup_ is already null when a signal
  // goes out or the write starts.
  const std::unique_ptr<Library> backup = std::move(backup_);
  if (!completed) {
    emit stopped(QStringLiteral("Set All did not start: the backup stopped (%1). Nothing was written.").arg(reason));
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(BackupFolder(), error);
  const std::filesystem::path file = BackupFolder() / BackupFileName(QDateTime::currentDateTime()).toStdString();
  if (Status saved = SaveLibraryFile(file, backup->Globals(), backup->Slots()); !saved) {
    emit stopped(QStringLiteral("Set All did not start: the backup was not saved (%1). Nothing was written.")
                     .arg(QString::fromStdString(saved.error)));
    return;
  }
  // Set only once the file is saved, and before the write starts, so reports made during the write
  // already find the path.
  backupFile_ = file;
  if (Status started = session_.transfers().StartSetAll(verify_); !started) {
    emit stopped(QString::fromStdString(started.error));
  }
}

}  // namespace ws::ui
