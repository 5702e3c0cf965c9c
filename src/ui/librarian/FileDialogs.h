#pragma once
// The window's file dialogs. Each is made once and kept, so it opens again in the folder and
// with the file type last used. Open dialogs take only an existing file; save dialogs ask before
// a file is overwritten. The file type chosen, not the file's extension, decides the format.

#include <QString>

#include <filesystem>
#include <optional>

class QFileDialog;
class QWidget;

namespace ws::ui {

// A file name as Qt holds it and as the file system does, in the local 8-bit encoding both ways.
std::filesystem::path PathOf(const QString& file);
QString FileShown(const std::filesystem::path& path);

enum class FileCommand { LoadSingle, SaveSingle, LoadAll, SaveAll, ImportSysEx, ExportSysEx };

// The file types of the single-program dialogs, in their order.
enum SingleFileType { SysExProgramFile = 0, NativeProgramFile = 1 };

// odLoadSingle, sdSaveSingle, odLoadAll, sdSaveAll, odImportSysEx or sdExportSysEx.
QFileDialog* MakeFileDialog(FileCommand command, QWidget* parent);

struct ChosenFile {
  std::filesystem::path path;
  int type = 0;  // index of the file type chosen in the dialog
};

// Shows the dialog modally; nothing when it is cancelled.
std::optional<ChosenFile> ChooseFile(QFileDialog& dialog);

}  // namespace ws::ui
