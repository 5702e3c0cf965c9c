/*
 * Puts the two choices into a message box that the caller owns and shows, and carries the answers
 * to the preferences. The check boxes are found again by object name, so the box itself holds all
 * the state. AddSetAllChoices has to run before the other functions are used on a box.
 */
#include "ui/transfers/SetAllBackup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>

#include "library/DataFolders.h"
#include "library/PathText.h"
#include "ui/common/Preferences.h"

namespace ws::ui {

namespace {

// A key never stored reads as true, which is why both choices start checked.
bool Remembered(const char* key) { return Preferences().value(QString::fromLatin1(key), true).toBool(); }

}  // namespace

void AddSetAllChoices(QMessageBox& question) {
  auto* backup = new QCheckBox(QStringLiteral("Back up the synthesizer's programs first"));
  backup->setObjectName(QStringLiteral("BackupFirst"));
  backup->setChecked(Remembered(kBackupBeforeSetAllKey));
  backup->setToolTip(QStringLiteral("Reads the 400 programs and the global settings into a dated library file in %1")
                         .arg(QDir::toNativeSeparators(PathText(BackupFolder()))));
  // This puts the check box into the box's layout, so it must come before the position lookup
  // below.
  question.setCheckBox(backup);
  // The box has room for one check box; the second goes in the row below it.
  auto* verify = new QCheckBox(QStringLiteral("Verify after writing"), &question);
  verify->setObjectName(QStringLiteral("VerifyAfterWriting"));
  verify->setChecked(Remembered(kVerifyAfterSetAllKey));
  // Relies on QMessageBox laying itself out with a QGridLayout.
  auto* grid = qobject_cast<QGridLayout*>(question.layout());
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(backup), &row, &column, &rowSpan, &columnSpan);
  grid->addWidget(verify, row + 1, column, 1, 1, Qt::AlignLeft);
}

QCheckBox* BackupChoice(const QMessageBox& question) {
  return question.findChild<QCheckBox*>(QStringLiteral("BackupFirst"));
}

QCheckBox* VerifyChoice(const QMessageBox& question) {
  return question.findChild<QCheckBox*>(QStringLiteral("VerifyAfterWriting"));
}

// Dereferences both lookups, so the box must have been through AddSetAllChoices.
void RememberSetAllChoices(const QMessageBox& question) {
  Preferences().setValue(QString::fromLatin1(kBackupBeforeSetAllKey), BackupChoice(question)->isChecked());
  Preferences().setValue(QString::fromLatin1(kVerifyAfterSetAllKey), VerifyChoice(question)->isChecked());
}

}  // namespace ws::ui
