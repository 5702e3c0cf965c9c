#pragma once
// The one box that reports a problem: an icon, a title, the text, and optionally a line under it
// and details behind "Show Details...", with OK alone.

#include <QMessageBox>
#include <QString>

#include <memory>

namespace ws::ui {

struct Problem {
  QMessageBox::Icon icon = QMessageBox::Warning;
  QString title;
  QString text;
  QString informative = {};  // under the text
  QString details = {};      // behind "Show Details..."
  QString name = {};         // the box's object name
};

// Window-modal over `parent` without waiting: a running transfer and the repaint go on behind it.
// The box deletes itself once closed.
QMessageBox* ShowProblem(QWidget* parent, const Problem& problem);
// Waits until the user closes the box (no window runs yet, or nothing may go on behind it).
void ShowProblemAndWait(QWidget* parent, const Problem& problem);

// The question before a transfer or a rewrite of PC memory: "Warning", Yes or No, No preselected.
std::unique_ptr<QMessageBox> WarningQuestion(const char* text, QWidget* parent);

}  // namespace ws::ui
