/*
 * Tells unsaved work by comparing PC memory and the globals with a private copy of their last
 * saved contents, not by a flag, so changing a value back also counts as saved. MarkSaved and
 * Reattach move that copy; the library's signals are passed on as changed, so that listeners ask
 * again.
 */
#include "library/Document.h"

#include <QFile>

#include <system_error>

#include "files/ProgramFiles.h"
#include "library/PathText.h"

namespace ws {

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

Document::Document(Library& library, QObject* parent)
    : QObject(parent),
      library_(library),
      savedMemory_(std::make_unique<ProgramMemory>(library.Memory())),
      savedGlobals_(library.Globals()) {
  // These three signals carry no arguments and so share one pointer type the loop can run over;
  // the two below carry one.
  for (auto change : {&Library::memoryReset, &Library::globalsChanged, &Library::originMoved}) {
    connect(&library_, change, this, &Document::changed);
  }
  connect(&library_, &Library::slotChanged, this, &Document::changed);
  connect(&library_, &Library::bufferChanged, this, &Document::changed);
}

Document::~Document() = default;

QString Document::Name() const {
  if (file_.empty()) return QStringLiteral("Untitled");
  return PathText(file_.filename());
}

bool Document::HasUnsavedWork() const {
  return library_.Memory() != *savedMemory_ || library_.Globals() != savedGlobals_;
}

void Document::MarkSaved(const std::filesystem::path& path) {
  file_ = AbsolutePath(path);
  *savedMemory_ = library_.Memory();
  savedGlobals_ = library_.Globals();
  if (!file_.empty()) emit saved(file_);
  emit changed();
}

void Document::Reattach(const std::filesystem::path& path) {
  file_ = AbsolutePath(path);
  if (!file_.empty()) {
    // Reads into copies, so a failed load cannot leave the saved state half replaced.
    GlobalsRecord fileGlobals = savedGlobals_;
    auto fileMemory = std::make_unique<ProgramMemory>(*savedMemory_);
    if (LoadLibraryFile(file_, fileGlobals, *fileMemory)) {
      *savedMemory_ = *fileMemory;
      savedGlobals_ = fileGlobals;
    }
  }
  emit changed();
}

}  // namespace ws
