/*
 * Keeps what the synthesizer holds before one program or the global settings are written over, and
 * lets the user bring such a kept copy back. Start and StartGlobals record the write in write_ and
 * go through StartRead; ReadFinished then keeps the record that was read and hands the write to
 * Send. When reading or keeping fails, AskWriteAnyway lets the user decide. A non-null read_ means
 * a read is running, and write_ must not change until it ends. OverwrittenDialog works apart from
 * this, on the kept files alone.
 */
#include "ui/OverwrittenPrograms.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/ProgramFiles.h"
#include "transfers/Session.h"

namespace ws::ui {

SingleWrite::SingleWrite(Session& session, QWidget* window) : QObject(window), session_(session), window_(window) {}

SingleWrite::~SingleWrite() = default;

// The running write is named from write_, so this must be called before write_ is replaced.
Status SingleWrite::Busy(const char* command) const {
  return Status::Fail(std::string(command) + " has to wait: " +
                      (write_.OfGlobals() ? "Set Globals" : "Set Program nr") + " is running");
}

Status SingleWrite::Start(int number, const AStation& record) {
  // Refused before write_ is touched: the running read decides from write_ what to keep and what
  // to send when it ends.
  if (read_) return Busy("Set Program nr");
  write_ = Write{.number = number, .record = record};
  return StartRead();
}

Status SingleWrite::StartGlobals(const GlobalsRecord& globals) {
  if (read_) return Busy("Set Globals");
  // The number doubles as the kind of write, since OfGlobals() compares it with
  // kOverwrittenGlobals.
  write_ = Write{.number = kOverwrittenGlobals, .globals = globals};
  return StartRead();
}

Status SingleWrite::StartRead() {
  const MidiService& midi = session_.Midi();
  // Only a closed input, with the output open and no transfer running, leads to the question here.
  // In other states StartBackup is called and its refusal, if any, goes back to the caller. Ok
  // after the question means only that it was asked; the outcome comes later through written or
  // failed, or not at all if the user declines.
  if (session_.transfers().Running() == BulkTransfer::None && midi.IsOutputOpen() && !midi.IsInputOpen()) {
    AskWriteAnyway(QStringLiteral("no MIDI input is open to read it"));
    return Status::Ok();
  }
  read_ = std::make_unique<Library>();
  Status started = session_.transfers().StartBackup(
      *read_, write_.OfGlobals() ? BackupOf::Globals : BackupOf::Program, write_.number,
      [this](bool completed, const QString& reason) { ReadFinished(completed, reason); });
  // Left set, read_ would make each later Start answer Busy.
  if (!started) read_.reset();
  return started;
}

void SingleWrite::ReadFinished(bool completed, const QString& reason) {
  // Moving the library out ends the busy state before anything is sent or asked, so a new Start is
  // accepted while the question is open. The local pointer keeps the records alive until they are
  // stored.
  const std::unique_ptr<Library> read = std::move(read_);
  if (completed) {
    const QDateTime now = QDateTime::currentDateTime();
    const Status kept = write_.OfGlobals()
                            ? KeepOverwrittenGlobals(read->Globals(), session_.Flavour(), now)
                            : KeepOverwritten(read->Slot(write_.number - kFirstProgram), write_.number, now);
    if (kept) {
      // The copy is on file by now, but written is emitted only when Send succeeds; otherwise Send
      // has already emitted failed.
      if (Send(write_)) emit written(write_.number, true);
      return;
    }
    AskWriteAnyway(QString::fromStdString(kept.error));
    return;
  }
  AskWriteAnyway(reason);
}

void SingleWrite::AskWriteAnyway(const QString& reason) {
  const QString text =
      write_.OfGlobals()
          ? QStringLiteral("The synthesizer's global settings could not be kept before they are written over (%1).\nSend them anyway?").arg(reason)
          : QStringLiteral("Program %1 could not be kept before it is written over (%2).\nWrite it anyway?").arg(write_.number).arg(reason);
  auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text,
                                   QMessageBox::Yes | QMessageBox::No, window_);
  question->setObjectName(QStringLiteral("WriteAnywayQuestion"));
  question->setDefaultButton(QMessageBox::No);
  question->setAttribute(Qt::WA_DeleteOnClose);
  // The answer is about this write, whatever started since.
  connect(question, &QMessageBox::finished, this, [this, write = write_](int answer) {
    // Any answer but Yes drops the write without a signal. The false tells listeners that no copy
    // was kept.
    if (answer == QMessageBox::Yes && Send(write)) emit written(write.number, false);
  });
  // open() returns at once, so the box lives on the heap and deletes itself when closed.
  question->open();
}

bool SingleWrite::Send(const Write& write) {
  const Status sent = write.OfGlobals() ? session_.transfers().SendGlobals(write.globals)
                                        : session_.transfers().SendProgram(write.number, write.record);
  if (!sent) emit failed(QString::fromStdString(sent.error));
  return static_cast<bool>(sent);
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
  entries_ = ListOverwritten();
  // One list row is added per entry in the same order, so a row number is also an index into
  // entries_; sorting the list would break ChosenEntry.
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
  // Called once by hand because the first row was selected before the signal below was connected.
  name();
  connect(list_, &QListWidget::currentRowChanged, this, name);
  // accept is virtual, so OK and a double click both reach the override that loads the file first.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  column->addWidget(buttons);
  resize(360, 320);
}

// The pointer leads into entries_ and lasts as long as the dialog does. It is null when no row is
// current, which Qt reports as -1.
const OverwrittenProgram* OverwrittenDialog::ChosenEntry() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(row)] : nullptr;
}

// Loads the chosen file before closing. A failed load shows the error and leaves the dialog open,
// so another entry can be picked.
void OverwrittenDialog::accept() {
  const OverwrittenProgram* entry = ChosenEntry();
  if (entry == nullptr) return;
  const auto refuse = [this](const QString& text, const Status& loaded) {
    QMessageBox::critical(this, QStringLiteral("Error"), text.arg(QString::fromStdString(loaded.error)));
  };
  if (entry->number == kOverwrittenGlobals) {
    GlobalsRecord globals;
    if (Status loaded = LoadGlobalsDumpFile(entry->file, globals); !loaded) {
      return refuse(QStringLiteral("The global settings were not read: %1"), loaded);
    }
    // Assigned only after a successful load, so the optional stays empty when the file was
    // refused.
    chosenGlobals_ = globals;
  } else {
    AStation program;
    if (Status loaded = LoadNativeProgramFile(entry->file, program); !loaded) {
      return refuse(QStringLiteral("The program was not read: %1"), loaded);
    }
    chosen_ = program;
  }
  QDialog::accept();
}

}  // namespace ws::ui
