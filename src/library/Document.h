#pragma once
// The work as a document: the library file it belongs to and what that file holds, so that
// "unsaved" has one answer for the window's title, the questions before a command replaces PC
// memory, and crash recovery. PC memory and the globals count; the Program Buffer does not, as
// a library file does not hold it. UI thread only.

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

#include "library/Library.h"

namespace ws {

class Document : public QObject {
  Q_OBJECT

 public:
  // No file yet; the library as it is now counts as saved.
  explicit Document(Library& library, QObject* parent = nullptr);
  ~Document() override;

  // The library file, absolute; empty until a library is loaded or saved.
  const std::filesystem::path& File() const { return file_; }
  // The file's name, or "Untitled" while there is none.
  QString Name() const;
  // PC memory or the globals differ from what the file holds (from the start-up contents while
  // there is no file).
  bool HasUnsavedWork() const;
  // PC memory and the globals now match the library file at `path` (none: empty).
  void MarkSaved(const std::filesystem::path& path);
  // The work belongs to `path` again (recovered work): unsaved against what the file holds on
  // disk now; a file that is gone or unreadable leaves the saved state as it was.
  void Reattach(const std::filesystem::path& path);

 signals:
  // The file or whether there is unsaved work may have changed.
  void changed();
  // The library is in a file now (Load All, Save All).
  void saved(const std::filesystem::path& path);

 private:
  Library& library_;
  std::filesystem::path file_;
  std::unique_ptr<ProgramMemory> savedMemory_;
  GlobalsRecord savedGlobals_{};
};

}  // namespace ws
