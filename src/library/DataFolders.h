#pragma once
// Where the program keeps its own files: one data folder per user, named after the application
// (on Linux $XDG_DATA_HOME/Waystation, ~/.local/share/Waystation by default; on Windows
// %APPDATA%\Waystation, or $XDG_DATA_HOME/Waystation when that is set), which the window
// and waystation-cli share, and the folders in it. The application's name must be set first.

#include <filesystem>

namespace ws {

std::filesystem::path DataFolder();
// Unsaved work of a window that did not close in order.
std::filesystem::path RecoveryFolder();
// The synthesizer's programs and global settings, kept before a Set All writes over them.
std::filesystem::path BackupFolder();
// Programs and global settings that a Set Program nr or Set Globals wrote over.
std::filesystem::path OverwrittenFolder();
// The sound database.
std::filesystem::path SoundDatabasePath();

}  // namespace ws
