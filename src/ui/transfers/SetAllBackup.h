#pragma once
// The Set All question's two remembered choices: to back up the synthesizer's memory first (see
// transfers/BackedUpSetAll.h) and to verify after writing.

class QCheckBox;
class QMessageBox;

namespace ws::ui {

inline constexpr const char* kBackupBeforeSetAllKey = "transfers/backupBeforeSetAll";
inline constexpr const char* kVerifyAfterSetAllKey = "transfers/verifyAfterSetAll";

// The choices under the Set All question, checked as last time (both on at first).
void AddSetAllChoices(QMessageBox& question);
QCheckBox* BackupChoice(const QMessageBox& question);
QCheckBox* VerifyChoice(const QMessageBox& question);
void RememberSetAllChoices(const QMessageBox& question);

}  // namespace ws::ui
