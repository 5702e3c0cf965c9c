#include "ui/librarian/FileDialogs.h"

#include <QFile>
#include <QFileDialog>

namespace ws::ui {
namespace {

struct DialogSpec {
  const char* name;
  const char* title;
  bool save;
  QStringList filters;
  QStringList suffixes;  // the default extension of each file type
};

DialogSpec SpecOf(FileCommand command) {
  const QString sysEx = QString::fromLatin1(kSysExFileFilter);
  const QString native = QString::fromLatin1(kNativeFileFilter);
  const QString library = QString::fromLatin1(kLibraryFileFilter);
  const QString any = QString::fromLatin1(kAnyFileFilter);
  const QString syx = QStringLiteral("syx"), vxp = QStringLiteral("vxp"), asa = QStringLiteral("asa");
  switch (command) {
    case FileCommand::LoadSingle: return {"odLoadSingle", "Load Single", false, {sysEx, native}, {syx, vxp}};
    case FileCommand::SaveSingle: return {"sdSaveSingle", "Save Single", true, {sysEx, native}, {syx, vxp}};
    case FileCommand::LoadAll: return {"odLoadAll", "Load All", false, {library}, {asa}};
    case FileCommand::SaveAll: return {"sdSaveAll", "Save All", true, {library}, {asa}};
    case FileCommand::ImportSysEx: return {"odImportSysEx", "Import SysEx", false, {sysEx, any}, {syx, QString()}};
    case FileCommand::ExportSysEx: return {"sdExportSysEx", "Export SysEx", true, {sysEx}, {syx}};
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

std::filesystem::path PathOf(const QString& file) { return std::filesystem::path(QFile::encodeName(file).toStdString()); }

QString FileShown(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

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
