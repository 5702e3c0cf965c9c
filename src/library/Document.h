#pragma once
// The work as a document: the library file it belongs to and what that file holds, so that
// "unsaved" has one answer for the window's title, the questions before a command replaces PC
// memory, and crash recovery. PC memory and the globals count as unsaved; the Program Buffer
// does not, as a library file does not hold it, but an edit in it that no slot holds is work to
// lose all the same (the title's mark, crash recovery). UI thread only.

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

#include "library/Library.h"

namespace ws {

// `path` made absolute against the working folder now: a path kept for later (the library file,
// the recent files, a sound's source, the recovery info) must not depend on where a later run
// starts. An empty path stays empty.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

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
  // Unsaved work, or an edit in the Program Buffer that no slot holds: what ending the window
  // would lose.
  bool HasWorkToLose() const { return HasUnsavedWork() || library_.HoldsUnstoredEdit(); }
  // PC memory and the globals now match the library file at `path` (none: empty).
  void MarkSaved(const std::filesystem::path& path);
  // The work belongs to `path` again (recovered work): unsaved against what the file holds on
  // disk now; a file that is gone or unreadable leaves the saved state as it was.
  void Reattach(const std::filesystem::path& path);

 signals:
  // The file, whether there is unsaved work or whether the Program Buffer holds an unstored
  // edit may have changed.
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
