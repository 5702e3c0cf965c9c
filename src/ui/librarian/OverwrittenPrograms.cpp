/*
 * Asks whether to write when the old contents could not be kept, and lets the user pick something
 * that was kept. The question is a callback that answers later, through a function it is given.
 * The dialog reads the list of entries once, shows one row for each, and loads the chosen entry's
 * file only on OK. The caller then takes the result from Chosen or ChosenGlobals.
 */
#include "ui/librarian/OverwrittenPrograms.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/ProgramFiles.h"
#include "ui/common/ProblemBox.h"

namespace ws::ui {

// The returned function may be called long after this one returns, so it holds the window in a
// QPointer, which turns null when the window is destroyed.
SingleWrite::WriteAnyway WriteAnywayQuestion(QWidget* window) {
  return [window = QPointer<QWidget>(window)](const NotKept& notKept, std::function<void(bool)> answer) {
    if (!window) return;
    // The number also tells the kind of entry: kOverwrittenGlobals stands for the global settings,
    // other values are shown as a program number.
    const QString text =
        notKept.number == kOverwrittenGlobals
            ? QStringLiteral("The synthesizer's global settings could not be kept before they are written over (%1).\nSend them anyway?").arg(notKept.reason)
            : QStringLiteral("Program %1 could not be kept before it is written over (%2).\nWrite it anyway?").arg(notKept.number).arg(notKept.reason);
    auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text,
                                     QMessageBox::Yes | QMessageBox::No, window);
    question->setObjectName(QStringLiteral("WriteAnywayQuestion"));
    question->setDefaultButton(QMessageBox::No);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Escape or closing the box counts as No in a Yes/No message box, so the answer is then false
    // and nothing is written by accident.
    QObject::connect(question, &QMessageBox::finished, question,
                     [answer = std::move(answer)](int button) { answer(button == QMessageBox::Yes); });
    question->open();
  };
}

OverwrittenDialog::OverwrittenDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OverwrittenDialog"));
  setWindowTitle(QStringLiteral("Restore"));
  auto* column = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("What the synthesizer held before each Set Program nr and Set Globals, newest first:"), this);
  label->setWordWrap(true);
  column->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("lstOverwritten"));
  // Rows are added in the order of entries_, and ChosenEntry uses the row number as index into it.
  // Sorting or filtering the list alone would bring back the wrong entry.
  entries_ = ListOverwritten();
  for (const OverwrittenProgram& e : entries_) {
    const QString when = e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    list_->addItem(e.number == kOverwrittenGlobals ? QStringLiteral("Global settings, written over %1").arg(when)
                                                   : QStringLiteral("Program %1, written over %2").arg(e.number).arg(when));
  }
  if (!entries_.empty()) list_->setCurrentRow(0);
  column->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(!entries_.empty());
  // Says where the chosen entry goes.
  const auto name = [this, ok] {
    const OverwrittenProgram* entry = ChosenEntry();
    ok->setText(entry != nullptr && entry->number == kOverwrittenGlobals ? QStringLiteral("Bring into the Globals group")
                                                                          : QStringLiteral("Bring into the editor"));
  };
  // Called once by hand, because row 0 was selected before the signal was connected.
  name();
  connect(list_, &QListWidget::currentRowChanged, this, name);
  // QDialog::accept is virtual, so OK and a double-click both reach the override below, which
  // loads the file first.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  column->addWidget(buttons);
  resize(360, 320);
}

// The current row is -1 when nothing is selected, which gives null. The pointer goes into entries_
// and is valid only while the dialog exists.
const OverwrittenProgram* OverwrittenDialog::ChosenEntry() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(row)] : nullptr;
}

// Closes the dialog only after the file was read. With no entry, or after a failed read, it stays
// open so that another entry can be chosen.
void OverwrittenDialog::accept() {
  const OverwrittenProgram* entry = ChosenEntry();
  if (entry == nullptr) return;
  const auto refuse = [this](const QString& text, const Status& loaded) {
    ShowProblemAndWait(this, {.icon = QMessageBox::Critical,
                              .title = QStringLiteral("Error"),
                              .text = text.arg(QString::fromStdString(loaded.error))});
  };
  if (entry->number == kOverwrittenGlobals) {
    GlobalsRecord globals;
    if (Status loaded = LoadGlobalsDumpFile(entry->file, globals); !loaded) {
      return refuse(QStringLiteral("The global settings were not read: %1"), loaded);
    }
    chosenGlobals_ = globals;
  } else {
    // Read into a local first, so a file that fails halfway does not reach chosen_.
    AStation program;
    if (Status loaded = LoadNativeProgramFile(entry->file, program); !loaded) {
      return refuse(QStringLiteral("The program was not read: %1"), loaded);
    }
    chosen_ = program;
  }
  QDialog::accept();
}

}  // namespace ws::ui
