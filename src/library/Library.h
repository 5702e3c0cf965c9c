#pragma once
// The editor's data, without a window: the 400 PC memory records, the Program Buffer, the
// clipboard and the globals record. Every change goes through a setter that announces what
// changed, so the window, the command-line tool and the tests all see the same facts and none
// of them has to know who made the change. UI thread only.

#include <QObject>

#include <array>
#include <optional>
#include <span>

#include "model/AStation.h"
#include "model/Globals.h"
#include "library/NamesFollowSounds.h"

namespace ws {

using ProgramMemory = std::array<AStation, kProgramCount>;

// Why the Program Buffer changed: an edit in the editor, or a whole program brought in (a dump,
// a row, a file, Initialize) that the editor's controls must now show.
enum class BufferChange { Edited, Replaced };

// Where the Program Buffer's program was brought in from, and that program as it arrived: the
// list marks the slot, the editor shows whether it was edited since, Compare flips to it.
struct BufferOrigin {
  int slot = -1;  // 0..399: a PC memory slot; -1: elsewhere (the current sound, a file, Initialize)
  AStation program{};
  friend bool operator==(const BufferOrigin&, const BufferOrigin&) = default;
};

class Library : public QObject {
  Q_OBJECT

 public:
  // Every slot and the Program Buffer hold the default program; the globals their start-up values.
  explicit Library(QObject* parent = nullptr);

  const ProgramMemory& Memory() const { return memory_; }
  const AStation& Slot(int slot) const { return memory_[static_cast<std::size_t>(slot)]; }
  void SetSlot(int slot, const AStation& record);
  // The 128 parameter bytes of a dump; the slot keeps its name, reserved bytes and category.
  void SetSlotParams(int slot, const Byte* params);
  void SetMemory(std::span<const AStation, kProgramCount> records);
  // Parameters from outside (a dump, an imported file) land in `slot`: other parameters than it
  // held take the name known for them (see NamesFollowSounds.h), and the sound they replace is
  // announced first (soundReplaced) so that it can be kept. True when the slot's name or category
  // changed.
  bool Arrive(int slot, const Byte* params);
  // The same rule for a record that is not in PC memory (the Program Buffer).
  AStation Arrived(const AStation& held, const Byte* params) const { return ArrivedIn(held, params, nameOfSound_); }
  // Where names for arriving sounds come from; without it a replaced sound arrives unnamed.
  void SetNameOfSound(NameOfSound nameOf) { nameOfSound_ = std::move(nameOf); }

  const AStation& ProgramBuffer() const { return buffer_; }
  // An edit keeps the origin; a replacement makes `record` from `originSlot` the new origin.
  void SetProgramBuffer(const AStation& record, BufferChange change = BufferChange::Replaced, int originSlot = -1);
  // Puts back a buffer and its origin as they were (undo, redo); announced as a replacement.
  void RestoreProgramBuffer(const AStation& record, const BufferOrigin& origin);
  const BufferOrigin& Origin() const { return origin_; }
  // The origin's program now lives in `slot` (PC memory was reordered).
  void MoveOrigin(int slot);
  // The buffer differs from the program as it was brought in.
  bool BufferEdited() const;
  // The buffer was edited and no slot of PC memory holds it: replacing it or ending the window
  // loses the edit. The title's mark, the Close question and crash recovery all ask this.
  bool HoldsUnstoredEdit() const;

  const std::optional<AStation>& Clipboard() const { return clipboard_; }
  void SetClipboard(const AStation& record) { clipboard_ = record; }

  const GlobalsRecord& Globals() const { return globals_; }
  void SetGlobals(const GlobalsRecord& globals);

 signals:
  void slotChanged(int slot);
  // Arrive is about to replace `old` in a slot with other parameters.
  void soundReplaced(const ws::AStation& old);
  void memoryReset();
  void bufferChanged(ws::BufferChange change);
  // A replacement dropped an edit that no slot held (after bufferChanged): the only copy left,
  // and the program it was an edit of.
  void unstoredEditDropped(const ws::AStation& edit, const ws::AStation& editOf);
  void originMoved();
  void globalsChanged();

 private:
  ProgramMemory memory_{};
  AStation buffer_{};
  BufferOrigin origin_{};
  std::optional<AStation> clipboard_;
  GlobalsRecord globals_{};
  NameOfSound nameOfSound_;
};

}  // namespace ws
