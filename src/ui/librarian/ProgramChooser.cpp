/*
 * Lets the user pick one program from a list, a file or a drop, and keeps a copy of it with a
 * fallback name. Rows of PC memory end in ChooseSlot, programs from elsewhere in Choose; both
 * store the program, set the list to match and then emit chosen. A drag is judged by the same
 * decoding that the drop uses.
 */
#include "ui/librarian/ProgramChooser.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "files/ProgramFiles.h"
#include "library/Library.h"
#include "ui/librarian/FileDialogs.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/librarian/ShownName.h"
#include "ui/widgets/SoundDrag.h"

namespace ws::ui {
namespace {

// Not a valid slot, so activating this item leaves the current choice as it is. The prompt's data,
// kProgramCount, lies just past the last slot and works the same way.
constexpr int kElsewhere = -1;  // the list's item for a program from a file or a drop

QString RowText(int slot, const AStation& program) {
  return QStringLiteral("%1 %2").arg(ProgramOfSlot(slot)).arg(NameOrSuggestion(program));
}

}  // namespace

QString NameOr(const AStation& program, const QString& unnamed) {
  const ShownName shown = NameToShow(program);
  // Both values are put in with one arg call, so a "%2" inside a program's name is not taken for a
  // placeholder.
  return shown.suggested ? QStringLiteral("%1 (%2)").arg(shown.text, unnamed) : shown.text;
}

ProgramChooser::ProgramChooser(const Library& library, const ProgramListModel& rows, const QString& prompt,
                               QWidget* parent)
    : QWidget(parent), library_(library), rows_(rows) {
  setAcceptDrops(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new QComboBox(this);
  list_->setObjectName(QStringLiteral("ProgramChoice"));
  list_->setAccessibleName(prompt);
  list_->setMinimumContentsLength(20);
  list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list_->addItem(prompt, kProgramCount);
  for (int slot = 0; slot < kProgramCount; ++slot) list_->addItem(RowText(slot, library_.Slot(slot)), slot);
  list_->setToolTip(QStringLiteral("A row of PC memory; or drop a row of the list or a sound of the Sounds window here"));
  file_ = new QPushButton(QStringLiteral("File..."), this);
  file_->setObjectName(QStringLiteral("ProgramChoiceFile"));
  file_->setToolTip(QStringLiteral("A .syx or .vxp program file"));
  // In a dialog, Enter could otherwise press this button and open the file dialog.
  file_->setAutoDefault(false);
  layout->addWidget(list_, 1);
  layout->addWidget(file_);
  // Qt emits activated only when the user picks an item, so the setCurrentIndex calls in Choose
  // and ChooseSlot do not come back here.
  connect(list_, &QComboBox::activated, this, [this](int index) {
    const int slot = list_->itemData(index).toInt();
    if (IsValidSlot(slot)) ChooseSlot(slot);
  });
  connect(file_, &QPushButton::clicked, this, &ProgramChooser::ChooseFile);
}

QString ProgramChooser::ChosenName() const { return chosen_ ? NameOr(*chosen_, unnamed_) : QString(); }

void ProgramChooser::Choose(const AStation& program, const QString& name) {
  chosen_ = program;
  unnamed_ = name.trimmed();
  // At first index 1 holds slot 0, so the extra item is inserted there; later calls find it and
  // only change its text. The list never gets more than one such item.
  if (list_->itemData(1).toInt() != kElsewhere) list_->insertItem(1, QString(), kElsewhere);
  list_->setItemText(1, name);
  list_->setCurrentIndex(1);
  // Emitted last, so that a receiver already finds the new program and name.
  emit chosen();
}

void ProgramChooser::ChooseSlot(int slot) {
  // Stored by value: a later change of the slot in PC memory does not alter the choice.
  chosen_ = library_.Slot(slot);
  unnamed_ = QStringLiteral("program %1").arg(ProgramOfSlot(slot));
  // Looked up by data, because the position shifts: slot 5 is at index 6, but at 7 once the item
  // for a program from elsewhere has been inserted.
  list_->setCurrentIndex(list_->findData(slot));
  emit chosen();
}

// A row is tried first, then sound bytes, which must have exactly the record's size before they
// are read. The name is set only when a program is returned.
std::optional<AStation> ProgramChooser::Dropped(const QMimeData* mime, QString& name) const {
  const int slot = rows_.DraggedSlot(mime);
  if (IsValidSlot(slot)) {
    name = RowText(slot, library_.Slot(slot));
    return library_.Slot(slot);
  }
  const QByteArray sound = mime->data(QString::fromLatin1(kSoundMimeType));
  if (sound.size() != static_cast<qsizetype>(kProgramRecordSize)) return std::nullopt;
  AStation program;
  ReadProgramRecord(program, std::span(reinterpret_cast<const Byte*>(sound.constData()), static_cast<std::size_t>(sound.size())));
  name = QStringLiteral("Sound %1").arg(NameOr(program, QStringLiteral("without a name")));
  return program;
}

void ProgramChooser::dragEnterEvent(QDragEnterEvent* event) {
  QString name;
  if (!Dropped(event->mimeData(), name)) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void ProgramChooser::dropEvent(QDropEvent* event) {
  if (!TakeDrop(event->mimeData())) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

bool ProgramChooser::TakeDrop(const QMimeData* mime) {
  QString name;
  const std::optional<AStation> program = Dropped(mime, name);
  if (!program) return false;
  // The slot is asked for again because Dropped returns only the program. A dropped row then
  // selects its own item in the list instead of the one for programs from elsewhere.
  if (const int slot = rows_.DraggedSlot(mime); IsValidSlot(slot)) {
    ChooseSlot(slot);
  } else {
    Choose(*program, name);
  }
  return true;
}

void ProgramChooser::ChooseFile() {
  if (fileDialog_ == nullptr) fileDialog_ = MakeFileDialog(FileCommand::LoadSingle, this);
  // The ui:: is needed: inside the class, the plain name would find the member function.
  const std::optional<ChosenFile> file = ui::ChooseFile(*fileDialog_);
  if (!file) return;
  AStation program;
  const Status read = file->type == SysExProgramFile ? LoadSysExProgramFile(file->path, program)
                                                      : LoadNativeProgramFile(file->path, program);
  // The file was read into a local, so after a failure the earlier choice stands and chosen is not
  // emitted.
  if (!read) {
    QMessageBox::warning(this, QStringLiteral("Warning"), QString::fromStdString(read.error));
    return;
  }
  Choose(program, QStringLiteral("File %1").arg(FileShown(file->path.filename())));
}

}  // namespace ws::ui
