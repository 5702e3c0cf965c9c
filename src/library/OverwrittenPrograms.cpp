/*
 * Keeps what a write to the synthesizer replaced as files whose names carry the time and the kind,
 * with no index beside them. Both kinds are saved through Keep, which then lists the folder and
 * removes the surplus. The list is read from the file names, so the names Keep writes and the
 * pattern in ListOverwritten must stay in step.
 */
#include "library/OverwrittenPrograms.h"

#include <QRegularExpression>

#include <algorithm>

#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "library/PathText.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

// Fixed-width fields from the year down to the millisecond make text order the order of time,
// which the sort relies on.
constexpr const char* kTimeFormat = "yyyy-MM-dd HH-mm-ss-zzz";

// Saves through `save` under "<time> <what>" in the folder, then removes all but the newest kept.
template <class Save>
Status Keep(const QString& what, const QDateTime& when, std::filesystem::path* kept, Save save) {
  std::error_code error;
  std::filesystem::create_directories(OverwrittenFolder(), error);
  const QString name = QStringLiteral("%1 %2").arg(when.toString(QString::fromLatin1(kTimeFormat)), what);
  const std::filesystem::path file = OverwrittenFolder() / name.toStdString();
  if (Status saved = save(file); !saved) return saved;
  const std::vector<OverwrittenProgram> all = ListOverwritten();
  // The list is newest first, so with 52 files those at 50 and 51, the two oldest, go. Programs
  // and globals share the one limit.
  for (std::size_t i = kOverwrittenKept; i < all.size(); ++i) std::filesystem::remove(all[i].file, error);
  if (kept != nullptr) *kept = file;
  return Status::Ok();
}

}  // namespace

std::vector<OverwrittenProgram> ListOverwritten() {
  // "2026-12-16 21-30-05-123 program 257.vxp", "2026-12-16 21-31-00-004 globals.syx"
  static const QRegularExpression name(QStringLiteral(
      "^(\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d-\\d{3}) (?:program (\\d{3})\\.vxp|globals\\.syx)$"));
  std::vector<OverwrittenProgram> found;
  std::error_code error;
  // With error passed in, a missing folder gives an empty loop rather than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(OverwrittenFolder(), error)) {
    const QRegularExpressionMatch m = name.match(PathText(entry.path().filename()));
    if (!m.hasMatch()) continue;
    const int number = m.captured(2).isEmpty() ? kOverwrittenGlobals : m.captured(2).toInt();
    // Three digits can still name no slot, as 999 does; such a file is neither listed nor counted
    // towards the limit.
    if (number != kOverwrittenGlobals && !IsValidSlot(SlotOfProgram(number))) continue;
    found.push_back({entry.path(), QDateTime::fromString(m.captured(1), QString::fromLatin1(kTimeFormat)), number});
  }
  // The names sort by time.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.file > b.file; });
  return found;
}

Status KeepOverwritten(const AStation& program, int number, const QDateTime& when, std::filesystem::path* kept) {
  return Keep(QStringLiteral("program %1.vxp").arg(number), when, kept,
              [&](const std::filesystem::path& file) { return SaveNativeProgramFile(file, program); });
}

Status KeepOverwrittenGlobals(const GlobalsRecord& globals, Flavour flavour, const QDateTime& when,
                              std::filesystem::path* kept) {
  return Keep(QStringLiteral("globals.syx"), when, kept,
              [&](const std::filesystem::path& file) { return SaveGlobalsDumpFile(file, globals, flavour); });
}

}  // namespace ws
