/*
 * Shows a fixed set of programs as a table whose rows can be sorted by column and dragged, without
 * moving the programs themselves. order_ maps each row to a slot, while texts_ caches the cell
 * texts by slot, so sorting and moving touch order_ alone. Because data() reads the cache, a
 * changed program shows up only after UpdateSlot or Rebuild. A drag carries a slot number, which
 * the drop turns back into a row.
 */
#include "ui/ProgramListModel.h"

#include <QMimeData>

#include "library/ProgramRow.h"

namespace ws {
namespace {

// The texts stand in column order, since data() picks them by column index. Numbers shown start at
// 100: slot 0 appears as 100 and slot 27 as 127.
std::array<QString, 8> TextsOf(const AStation& record, int slot) {
  const ProgramRowTexts t = RowTexts(record);
  return {QString::number(slot + 100),        QString::fromStdString(t.name),
          QString::fromStdString(t.category), QString::fromStdString(t.mode),
          QString::fromStdString(t.porta),    QString::fromStdString(t.octaves),
          QString::fromStdString(t.arp),      QString::fromStdString(t.vocoder)};
}

}  // namespace

ProgramListModel::ProgramListModel(const std::array<AStation, kProgramRows>& slots, QObject* parent)
    : QAbstractTableModel(parent), slots_(slots), texts_(kProgramRows) {
  for (int slot = 0; slot < kProgramRows; ++slot) {
    texts_[static_cast<std::size_t>(slot)] = TextsOf(slots_[static_cast<std::size_t>(slot)], slot);
  }
}

int ProgramListModel::rowCount(const QModelIndex& parent) const {
  // A cell has no children; a table model must answer 0 for a valid parent.
  return parent.isValid() ? 0 : kProgramRows;
}

int ProgramListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kProgramColumnTitles.size());
}

QVariant ProgramListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= kProgramRows || index.column() >= columnCount()) return {};
  if (role != Qt::DisplayRole) return {};
  // Row to slot first, then slot to text: with order_[0] equal to 5, the top row shows program
  // 105.
  const int slot = order_[static_cast<std::size_t>(index.row())];
  return texts_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(index.column())];
}

QVariant ProgramListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) {
    const std::string_view title = kProgramColumnTitles[static_cast<std::size_t>(section)];
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  }
  return {};
}

Qt::ItemFlags ProgramListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;  // below the last row: drop at the end
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions ProgramListModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions ProgramListModel::supportedDragActions() const { return Qt::MoveAction; }

QStringList ProgramListModel::mimeTypes() const { return {QString::fromLatin1(kProgramRowMimeType)}; }

QMimeData* ProgramListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  // The payload is the slot in decimal, not the row, so it still names the same program if the
  // order changes before the drop. A selected row yields an index for each column; only the first
  // index is used, so one program is dragged at a time.
  data->setData(QString::fromLatin1(kProgramRowMimeType),
                QByteArray::number(SlotAt(indexes.first().row())));
  return data;
}

// Gives -1 for null data, another format, text that is no number, or a slot out of range, so
// callers need a single test.
int ProgramListModel::DraggedSlot(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(QString::fromLatin1(kProgramRowMimeType))) return -1;
  bool ok = false;
  const int slot = data->data(QString::fromLatin1(kProgramRowMimeType)).toInt(&ok);
  return ok && slot >= 0 && slot < kProgramRows ? slot : -1;
}

bool ProgramListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                       const QModelIndex&) const {
  return action == Qt::MoveAction && DraggedSlot(data) >= 0;
}

bool ProgramListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                    const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, 0, parent)) return false;
  // Dropped on a row: land before it. Between rows: before the row after the gap. Else: the end.
  const int target = parent.isValid() ? parent.row() : row;
  // The slot is looked up again to find its current row. A drop below the last row arrives as -1,
  // which MoveRow takes as the end.
  MoveRow(RowOfSlot(DraggedSlot(data)), target);
  // The row is moved here already; returning false keeps the view from removing the source.
  return false;
}

// Returns to slot order as well, dropping any sorting and moved rows. The model reset makes views
// discard their selection and current cell.
void ProgramListModel::Rebuild() {
  beginResetModel();
  order_ = SlotOrder();
  for (int slot = 0; slot < kProgramRows; ++slot) {
    texts_[static_cast<std::size_t>(slot)] = TextsOf(slots_[static_cast<std::size_t>(slot)], slot);
  }
  endResetModel();
}

void ProgramListModel::UpdateSlot(int slot) {
  if (slot < 0 || slot >= kProgramRows) return;
  texts_[static_cast<std::size_t>(slot)] = TextsOf(slots_[static_cast<std::size_t>(slot)], slot);
  const int row = RowOfSlot(slot);
  // The row keeps its place even if the new text would sort elsewhere; only its cells are
  // repainted.
  emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}

void ProgramListModel::ClickColumn(int column) {
  if (column < 0 || column >= columnCount()) return;
  ws::ClickColumn(sort_, column);
  // Views may create persistent indexes in answer to this signal, so the list must be read after
  // it and before the sort.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> slotsBefore;
  slotsBefore.reserve(static_cast<std::size_t>(before.size()));
  // Row numbers mean something else after sorting, so the slots are noted instead. If a selected
  // cell in row 2 shows slot 7 and slot 7 sorts to row 0, its index is moved to row 0 and the
  // selection follows the program.
  for (const QModelIndex& i : before) slotsBefore.push_back(SlotAt(i.row()));
  SortRows(order_, std::span<const AStation, kProgramRows>(slots_), sort_);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    after.push_back(index(RowOfSlot(slotsBefore[static_cast<std::size_t>(i)]), before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Moves a row to stand before target, counted in the order before the move: row 2 with target 5
// ends up as row 4. A target out of range means the end. Returns the new row, or -1 for a bad
// from.
int ProgramListModel::MoveRow(int from, int target) {
  if (from < 0 || from >= kProgramRows) return -1;
  if (target < 0 || target > kProgramRows) target = kProgramRows;
  // For row 4, targets 4 and 5 both describe its present place. Qt refuses such a move in
  // beginMoveRows, so it must not get that far.
  if (target == from || target == from + 1) return from;  // lands where it is
  beginMoveRows({}, from, from, {}, target);
  const int landed = ws::MoveRow(order_, from, target == kProgramRows ? -1 : target);
  endMoveRows();
  return landed;
}

int ProgramListModel::SlotAt(int row) const {
  return row >= 0 && row < kProgramRows ? order_[static_cast<std::size_t>(row)] : -1;
}

// Searches order_ from the top; -1 for an unknown slot, which MoveRow rejects.
int ProgramListModel::RowOfSlot(int slot) const {
  for (int row = 0; row < kProgramRows; ++row) {
    if (order_[static_cast<std::size_t>(row)] == slot) return row;
  }
  return -1;
}

}  // namespace ws
