#include "ui/librarian/FileDialogs.h"

#include <QFile>
#include <QFileDialog>

#include <initializer_list>

#include "files/FileKind.h"
#include "library/PathText.h"

namespace ws::ui {
namespace {

struct DialogSpec {
  const char* name;
  const char* title;
  bool save;
  QStringList filters;
  QStringList suffixes;  // the default extension of each file type
};

// The file types offered, in order, as the file-kind rule names them.
DialogSpec Spec(const char* name, const char* title, bool save, std::initializer_list<FileKind> kinds) {
  DialogSpec spec{name, title, save, {}, {}};
  for (const FileKind kind : kinds) {
    const DialogFileType type = DialogFileTypeOf(kind);
    spec.filters.append(QString::fromStdString(type.filter));
    spec.suffixes.append(QString::fromStdString(type.extension));
  }
  return spec;
}

DialogSpec SpecOf(FileCommand command) {
  using enum FileKind;
  switch (command) {
    case FileCommand::LoadSingle: return Spec("odLoadSingle", "Load Single", false, {SysEx, NativeProgram});
    case FileCommand::SaveSingle: return Spec("sdSaveSingle", "Save Single", true, {SysEx, NativeProgram});
    case FileCommand::LoadAll: return Spec("odLoadAll", "Load All", false, {Library});
    case FileCommand::SaveAll: return Spec("sdSaveAll", "Save All", true, {Library});
    case FileCommand::ImportSysEx: return Spec("odImportSysEx", "Import SysEx", false, {SysEx, Unknown});
    case FileCommand::ExportSysEx: return Spec("sdExportSysEx", "Export SysEx", true, {SysEx});
  }
  return {};
}

// The index of a file type, from its full filter or from the text the dialog shows for it (which
// is what the dialog reports back when it hides the patterns).
int TypeIndex(const QStringList& filters, const QString& chosen) {
  for (qsizetype i = 0; i < filters.size(); ++i) {
    const QString& filter = filters[i];
    if (filter == chosen || filter.left(filter.lastIndexOf(QLatin1Char('('))).trimmed() == chosen) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace

QFileDialog* MakeFileDialog(FileCommand command, QWidget* parent) {
  const DialogSpec spec = SpecOf(command);
  auto* dialog = new QFileDialog(parent, QString::fromLatin1(spec.title));
  dialog->setObjectName(QString::fromLatin1(spec.name));
  // Qt's own dialog on every desktop: the file type chosen in it is always reported back.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog->setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setNameFilters(spec.filters);
  dialog->selectNameFilter(spec.filters.front());
  dialog->setDefaultSuffix(spec.suffixes.front());
  dialog->setSizeGripEnabled(true);
  // A name typed without an extension gets the one of the type chosen.
  QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, spec](const QString& filter) {
    dialog->setDefaultSuffix(spec.suffixes.value(TypeIndex(spec.filters, filter)));
  });
  return dialog;
}

std::filesystem::path PathOf(const QString& file) { return PathOfText(file); }

QString FileShown(const std::filesystem::path& path) { return PathText(path); }

std::optional<ChosenFile> ChooseFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  ChosenFile chosen;
  chosen.path = PathOf(files.front());
  chosen.type = TypeIndex(dialog.nameFilters(), dialog.selectedNameFilter());
  return chosen;
}

}  // namespace ws::ui
