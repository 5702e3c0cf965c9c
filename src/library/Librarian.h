#pragma once
// The librarian's commands on PC memory, the Program Buffer and the clipboard, without a window.
// Each changes the library and returns the undo step it makes: the name the history shows
// ("Paste into 107") and how undoing it writes PC memory back. A command refused, such as a
// file that cannot be read, changes nothing. What may run when (a transfer, a selection) is the
// caller's to check.

#include <QList>
#include <QString>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "files/BankFiles.h"
#include "library/Library.h"
#include "library/ProgramOrder.h"
#include "model/Status.h"

namespace ws {

// How undoing or redoing a step writes PC memory: slot by slot (the list keeps the order it
// shows), or all at once (one rebuild of the list, for the commands that rewrite the memory).
enum class Rewrite { Slots, Whole };

struct UndoStep {
  QString name;
  Rewrite rewrite = Rewrite::Slots;
};

// What opening a file does with it. The window's dialogs choose it by their command and the
// file type chosen, not by the file's extension; a file opened from elsewhere (the command line,
// the desktop, the recent files) is opened by its kind (see Librarian::OpeningOf).
enum class Opening {
  LoadAll,     // a library file replaces PC memory and the globals; the Program Buffer stays
  LoadNative,  // a native program file into one slot
  LoadSysEx,   // a one-program SysEx file into one slot and the Program Buffer, as a dump would
  Import,      // the programs of a SysEx file into the slots they name
};

// What opening a file did: its step, and what came in where.
struct OpenedFile {
  Opening opening = Opening::LoadAll;
  UndoStep step;
  QList<int> changed;  // the slots loaded, in slot order: every slot for Load All, the one for a program
  // An import's: of the changed slots, those whose name or category changed with the sound (see
  // Library::Arrive), and how many programs came in and each message skipped with its reason.
  int renamed = 0;
  ImportReport report;
};

// Where a program brought into the editor comes from; its undo step is named for it.
struct EditorSource {
  enum Kind {
    Row,    // a row of PC memory, to edit ("Edit program 107"): its slot becomes the buffer's origin
    Main,   // a sound dropped on "Main", to be heard ("Play NAME")
    Sound,  // a sound of the database, from the Sounds window or the similar sounds ("Edit sound NAME")
  };
  EditorSource(Kind from, int row = -1) : kind(from), slot(row) {}  // NOLINT: a kind alone converts
  Kind kind;
  int slot;  // a row's slot
};

class Librarian {
 public:
  explicit Librarian(Library& library) : library_(library) {}

  void Copy(int slot);
  // The clipboard's program into `slot` (an empty clipboard changes nothing).
  UndoStep Paste(int slot);
  // The default program into `slot`, or into the Program Buffer.
  UndoStep Initialize(int slot);
  UndoStep InitializeBuffer();
  // "Copy to selected PC Memory": the Program Buffer into `slot`.
  UndoStep StoreBuffer(int slot);
  // A program into the Program Buffer, replacing what the editor shows.
  UndoStep BringIntoEditor(const AStation& program, EditorSource source);
  // What the synthesizer holds in these slots (their parameters, as it is known to hold them)
  // into PC memory; names follow the sounds (see Library::Arrive).
  UndoStep BringFromSynth(const std::vector<std::pair<int, ProgramParams>>& programs);
  // A sound dragged from elsewhere into `slot`.
  UndoStep Drop(int slot, const AStation& program);
  // "Update Sorting": row i's program moves into slot i; the Program Buffer's origin follows its
  // program to its new number. The order is a copy: a list rebuilds its own when PC memory is reset.
  UndoStep ApplyOrder(RowOrder order);

  // How a file opened by its kind is opened: a library as Load All, a native program into a
  // slot, a SysEx file as an import. Nothing for a file of no known kind.
  static std::optional<Opening> OpeningOf(const std::filesystem::path& path);
  // Opens `path` as `opening` says: a program into `slot`, an import with its current-sound
  // dumps from `slot` on (Load All takes no slot). Without an opening the file's kind chooses it
  // (OpeningOf); a native program then goes into the first free slot, so that no sound is
  // overwritten, and a file of no known kind is refused. A refused file changes nothing.
  Result<OpenedFile> Open(const std::filesystem::path& path, std::optional<Opening> opening, int slot);
  // The first slot that still holds the default program, where a program can go without
  // overwriting a sound.
  std::optional<int> FirstFreeSlot() const;

  // Work recovered after an unclean exit: PC memory, the globals and the Program Buffer.
  UndoStep RestoreWork(const ProgramMemory& memory, const GlobalsRecord& globals, const AStation& buffer,
                       const BufferOrigin& origin);
  // What a write to the synthesizer overwrote, kept beforehand: a program into the Program
  // Buffer, or the globals.
  UndoStep RestoreOverwritten(int number, const AStation& program);
  UndoStep RestoreOverwrittenGlobals(const GlobalsRecord& globals);

 private:
  Result<OpenedFile> LoadSingle(const std::filesystem::path& path, int slot, bool sysex);
  Result<OpenedFile> LoadAll(const std::filesystem::path& path);
  Result<OpenedFile> Import(const std::filesystem::path& path, int firstSlot);

  Library& library_;
};

}  // namespace ws
