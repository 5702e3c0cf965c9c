#pragma once
// Programs of the synthesizer that a single write went over, kept as native program files named
// by time and number in OverwrittenFolder() (library/DataFolders.h), and its global settings that a Set Globals went over,
// kept as globals dumps (the last 50 of both). The window's Set Program nr and Set Globals and
// the command line's set-program and set-globals keep them; the window's "Restore" dialog lists
// them.

#include <QDateTime>

#include <filesystem>
#include <vector>

#include "model/AStation.h"
#include "model/Flavour.h"
#include "model/Globals.h"
#include "model/Status.h"

namespace ws {

inline constexpr int kOverwrittenKept = 50;
inline constexpr int kOverwrittenGlobals = 0;  // the number of kept global settings

struct OverwrittenProgram {
  std::filesystem::path file;
  QDateTime when;
  int number = 0;  // 100..499, or kOverwrittenGlobals
};

// Newest first; files of other names are not listed.
std::vector<OverwrittenProgram> ListOverwritten();
// Saves `program` as overwritten at `when` and removes all but the newest kOverwrittenKept; `kept`
// receives the file's path.
Status KeepOverwritten(const AStation& program, int number, const QDateTime& when,
                       std::filesystem::path* kept = nullptr);
// The same for global settings, as a globals dump of `flavour` that any SysEx tool can send.
Status KeepOverwrittenGlobals(const GlobalsRecord& globals, Flavour flavour, const QDateTime& when,
                              std::filesystem::path* kept = nullptr);

}  // namespace ws
