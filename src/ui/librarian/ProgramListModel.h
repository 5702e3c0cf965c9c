#pragma once
// The program list's model: 400 rows over PC memory (which it reads, never owns) in the order
// the user sorted or dragged them. Sorting and dragging change only that order; the window
// writes it into PC memory with "Update Sorting".

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

#include "library/ProgramOrder.h"
#include "model/AStation.h"
#include "ui/widgets/SoundDrag.h"

namespace ws {
class SlotMarks;
}

namespace ws::ui {

// True on the row of the slot the editor's program was brought in from.
inline constexpr int kEditorSourceRole = Qt::UserRole + 1;
// True on a row without a name: the name column shows the name its sound suggests.
inline constexpr int kSuggestedNameRole = Qt::UserRole + 2;

class ProgramListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ProgramListModel(const std::array<AStation, kProgramCount>& memory, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;
  QStringList mimeTypes() const override;
  // The row of the first index, marked as coming from this list (see DraggedSlot).
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

  // The name column shows what each slot is to the synthesizer (a mark and a tooltip).
  void ShowSlotMarks(const SlotMarks* marks);

  // Every row from PC memory, in slot order, as one reset (the view draws once).
  void Rebuild();
  // One slot's row texts after that slot changed.
  void UpdateSlot(int slot);
  // Every row's texts, the order kept (after many slots changed at once).
  void UpdateAllSlots();
  // The slot the editor's program came from (-1: none): its row is bold.
  void SetEditorSource(int slot);
  int EditorSource() const { return editorSource_; }
  // A click on a column header: sorts by the header rule (see SortState).
  void ClickColumn(int column);
  const SortState& Sort() const { return sort_; }
  // Moves a row to just before the target row (-1: to the end); returns the row it lands in.
  int MoveRow(int from, int target);

  const RowOrder& Order() const { return order_; }
  int SlotAt(int row) const;      // -1 for a row outside the list
  int RowOfSlot(int slot) const;  // -1 for a slot outside PC memory

  // The slot a drag carries when it started in this list, else -1: a row dragged from another
  // list, or from another running copy of the program, names a slot of other data.
  int DraggedSlot(const QMimeData* data) const;

  // What an unnamed slot's row shows ("Saw Bass 2": ties within the library numbered), empty
  // for a named slot.
  QString SuggestedName(int slot) const;

 private:
  QByteArray SourceMark() const;
  void ComputeTexts(int slot);
  void IndexRows();
  // Suggestions follow the whole library (a tie is numbered), so one slot's change may renumber
  // others: they are computed again when next read, and the rows told once the changes settle.
  void SuggestionsStale(int updatedSlot);
  void ComputeSuggestions() const;
  void AnnounceSuggestions();

  const std::array<AStation, kProgramCount>& slots_;
  const SlotMarks* marks_ = nullptr;
  RowOrder order_ = SlotOrder();
  std::array<int, kProgramCount> rowOfSlot_ = SlotOrder();
  SortState sort_;
  int editorSource_ = -1;
  std::vector<std::array<QString, 8>> texts_;  // by slot
  mutable std::vector<QString> suggested_;     // by slot, empty for a named slot
  mutable bool suggestionsStale_ = true;
  std::vector<QString> told_;           // the suggestions the rows were last told of
  std::vector<bool> updatedSinceTold_;  // rows told already by their own update
  bool announcing_ = false;             // a later pass tells the rows renumbered meanwhile
};

}  // namespace ws::ui
