/*
 * Turns the user's commands into calls on the library's setters, which announce the changes, and
 * returns a step that names the command and says how undoing it writes memory back; the step holds
 * no old contents. Files are read into local copies and reach the library only after the read
 * succeeded. Open is the way in for files: it settles the opening and the slot, then hands over to
 * one of three private loaders.
 */
#include "library/Librarian.h"

#include <QFile>

#include <algorithm>
#include <memory>

#include "files/FileKind.h"
#include "files/ProgramFiles.h"
#include "library/PathText.h"
#include "model/PathUtf8.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

// A step's name tells the program the user knows: "Paste into 107".
QString Into(const char* command, int slot) {
  return QStringLiteral("%1 %2").arg(QLatin1String(command)).arg(ProgramOfSlot(slot));
}

QString FileName(const std::filesystem::path& path) {
  return PathText(path.filename());
}

AStation DefaultProgram() {
  AStation record;
  InitProgram(record);
  return record;
}

}  // namespace

void Librarian::Copy(int slot) { library_.SetClipboard(library_.Slot(slot)); }

UndoStep Librarian::Paste(int slot) {
  if (const std::optional<AStation>& clipboard = library_.Clipboard()) library_.SetSlot(slot, *clipboard);
  return {Into("Paste into", slot)};
}

UndoStep Librarian::Initialize(int slot) {
  library_.SetSlot(slot, DefaultProgram());
  return {Into("Initialize", slot)};
}

UndoStep Librarian::InitializeBuffer() {
  library_.SetProgramBuffer(DefaultProgram());
  return {QStringLiteral("Initialize the Program Buffer")};
}

UndoStep Librarian::StoreBuffer(int slot) {
  library_.SetSlot(slot, library_.ProgramBuffer());
  return {Into("Copy the Program Buffer to", slot)};
}

UndoStep Librarian::BringIntoEditor(const AStation& program, EditorSource source) {
  if (source.kind == EditorSource::Row) {
    library_.SetProgramBuffer(program, BufferChange::Replaced, source.slot);
    return {Into("Edit program", source.slot)};
  }
  library_.SetProgramBuffer(program);
  const QString name = QString::fromStdString(ProgramName(program));
  if (source.kind == EditorSource::Main) return {QStringLiteral("Play %1").arg(name)};
  return {QStringLiteral("Edit sound %1").arg(name)};
}

UndoStep Librarian::BringFromSynth(const std::vector<std::pair<int, ProgramParams>>& programs) {
  // Arrive, not SetSlot, so a slot keeps its record when the parameters match and is otherwise
  // renamed after the new sound.
  for (const auto& [slot, params] : programs) library_.Arrive(slot, params.data());
  if (programs.size() == 1) return {Into("Bring from the synthesizer: program", programs.front().first)};
  return {QStringLiteral("Bring %1 programs from the synthesizer").arg(programs.size())};
}

UndoStep Librarian::Drop(int slot, const AStation& program) {
  library_.SetSlot(slot, program);
  return {Into("Drop sound into", slot)};
}

UndoStep Librarian::ApplyOrder(RowOrder order) {
  auto memory = std::make_unique<ProgramMemory>(library_.Memory());
  ApplyRowOrder(*memory, order);
  library_.SetMemory(*memory);
  // order[i] is the old slot of the program now in slot i, so the position of the origin's old
  // slot is its new one: with the origin at 7 and order[2] == 7 it moves to 2. An origin that is
  // not in the order stays as it is.
  const auto source = std::find(order.begin(), order.end(), library_.Origin().slot);
  if (source != order.end()) library_.MoveOrigin(static_cast<int>(source - order.begin()));
  return {QStringLiteral("Update Sorting"), Rewrite::Whole};
}

std::optional<Opening> Librarian::OpeningOf(const std::filesystem::path& path) {
  switch (KindOfFile(path)) {
    case FileKind::Library:
      return Opening::LoadAll;
    case FileKind::NativeProgram:
      return Opening::LoadNative;
    case FileKind::SysEx:
      return Opening::Import;
    case FileKind::Unknown:
      break;
  }
  return std::nullopt;
}

Result<OpenedFile> Librarian::Open(const std::filesystem::path& path, std::optional<Opening> opening, int slot) {
  if (!opening) {
    opening = OpeningOf(path);
    if (!opening) {
      return Status::Fail("not a library (.asa), program (.vxp) or SysEx file (.syx): " + Utf8Path(path.filename()));
    }
    // Only here is the caller's slot replaced: a native program opened by its kind has no chosen
    // target, and a full memory refuses it rather than losing a sound. An import keeps the slot
    // passed in.
    if (*opening == Opening::LoadNative) {
      const std::optional<int> free = FirstFreeSlot();
      if (!free) return Status::Fail("no free program in PC memory: every one holds a sound");
      slot = *free;
    }
  }
  if (*opening == Opening::LoadAll) return LoadAll(path);
  if (*opening == Opening::Import) return Import(path, slot);
  return LoadSingle(path, slot, *opening == Opening::LoadSysEx);
}

Result<OpenedFile> Librarian::LoadSingle(const std::filesystem::path& path, int slot, bool sysex) {
  // Starts from the slot's own record, so whatever the loader does not write keeps the slot's
  // value; the slot itself changes only once the load has succeeded.
  AStation loaded = library_.Slot(slot);
  if (Status s = sysex ? LoadSysExProgramFile(path, loaded) : LoadNativeProgramFile(path, loaded); !s) return s;
  library_.SetSlot(slot, loaded);
  if (sysex) library_.SetProgramBuffer(loaded);
  OpenedFile loadedFile;
  loadedFile.opening = sysex ? Opening::LoadSysEx : Opening::LoadNative;
  loadedFile.step = {Into("Load Single into", slot)};
  loadedFile.changed = {slot};
  return loadedFile;
}

Result<OpenedFile> Librarian::LoadAll(const std::filesystem::path& path) {
  GlobalsRecord globals = library_.Globals();
  auto memory = std::make_unique<ProgramMemory>();
  if (Status s = LoadLibraryFile(path, globals, *memory); !s) return s;
  library_.SetMemory(*memory);
  library_.SetGlobals(globals);
  OpenedFile opened;
  opened.opening = Opening::LoadAll;
  opened.step = {QStringLiteral("Load All %1").arg(FileName(path)), Rewrite::Whole};
  for (int slot = 0; slot < kProgramCount; ++slot) opened.changed << slot;
  return opened;
}

Result<OpenedFile> Librarian::Import(const std::filesystem::path& path, int firstSlot) {
  OpenedFile imported;
  imported.opening = Opening::Import;
  imported.step = {QStringLiteral("Import %1").arg(FileName(path))};
  auto memory = std::make_unique<ProgramMemory>(library_.Memory());
  // Imports into a copy of all of memory, which the loop below compares with the live slots to
  // find what came in.
  if (Status s = ImportSysExBankFile(path, *memory, firstSlot, imported.report); !s) return s;
  // Slot by slot, so the list keeps the order it shows.
  for (int slot = 0; slot < kProgramCount; ++slot) {
    const AStation& record = (*memory)[static_cast<std::size_t>(slot)];
    if (record == library_.Slot(slot)) continue;
    // Passes the parameters alone: a new sound is named by the library's lookup, not by the
    // imported record, and the sound it replaces is announced. The result tells whether the name
    // or category changed, not whether the sound did.
    if (library_.Arrive(slot, record.params.data())) ++imported.renamed;
    imported.changed << slot;
  }
  return imported;
}

std::optional<int> Librarian::FirstFreeSlot() const {
  const ProgramMemory& memory = library_.Memory();
  // A slot is free when its record equals the default program, and the lowest such slot wins; a
  // slot the user has initialized is therefore free again.
  const auto free = std::find(memory.begin(), memory.end(), DefaultProgram());
  if (free == memory.end()) return std::nullopt;
  return static_cast<int>(free - memory.begin());
}

UndoStep Librarian::RestoreWork(const ProgramMemory& memory, const GlobalsRecord& globals, const AStation& buffer,
                                const BufferOrigin& origin) {
  library_.SetMemory(memory);
  library_.SetGlobals(globals);
  // Puts the given origin back with the buffer; SetProgramBuffer would make the restored program
  // its own origin, and an edit in it would no longer show as one.
  library_.RestoreProgramBuffer(buffer, origin);
  return {QStringLiteral("Restore unsaved work"), Rewrite::Whole};
}

UndoStep Librarian::RestoreOverwritten(int number, const AStation& program) {
  // Goes to the buffer, not to PC memory; number only names the step. An unstored edit it pushes
  // out is announced by the library.
  library_.SetProgramBuffer(program, BufferChange::Replaced);
  return {QStringLiteral("Restore program %1 as it was before it was written over").arg(number)};
}

UndoStep Librarian::RestoreOverwrittenGlobals(const GlobalsRecord& globals) {
  library_.SetGlobals(globals);
  return {QStringLiteral("Restore the global settings as they were before they were written over")};
}

}  // namespace ws
