// The main window's librarian: the program list and its context menu, the Program Buffer's
// "Initialize" and "Copy to selected PC Memory", "Update Sorting", the "Main" drop and the file
// commands.

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "files/BankFiles.h"
#include "files/ProgramFiles.h"
#include "library/ProgramOrder.h"
#include "model/Flavour.h"
#include "transfers/Session.h"
#include "ui/AStationForm.h"
#include "ui/DifferencesDialog.h"
#include "ui/EnvelopeGraph.h"
#include "ui/FileDialogs.h"
#include "ui/ProblemBox.h"
#include "ui/ProgramListModel.h"
#include "ui/ProgramListView.h"
#include "ui/ReturnWatch.h"
#include "ui/SoundsWindow.h"
#include "ui/UndoHistory.h"

namespace ws::ui {
namespace {

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QList<int> AllSlots() {
  QList<int> all(kProgramCount);
  for (int slot = 0; slot < kProgramCount; ++slot) all[slot] = slot;
  return all;
}

QString FileName(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.filename().string()));
}

// The reasons in the import report's box; the whole list is behind "Show Details...".
constexpr int kSkippedShown = 5;

const QString kNothingChanged = QStringLiteral("Nothing was changed.");
const QString kNothingWritten = QStringLiteral("Nothing was written; a file already there keeps its contents.");

}  // namespace

void TAStationForm::ConnectLibrarian() {
  programList_ = new ProgramListModel(session_.library().Slots(), this);
  programList_->ShowSlotStates(&session_.transfers().States());
  w_.lvPrograms->setModel(programList_);
  session_.dispatcher().SetSelectedSlotProvider([this] { return SelectedSlot(); });
  connect(&session_.library(), &Library::slotsReset, this, &TAStationForm::RebuildProgramList);
  connect(&session_.library(), &Library::slotChanged, this, &TAStationForm::UpdateProgramRow);
  document_ = new Document(session_.library(), this);
  connect(document_, &Document::changed, this, &TAStationForm::UpdateTitle);
  connect(document_, &Document::saved, this, &TAStationForm::RememberRecentFile);
  connect(&session_.transfers(), &Transfers::getAllFinished, this, &TAStationForm::RebuildProgramList);
  connect(new ReturnWatch(this), &ReturnWatch::returned, this, &TAStationForm::FormActivate);

  connect(w_.lvPrograms, &QAbstractItemView::doubleClicked, this, &TAStationForm::lvProgramsDblClick);
  BuildPopupMenu1();
  w_.lvPrograms->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(w_.lvPrograms, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { popupMenu1_->popup(w_.lvPrograms->viewport()->mapToGlobal(at)); });

  connect(w_.BitBtnInitialize, &QPushButton::clicked, this, &TAStationForm::BitBtnInitializeClick);
  connect(w_.BitBtnCopyBuff, &QPushButton::clicked, this, &TAStationForm::BitBtnCopyBuffClick);
  connect(w_.BtnUpdateSorting, &QPushButton::clicked, this, &TAStationForm::BtnUpdateSortingClick);
  connect(w_.BtnLoadSingle, &QPushButton::clicked, this, &TAStationForm::BtnLoadSingleClick);
  connect(w_.BtnSaveSingle, &QPushButton::clicked, this, &TAStationForm::BtnSaveSingleClick);
  connect(w_.BtnLoadAll, &QPushButton::clicked, this, &TAStationForm::BtnLoadAllClick);
  connect(w_.BtnSaveAll, &QPushButton::clicked, this, &TAStationForm::BtnSaveAllClick);
  connect(w_.BtnImportSysEx, &QPushButton::clicked, this, &TAStationForm::BtnImportSysExClick);
  connect(w_.BtnExportSysEx, &QPushButton::clicked, this, &TAStationForm::BtnExportSysExClick);

  connect(w_.lvPrograms, &ProgramListView::soundDropped, this, [this](int slot, const AStation& program) {
    if (TransferLocks()) return;
    history_->Record(librarian_.Drop(slot, program));  // undoable like every other overwrite
  });
  w_.mainGroup->setAcceptDrops(true);
  w_.mainGroup->installEventFilter(this);
}

void TAStationForm::BuildPopupMenu1() {
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  const auto add = [this](const char* text, const char* name, void (TAStationForm::*handler)(),
                          QKeySequence key = {}) {
    QAction* action = popupMenu1_->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    if (key.isEmpty()) return;
    // The key works wherever the list has the focus, not only while the menu is open.
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    w_.lvPrograms->addAction(action);
  };
  add("Copy", "Copy1", &TAStationForm::Copy1Click, QKeySequence(Qt::CTRL | Qt::Key_C));
  add("Paste", "Paste1", &TAStationForm::Paste1Click, QKeySequence(Qt::CTRL | Qt::Key_V));
  popupMenu1_->addSeparator();
  add("Initialize", "Initialize1", &TAStationForm::Initialize1Click, QKeySequence(Qt::Key_Delete));
  popupMenu1_->addSeparator();
  add("Load Single...", "LoadSingle1", &TAStationForm::BtnLoadSingleClick);
  add("Save Single...", "SaveSingle1", &TAStationForm::BtnSaveSingleClick);
  popupMenu1_->addSeparator();
  add("Import SysEx...", "ImportSysEx1", &TAStationForm::BtnImportSysExClick);
  add("Export SysEx...", "ExportSysEx1", &TAStationForm::BtnExportSysExClick);
  popupMenu1_->addSeparator();
  add("Differences...", "Differences1", &TAStationForm::Differences1Click);
  connect(popupMenu1_, &QMenu::aboutToShow, this, &TAStationForm::PopupMenu1Popup);
  // The keys do not wait for the menu: each command checks what it needs itself.
  connect(popupMenu1_, &QMenu::aboutToHide, this, [this] {
    for (QAction* action : popupMenu1_->actions()) action->setEnabled(true);
  });
  auto* edit = new QAction(w_.lvPrograms);
  edit->setObjectName(QStringLiteral("EditProgram"));
  edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  w_.lvPrograms->addAction(edit);
  connect(edit, &QAction::triggered, this, &TAStationForm::lvProgramsDblClick);

  // The window's keys, named in the buttons' tips.
  const auto windowKey = [this](QKeySequence key, QPushButton* button, const QString& tip, auto handler) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, handler);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
  };
  windowKey(QKeySequence(Qt::CTRL | Qt::Key_O), w_.BtnLoadAll, QStringLiteral("Loads a library file into PC memory"),
            &TAStationForm::BtnLoadAllClick);
  windowKey(QKeySequence(Qt::CTRL | Qt::Key_S), w_.BtnSaveAll,
            QStringLiteral("Saves PC memory and the globals into a library file"), [this] {
              if (document_->File().empty()) {
                BtnSaveAllClick();
              } else {
                SaveLibraryTo(document_->File());
              }
            });
  windowKey(QKeySequence(Qt::CTRL | Qt::Key_Q), w_.BitBtn1, QStringLiteral("Closes the window"), [this] { close(); });
}

int TAStationForm::SelectedSlot() const { return w_.lvPrograms->SelectedSlot(); }

void TAStationForm::RebuildProgramList() {
  programList_->Rebuild();
  w_.lvPrograms->SelectRow(session_.transfers().GetAllCursor());
}

void TAStationForm::UpdateProgramRow(int slot) { programList_->UpdateSlot(slot); }

void TAStationForm::FormActivate() {
  RebuildProgramList();
  UpdateMidiControls();
  emit formActivated();
}

void TAStationForm::lvProgramsDblClick() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  history_->Record(librarian_.Edit(slot));
}

void TAStationForm::PopupMenu1Popup() {
  const bool selected = SelectedSlot() >= 0;
  const bool unlocked = !TransferLocks();
  const auto enable = [this](const char* name, bool on) {
    popupMenu1_->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(on);
  };
  for (const char* name : {"Copy1", "SaveSingle1"}) enable(name, selected);
  for (const char* name : {"Initialize1", "LoadSingle1"}) enable(name, selected && unlocked);
  enable("Paste1", selected && unlocked && session_.library().Clipboard().has_value());
  enable("ImportSysEx1", unlocked);
  const qsizetype rows = w_.lvPrograms->SelectedSlots().size();
  enable("Differences1", rows == 1 || rows == 2);
}

void TAStationForm::Differences1Click() {
  const QList<int> chosen = w_.lvPrograms->SelectedSlots();
  if (chosen.isEmpty() || chosen.size() > 2) return;
  if (differences_ == nullptr) {
    differences_ = new DifferencesDialog(session_.library(), *history_, [this] { return !TransferLocks(); }, this);
  }
  if (chosen.size() == 2) {
    differences_->CompareSlots(chosen[0], chosen[1]);
  } else {
    differences_->CompareWithBuffer(chosen[0]);
  }
  differences_->show();
  differences_->raise();
  differences_->activateWindow();
}

void TAStationForm::Copy1Click() {
  const int slot = SelectedSlot();
  if (slot >= 0) librarian_.Copy(slot);
}

void TAStationForm::Paste1Click() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks() || !session_.library().Clipboard()) return;
  history_->Record(librarian_.Paste(slot));
}

void TAStationForm::Initialize1Click() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  history_->Record(librarian_.Initialize(slot));
}

void TAStationForm::BitBtnInitializeClick() {
  if (TransferLocks()) return;
  history_->Record(librarian_.InitializeBuffer());
}

void TAStationForm::BitBtnCopyBuffClick() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  ControlsToProgramBuffer();
  history_->Record(librarian_.StoreBuffer(slot));
}

void TAStationForm::BtnUpdateSortingClick() {
  if (TransferLocks() || UpdateSortingQuestion(this)->exec() != QMessageBox::Yes) return;
  history_->Record(librarian_.ApplyOrder(programList_->Order()));
}

// "Main" ---------------------------------------------------------------------------------------

bool TAStationForm::MainGroupTakes(const QDropEvent& event) const {
  // A row of the list, dropped on the group itself: the controls inside take no drops.
  const bool program = programList_->DraggedSlot(event.mimeData()) >= 0 ||
                       event.mimeData()->data(QString::fromLatin1(kSoundMimeType)).size() ==
                           static_cast<qsizetype>(kProgramRecordSize);
  return !TransferLocks() && program &&
         w_.mainGroup->childAt(event.position().toPoint()) == nullptr;
}

bool TAStationForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == w_.program.ampGraph || watched == w_.program.modGraph) {
    // A drag on a graph moves several value boxes: one step when the button is let go.
    if (event->type() == QEvent::MouseButtonPress) gestureControl_ = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonRelease && gestureControl_ == watched) {
      gestureControl_ = nullptr;
      history_->Record(watched == w_.program.ampGraph ? QStringLiteral("Edit the amp envelope")
                                                      : QStringLiteral("Edit the mod envelope"));
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched != w_.mainGroup) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!MainGroupTakes(*drop)) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (event->type() == QEvent::Drop) {
        const QByteArray sound = drop->mimeData()->data(QString::fromLatin1(kSoundMimeType));
        if (sound.isEmpty()) {
          GroupBox26DragDrop(programList_->DraggedSlot(drop->mimeData()));
        } else {
          AStation program;
          ReadProgramRecord(program, std::span(reinterpret_cast<const Byte*>(sound.constData()),
                                               static_cast<std::size_t>(sound.size())));
          PlayProgram(program);
        }
      }
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TAStationForm::GroupBox26DragDrop(int slot) {
  if (IsValidSlot(slot)) PlayProgram(session_.library().Slot(slot));
}

void TAStationForm::PlayProgram(const AStation& program) {
  if (TransferLocks()) return;
  history_->Record(librarian_.Play(program));
  ShowRefusal(session_.transfers().SendCurrentSound(session_.library().ProgramBuffer()));
}

// Files ----------------------------------------------------------------------------------------

QFileDialog& TAStationForm::Dialog(FileCommand command) {
  QFileDialog*& dialog = dialogs_[static_cast<std::size_t>(command)];
  if (dialog == nullptr) dialog = MakeFileDialog(command, this);
  return *dialog;
}

void TAStationForm::ShowFileRefusal(const QString& command, const QString& consequence, const std::string& reason) {
  ShowProblem(this, {.title = QStringLiteral("Warning"), .text = QStringLiteral("%1: %2").arg(command, FromStd(reason)),
                     .informative = consequence, .name = QStringLiteral("FileRefusalBox")});
}

void TAStationForm::BtnLoadSingleClick() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::LoadSingle));
  if (!chosen) return;
  LoadSingleInto(slot, chosen->path, chosen->type == SysExProgramFile);
}

void TAStationForm::LoadSingleInto(int slot, const std::filesystem::path& path, bool sysex) {
  const Result<UndoStep> step = librarian_.LoadSingle(slot, path, sysex);
  if (!step) {
    ShowFileRefusal(QStringLiteral("Load Single"), kNothingChanged, step.error());
    return;
  }
  emit programsEntered({slot}, QFile::decodeName(QByteArray::fromStdString(path.string())));
  history_->Record(*step);
  ShowStatus(QStringLiteral("Loaded %1 into %2").arg(FileName(path)).arg(ProgramOfSlot(slot)));
}

void TAStationForm::BtnSaveSingleClick() {
  LeaveCompare();
  const int slot = SelectedSlot();
  if (slot < 0) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::SaveSingle));
  if (!chosen) return;
  const AStation& source = session_.library().Slot(slot);
  const Status s = chosen->type == SysExProgramFile ? SaveSysExProgramFile(chosen->path, source, session_.Flavour())
                                                    : SaveNativeProgramFile(chosen->path, source);
  if (!s) {
    ShowFileRefusal(QStringLiteral("Save Single"), kNothingWritten, s.error);
    return;
  }
  ShowStatus(QStringLiteral("Saved %1").arg(FileName(chosen->path)));
  emit programsEntered({slot}, QFile::decodeName(QByteArray::fromStdString(chosen->path.string())));
}

void TAStationForm::BtnLoadAllClick() {
  if (TransferLocks() || !MaySaveChanges()) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::LoadAll));
  if (chosen) LoadAllFrom(chosen->path);
}

void TAStationForm::LoadAllFrom(const std::filesystem::path& path) {
  const Result<UndoStep> step = librarian_.LoadAll(path);
  if (!step) {
    ShowFileRefusal(QStringLiteral("Load All"), kNothingChanged, step.error());
    return;
  }
  emit programsEntered(AllSlots(), QFile::decodeName(QByteArray::fromStdString(path.string())));
  history_->Record(*step);
  document_->MarkSaved(path);
  ShowStatus(QStringLiteral("Loaded %1").arg(FileName(path)));
}

void TAStationForm::BtnSaveAllClick() {
  const auto chosen = ChooseFile(Dialog(FileCommand::SaveAll));
  if (chosen) SaveLibraryTo(chosen->path);
}

bool TAStationForm::SaveLibraryTo(const std::filesystem::path& path) {
  LeaveCompare();
  const Status s = SaveLibraryFile(path, session_.library().Globals(), session_.library().Slots());
  if (!s) {
    ShowFileRefusal(QStringLiteral("Save All"), kNothingWritten, s.error);
    return false;
  }
  document_->MarkSaved(path);
  ShowStatus(QStringLiteral("Saved %1").arg(FileName(path)));
  emit programsEntered(AllSlots(), QFile::decodeName(QByteArray::fromStdString(path.string())));
  return true;
}

void TAStationForm::UpdateTitle() {
  const bool unsaved = document_->HasUnsavedWork();
  const QString program = QString::fromStdString(FullProgramName());
  if (document_->File().empty() && !unsaved) {
    setWindowTitle(program);
    return;
  }
  setWindowTitle(QStringLiteral("%1%2 - %3").arg(document_->Name(), unsaved ? QStringLiteral("*") : QString(), program));
}

std::unique_ptr<QMessageBox> SaveChangesQuestion(const QString& name, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                           QStringLiteral("Save changes to %1?").arg(name),
                                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box->setObjectName(QStringLiteral("SaveChangesBox"));
  box->setDefaultButton(QMessageBox::Save);
  return box;
}

bool TAStationForm::MaySaveChanges() {
  if (!document_->HasUnsavedWork()) return true;
  const auto answer = SaveChangesQuestion(document_->Name(), this)->exec();
  w_.lvPrograms->setFocus();  // never on Close after a question
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;
  if (!document_->File().empty()) return SaveLibraryTo(document_->File());
  const auto chosen = ChooseFile(Dialog(FileCommand::SaveAll));
  return chosen && SaveLibraryTo(chosen->path);
}

void TAStationForm::BtnImportSysExClick() {
  if (TransferLocks() || !MaySaveChanges()) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::ImportSysEx));
  if (chosen) ImportFrom(chosen->path);
}

void TAStationForm::ImportFrom(const std::filesystem::path& path) {
  const Result<ImportedPrograms> imports = librarian_.Import(path, std::max(0, SelectedSlot()));
  if (!imports) {
    ShowFileRefusal(QStringLiteral("Import SysEx"), kNothingChanged, imports.error());
    return;
  }
  emit programsEntered(imports->changed, QStringLiteral("Import"));
  history_->Record(imports->step);
  const ImportReport& report = imports->report;

  const QString imported = (report.programsImported == 1 ? QStringLiteral("Imported %1 program from %2.")
                                                         : QStringLiteral("Imported %1 programs from %2."))
                               .arg(report.programsImported)
                               .arg(FileName(path));
  const int skipped = static_cast<int>(report.skipped.size());
  if (skipped == 0) {
    ShowStatus(imported);
    return;
  }
  QStringList lines;
  for (const std::string& line : report.skipped) lines << FromStd(line);
  QString shown = (skipped == 1 ? QStringLiteral("1 message was skipped:")
                                : QStringLiteral("%1 messages were skipped:").arg(skipped));
  shown += QLatin1Char('\n') + lines.mid(0, kSkippedShown).join(QLatin1Char('\n'));
  if (skipped > kSkippedShown) shown += QStringLiteral("\n...");
  ShowProblem(this, {.title = QStringLiteral("Warning"), .text = imported, .informative = shown,
                     .details = lines.join(QLatin1Char('\n')), .name = QStringLiteral("ImportReportBox")});
}

void TAStationForm::BtnExportSysExClick() {
  const auto chosen = ChooseFile(Dialog(FileCommand::ExportSysEx));
  if (!chosen) return;
  const Status s = ExportSysExBankFile(chosen->path, session_.library().Slots(), session_.Flavour());
  if (!s) {
    ShowFileRefusal(QStringLiteral("Export SysEx"), kNothingWritten, s.error);
    return;
  }
  ShowStatus(QStringLiteral("Exported %1").arg(FileName(chosen->path)));
}

void TAStationForm::OpenFile(const QString& file) {
  if (TransferLocks()) return;
  const QString kind = QFileInfo(file).suffix().toLower();
  // A library or a bank replaces or changes many programs: unsaved work is offered a save first.
  if ((kind == QStringLiteral("asa") || kind == QStringLiteral("syx")) && !MaySaveChanges()) return;
  const std::filesystem::path path(QFile::encodeName(file).toStdString());
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("asa")) {
    LoadAllFrom(path);
  } else if (suffix == QStringLiteral("vxp")) {
    // Into the first free slot, so no sound is overwritten.
    const std::optional<int> slot = librarian_.FirstFreeSlot();
    if (!slot) {
      ShowFileRefusal(QStringLiteral("Load Single"), kNothingChanged,
                      "no free program in PC memory: every one holds a sound");
      return;
    }
    LoadSingleInto(*slot, path, false);
    w_.lvPrograms->SelectRow(programList_->RowOfSlot(*slot));
  } else if (suffix == QStringLiteral("syx")) {
    ImportFrom(path);
  } else {
    ShowFileRefusal(QStringLiteral("Open"), kNothingChanged,
                    "not a library (.asa), program (.vxp) or SysEx file (.syx): " + path.filename().string());
  }
}

}  // namespace ws::ui
