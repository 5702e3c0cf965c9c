/*
 * Turns the differences between the library and a remembered copy of its state into undo steps.
 * Record compares the two, brings the copy up to date and pushes a LibraryStep. Undo and redo then
 * write the step's records into both the copy and the library, so the next Record does not take an
 * undo for a new change.
 */
#include "ui/common/UndoHistory.h"

#include <optional>
#include <utility>
#include <vector>

namespace ws::ui {

struct SlotChange {
  int slot;
  AStation before;
  AStation after;
};

struct BufferSwap {
  AStation before;
  AStation after;
  BufferOrigin originBefore;
  BufferOrigin originAfter;
};

struct GlobalsSwap {
  GlobalsRecord before;
  GlobalsRecord after;
};

// An empty optional means that the step did not touch the buffer or the globals, and Apply then
// leaves that part alone.
class LibraryStep : public QUndoCommand {
 public:
  LibraryStep(UndoHistory& history, const QString& text, std::vector<SlotChange> changes,
              std::optional<BufferSwap> buffer, std::optional<GlobalsSwap> globals, Rewrite rewrite, int mergeId)
      : QUndoCommand(text),
        history_(history),
        changes_(std::move(changes)),
        buffer_(std::move(buffer)),
        globals_(std::move(globals)),
        rewrite_(rewrite),
        mergeId_(mergeId) {}

  // The change is in the library already when the step is pushed.
  void redo() override {
    // QUndoStack calls redo from within push, so the first call only sets the flag; later calls
    // write the records.
    if (pushed_) Apply(true);
    pushed_ = true;
  }
  void undo() override { Apply(false); }
  int id() const override { return mergeId_; }

  // Only edits of the Program Buffer alone, or of the globals alone, merge.
  bool mergeWith(const QUndoCommand* other) override {
    // QUndoStack offers a step for merging only when both ids are equal and not -1.
    const auto* next = static_cast<const LibraryStep*>(other);
    // Both steps must have touched the same parts: a buffer edit followed by a globals edit stays
    // two steps.
    if (!changes_.empty() || !next->changes_.empty() || buffer_.has_value() != next->buffer_.has_value() ||
        globals_.has_value() != next->globals_.has_value()) {
      return false;
    }
    bool same = true;
    if (buffer_) {
      // The older `before` stays and the newer `after` is taken over: A to B, then B to C, becomes
      // A to C.
      buffer_->after = next->buffer_->after;
      buffer_->originAfter = next->buffer_->originAfter;
      same = buffer_->before == buffer_->after && buffer_->originBefore == buffer_->originAfter;
    }
    if (globals_) {
      globals_->after = next->globals_->after;
      same = same && globals_->before == globals_->after;
    }
    // A to B, then B to A, ends where it began; QUndoStack removes a step that is obsolete after a
    // merge.
    setObsolete(same);
    return true;
  }

 private:
  void Apply(bool after) {
    Library& library = history_.library_;
    ProgramMemory& known = *history_.known_;
    history_.applying_ = true;
    // Whole hands over the full memory in one call, Slots makes one call for each changed slot.
    // Either way the copy is written first, so a listener that compares on the library's signal
    // finds the slot already matching.
    if (rewrite_ == Rewrite::Whole) {
      for (const SlotChange& c : changes_) known[static_cast<std::size_t>(c.slot)] = after ? c.after : c.before;
      library.SetMemory(known);
    } else {
      for (const SlotChange& c : changes_) {
        const AStation& record = after ? c.after : c.before;
        known[static_cast<std::size_t>(c.slot)] = record;
        library.SetSlot(c.slot, record);
      }
    }
    if (buffer_) {
      history_.knownBuffer_ = after ? buffer_->after : buffer_->before;
      history_.knownOrigin_ = after ? buffer_->originAfter : buffer_->originBefore;
      library.RestoreProgramBuffer(history_.knownBuffer_, history_.knownOrigin_);
    }
    if (globals_) {
      history_.knownGlobals_ = after ? globals_->after : globals_->before;
      library.SetGlobals(history_.knownGlobals_);
    }
    history_.applying_ = false;
  }

  UndoHistory& history_;
  std::vector<SlotChange> changes_;
  std::optional<BufferSwap> buffer_;
  std::optional<GlobalsSwap> globals_;
  Rewrite rewrite_;
  int mergeId_;
  bool pushed_ = false;
};

UndoHistory::UndoHistory(Library& library, QObject* parent)
    : QObject(parent),
      library_(library),
      known_(std::make_unique<ProgramMemory>(library.Memory())),
      knownBuffer_(library.ProgramBuffer()),
      knownOrigin_(library.Origin()),
      knownGlobals_(library.Globals()) {}

UndoHistory::~UndoHistory() = default;

void UndoHistory::Record(const QString& text, Rewrite rewrite, int mergeId) {
  std::vector<SlotChange> changes;
  const ProgramMemory& now = library_.Memory();
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] != (*known_)[i]) {
      changes.push_back({static_cast<int>(i), (*known_)[i], now[i]});
      (*known_)[i] = now[i];
    }
  }
  std::optional<BufferSwap> buffer;
  // A moved origin is enough for a step, even when the buffer's record is the same.
  if (library_.ProgramBuffer() != knownBuffer_ || library_.Origin() != knownOrigin_) {
    buffer = BufferSwap{knownBuffer_, library_.ProgramBuffer(), knownOrigin_, library_.Origin()};
    knownBuffer_ = library_.ProgramBuffer();
    knownOrigin_ = library_.Origin();
  }
  std::optional<GlobalsSwap> globals;
  if (library_.Globals() != knownGlobals_) {
    globals = GlobalsSwap{knownGlobals_, library_.Globals()};
    knownGlobals_ = library_.Globals();
  }
  // Pushing an empty step would do harm: QUndoStack deletes the steps that could still be redone
  // on each push.
  if (changes.empty() && !buffer && !globals) return;
  stack_.push(new LibraryStep(*this, text, std::move(changes), std::move(buffer), std::move(globals), rewrite, mergeId));
}

}  // namespace ws::ui
