#include "ui/OverwrittenPrograms.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/ProgramFiles.h"
#include "midi/Session.h"

namespace ws::ui {

SingleWrite::SingleWrite(Session& session, QWidget* window) : QObject(window), session_(session), window_(window) {
  connect(&session_.transfers(), &Transfers::backupFinished, this, &SingleWrite::ReadFinished);
}

SingleWrite::~SingleWrite() = default;

Status SingleWrite::Start(int number, const AStation& record) {
  if (read_) return Status::Fail("Set Program nr is running");
  number_ = number;
  record_ = record;
  read_ = std::make_unique<Library>();
  Status started = session_.transfers().StartBackup(*read_, number);
  if (!started) read_.reset();
  return started;
}

void SingleWrite::ReadFinished(bool completed, const QString& reason) {
  if (!read_) return;  // another's backup
  const std::unique_ptr<Library> read = std::move(read_);
  if (completed) {
    const Status kept =
        KeepOverwritten(read->Slot(number_ - kFirstProgram), number_, QDateTime::currentDateTime());
    if (kept) {
      Send();
      emit written(number_, true);
      return;
    }
    AskWriteAnyway(QString::fromStdString(kept.error));
    return;
  }
  AskWriteAnyway(reason);
}

void SingleWrite::AskWriteAnyway(const QString& reason) {
  auto* question = new QMessageBox(
      QMessageBox::Warning, QStringLiteral("Warning"),
      QStringLiteral("Program %1 could not be kept before it is written over (%2).\nWrite it anyway?").arg(number_).arg(reason),
      QMessageBox::Yes | QMessageBox::No, window_);
  question->setObjectName(QStringLiteral("WriteAnywayQuestion"));
  question->setDefaultButton(QMessageBox::No);
  question->setAttribute(Qt::WA_DeleteOnClose);
  const int number = number_;
  const AStation record = record_;
  connect(question, &QMessageBox::finished, this, [this, number, record](int answer) {
    if (answer != QMessageBox::Yes) return;
    number_ = number;
    record_ = record;
    Send();
    emit written(number, false);
  });
  question->open();
}

void SingleWrite::Send() {
  if (Status sent = session_.transfers().SendProgram(number_, record_); !sent) {
    emit failed(QString::fromStdString(sent.error));
  }
}

OverwrittenDialog::OverwrittenDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OverwrittenDialog"));
  setWindowTitle(QStringLiteral("Overwritten Programs"));
  auto* column = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("What the synthesizer held before each Set Program nr, newest first:"), this);
  label->setWordWrap(true);
  column->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("lstOverwritten"));
  entries_ = ListOverwritten();
  for (const OverwrittenProgram& e : entries_) {
    list_->addItem(QStringLiteral("Program %1, written over %2").arg(e.number).arg(e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  }
  if (!entries_.empty()) list_->setCurrentRow(0);
  column->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Bring into the editor"));
  buttons->button(QDialogButtonBox::Ok)->setEnabled(!entries_.empty());
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  column->addWidget(buttons);
  resize(360, 320);
}

const OverwrittenProgram* OverwrittenDialog::ChosenEntry() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(row)] : nullptr;
}

void OverwrittenDialog::accept() {
  const OverwrittenProgram* entry = ChosenEntry();
  if (entry == nullptr) return;
  AStation program;
  if (Status loaded = LoadNativeProgramFile(entry->file, program); !loaded) {
    QMessageBox::critical(this, QStringLiteral("Error"),
                          QStringLiteral("The program was not read: %1").arg(QString::fromStdString(loaded.error)));
    return;
  }
  chosen_ = program;
  QDialog::accept();
}

}  // namespace ws::ui
