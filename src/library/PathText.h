#pragma once
// A path and the text that names it, through UTF-8 on every system: a path's narrow string is in
// the ANSI code page on Windows, which cannot name every file, and QFile's 8-bit names are too.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <filesystem>
#include <string>

namespace ws {

// With Qt's separator, "/", whatever the system's.
inline QString PathText(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return QDir::fromNativeSeparators(
      QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), static_cast<qsizetype>(utf8.size())));
}

inline std::filesystem::path PathOfText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size())));
}

}  // namespace ws
