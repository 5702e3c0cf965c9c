#pragma once
// Saves a picture as NAME.png in the folder given and says where.

#include <QDir>
#include <QPixmap>
#include <QString>

#include <cstdio>

namespace ws::shots {

inline void SavePicture(const QPixmap& picture, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  picture.save(path);
  std::printf("saved %s\n", qPrintable(path));
}

}  // namespace ws::shots
