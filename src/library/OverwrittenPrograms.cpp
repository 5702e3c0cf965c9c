#include "library/OverwrittenPrograms.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include "files/ProgramFiles.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH-mm-ss-zzz";

}  // namespace

std::filesystem::path OverwrittenFolder() {
  return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
         "overwritten";
}

std::vector<OverwrittenProgram> ListOverwritten() {
  // "2026-12-16 21-30-05-123 program 257.vxp"
  static const QRegularExpression name(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d-\\d{3}) program (\\d{3})\\.vxp$"));
  std::vector<OverwrittenProgram> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(OverwrittenFolder(), error)) {
    const QRegularExpressionMatch m = name.match(QString::fromStdString(entry.path().filename().string()));
    if (!m.hasMatch()) continue;
    const int number = m.captured(2).toInt();
    if (number < kFirstProgram || number >= kFirstProgram + kProgramCount) continue;
    found.push_back({entry.path(), QDateTime::fromString(m.captured(1), QString::fromLatin1(kTimeFormat)), number});
  }
  // The names sort by time.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.file > b.file; });
  return found;
}

Status KeepOverwritten(const AStation& program, int number, const QDateTime& when, std::filesystem::path* kept) {
  std::error_code error;
  std::filesystem::create_directories(OverwrittenFolder(), error);
  const QString name = QStringLiteral("%1 program %2.vxp").arg(when.toString(QString::fromLatin1(kTimeFormat))).arg(number);
  const std::filesystem::path file = OverwrittenFolder() / name.toStdString();
  if (Status saved = SaveNativeProgramFile(file, program); !saved) return saved;
  const std::vector<OverwrittenProgram> all = ListOverwritten();
  for (std::size_t i = kOverwrittenKept; i < all.size(); ++i) std::filesystem::remove(all[i].file, error);
  if (kept != nullptr) *kept = file;
  return Status::Ok();
}

}  // namespace ws
