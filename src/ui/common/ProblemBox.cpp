/*
 * Builds message boxes for problems and for the warning question. ShowProblem and
 * ShowProblemAndWait share MakeBox and differ in who owns the box and whether the call waits;
 * WarningQuestion returns a box not yet shown, which the caller runs.
 */
#include "ui/common/ProblemBox.h"

#include <memory>

namespace ws::ui {
namespace {

std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, const Problem& problem) {
  auto box = std::make_unique<QMessageBox>(problem.icon, problem.title, problem.text, QMessageBox::Ok, parent);
  if (!problem.name.isEmpty()) box->setObjectName(problem.name);
  if (!problem.informative.isEmpty()) box->setInformativeText(problem.informative);
  if (!problem.details.isEmpty()) box->setDetailedText(problem.details);
  return box;
}

}  // namespace

QMessageBox* ShowProblem(QWidget* parent, const Problem& problem) {
  // Ownership leaves the unique_ptr here and passes to WA_DeleteOnClose, so the returned pointer
  // is good only until the box closes.
  QMessageBox* box = MakeBox(parent, problem).release();
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}

void ShowProblemAndWait(QWidget* parent, const Problem& problem) { MakeBox(parent, problem)->exec(); }

std::unique_ptr<QMessageBox> WarningQuestion(const char* text, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromLatin1(text),
                                           QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::No);
  return box;
}

}  // namespace ws::ui
