/*
 * Serves the rows of a table view from a memory array that is only read here. Two numberings run
 * through the code: a slot is a place in memory, a row is a place on screen, and order_ and
 * rowOfSlot_ translate between them. Texts and suggested names are cached by slot, so sorting or
 * moving rows changes just the two maps. After memory changes, UpdateSlot, UpdateAllSlots or
 * Rebuild must be called, or the view keeps showing the old texts. Suggested names depend on the
 * whole library and are refreshed lazily, with a delayed pass that tells the other affected rows.
 */
#include "ui/librarian/ProgramListModel.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QTimer>

#include "explore/Describe.h"

#include "library/ProgramRow.h"
#include "ui/librarian/ShownName.h"
#include "ui/widgets/RowMarks.h"

namespace ws::ui {
namespace {

constexpr int kColumns = static_cast<int>(kProgramColumnTitles.size());

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// The array is held by reference, so it must outlive the model. told_ starts equal to the first
// suggestions, so a later pass reports only what has changed since.
ProgramListModel::ProgramListModel(const std::array<AStation, kProgramCount>& memory, QObject* parent)
    : QAbstractTableModel(parent),
      slots_(memory),
      texts_(kProgramCount),
      suggested_(kProgramCount),
      updatedSinceTold_(kProgramCount) {
  for (int slot = 0; slot < kProgramCount; ++slot) ComputeTexts(slot);
  ComputeSuggestions();
  told_ = suggested_;
}

// The first text is the number of the slot, not of the row, so a row keeps its number wherever it
// is sorted or dragged. The order of the eight texts must match the column numbers, because data()
// indexes them by column.
void ProgramListModel::ComputeTexts(int slot) {
  const ProgramRowTexts t = RowTexts(slots_[At(slot)]);
  texts_[At(slot)] = {QString::number(ProgramOfSlot(slot)), Text(t.name),    Text(t.category), Text(t.mode),
                      Text(t.porta),               Text(t.octaves), Text(t.arp),      Text(t.vocoder)};
}

// Const because reading a name can trigger it; the cache and its stale flag are mutable for that
// reason. A name whose first byte is 0 counts as missing, and a named slot gets an empty string,
// which the rest of the class reads as "no suggestion".
void ProgramListModel::ComputeSuggestions() const {
  const std::vector<explore::Description> described = explore::DescribeAll(slots_);
  for (int slot = 0; slot < kProgramCount; ++slot) {
    suggested_[At(slot)] = slots_[At(slot)].name[0] == 0 ? Text(described[At(slot)].name) : QString();
  }
  suggestionsStale_ = false;
}

QString ProgramListModel::SuggestedName(int slot) const {
  if (slot < 0 || slot >= kProgramCount) return {};
  if (suggestionsStale_) ComputeSuggestions();
  return suggested_[At(slot)];
}

// UpdateSlot repaints the whole row of updatedSlot itself, so that slot is flagged to be left out
// of the later pass. While announcing_ is set a timer is already pending, and further changes just
// join it.
void ProgramListModel::SuggestionsStale(int updatedSlot) {
  suggestionsStale_ = true;
  updatedSinceTold_[At(updatedSlot)] = true;
  if (announcing_) return;
  announcing_ = true;
  // A Get All or a Load All changes 400 slots in one turn: the suggestions (their ties numbered
  // across the library) are worked out once, after the last. No signal says a turn is over, so
  // this stays a zero-delay timer.
  QTimer::singleShot(0, this, &ProgramListModel::AnnounceSuggestions);
}

void ProgramListModel::AnnounceSuggestions() {
  announcing_ = false;
  // A repaint may have refreshed the suggestions before the timer fired. The rows are therefore
  // picked by comparing with told_, not by whether anything is computed here.
  if (suggestionsStale_) ComputeSuggestions();
  for (int slot = 0; slot < kProgramCount; ++slot) {
    // Say slots 5 and 9 tie and 9 shows "Saw Bass 2". If slot 5 then gets a name and 9 becomes
    // "Saw Bass", slot 5 is skipped as already told, while 9 differs from told_ and has its name
    // cell repainted.
    const bool untold = !updatedSinceTold_[At(slot)] && told_[At(slot)] != suggested_[At(slot)];
    updatedSinceTold_[At(slot)] = false;
    if (!untold) continue;
    const QModelIndex i = index(RowOfSlot(slot), ColName);
    emit dataChanged(i, i);
  }
  told_ = suggested_;
}

// Rebuilds the inverse of order_ and must follow every change to it: with order_[0] == 7,
// rowOfSlot_[7] becomes 0.
void ProgramListModel::IndexRows() {
  for (int row = 0; row < kProgramCount; ++row) rowOfSlot_[At(order_[At(row)])] = row;
}

int ProgramListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kProgramCount;
}

int ProgramListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant ProgramListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int slot = order_[At(index.row())];
  // The state mark goes before the name: the number column is too narrow to share.
  const bool stateCell = marks_ && index.column() == ColName;
  const bool nameCell = index.column() == ColName;
  // Stays empty outside the name column, so the cases below that test it treat other cells as
  // ordinary ones.
  const QString suggestion = nameCell ? SuggestedName(slot) : QString();
  switch (role) {
    case Qt::DisplayRole:
      return suggestion.isEmpty() ? texts_[At(slot)][At(index.column())] : suggestion;
    case kEditorSourceRole: return slot == editorSource_;
    // Asks again by slot instead of using the local suggestion, so the role gives the same answer
    // in every column of the row.
    case kSuggestedNameRole: return !SuggestedName(slot).isEmpty();
    case Qt::FontRole:
      // An invalid value leaves the view's own font in place; a font is built only for a bold or
      // suggested cell.
      if (slot != editorSource_ && suggestion.isEmpty()) return {};
      {
        QFont font;
        font.setBold(slot == editorSource_);
        if (!suggestion.isEmpty()) MarkSuggested(font);
        return font;
      }
    case Qt::ForegroundRole:
      return suggestion.isEmpty() ? QVariant() : QVariant(SuggestedColour(QGuiApplication::palette()));
    // The name as a screen reader says it: with the mark in words, never its colour alone.
    case Qt::AccessibleTextRole:
      if (!stateCell) return {};
      return QStringLiteral("%1, %2").arg(suggestion.isEmpty() ? texts_[At(slot)][At(index.column())] : suggestion,
                                          RowMarkWords(marks_->Of(slot)));
    case Qt::AccessibleDescriptionRole:
      return suggestion.isEmpty() ? QVariant() : QVariant(QStringLiteral("suggested name"));
    case Qt::DecorationRole:
      return stateCell ? RowMarkData(marks_->Of(slot), role, QGuiApplication::palette()) : QVariant();
    case Qt::ToolTipRole: {
      QStringList lines;
      if (stateCell) {
        lines << RowMarkText(marks_->Of(slot));
      }
      if (!suggestion.isEmpty()) lines << SuggestedDescription(suggestion);
      // Unlike the two lines above, this one appears in every column of the row.
      if (slot == editorSource_) lines << QStringLiteral("The Program Buffer's program came from here");
      if (lines.isEmpty()) return {};
      return lines.join(QLatin1Char('\n'));
    }
    default: return {};
  }
}

QVariant ProgramListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) {
    const std::string_view title = kProgramColumnTitles[At(section)];
    return QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
  }
  if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
  if (role == Qt::ToolTipRole && section == ColMode) {
    return QString::fromLatin1(kModeLegend.data(), static_cast<qsizetype>(kModeLegend.size()));
  }
  return {};
}

Qt::ItemFlags ProgramListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Rows do not carry ItemIsDropEnabled: ProgramListView decides in its own drag events what may
  // be dropped and where.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

Qt::DropActions ProgramListModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions ProgramListModel::supportedDragActions() const { return Qt::MoveAction | Qt::CopyAction; }

QStringList ProgramListModel::mimeTypes() const { return {QString::fromLatin1(kProgramRowMimeType)}; }

// The process id tells running copies of the program apart and the object's address tells lists
// within one process apart. The last colon keeps the address from running into the slot number
// that follows.
QByteArray ProgramListModel::SourceMark() const {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(reinterpret_cast<quintptr>(this), 16) + ':';
}

// Carries the slot and not the row, so the drag still names the same program if the order changes
// before the drop. Only the first index counts, and the caller owns the returned object.
QMimeData* ProgramListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty() || SlotAt(indexes.first().row()) < 0) return nullptr;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kProgramRowMimeType),
                SourceMark() + QByteArray::number(SlotAt(indexes.first().row())));
  return data;
}

int ProgramListModel::DraggedSlot(const QMimeData* data) const {
  if (data == nullptr) return -1;
  const QByteArray bytes = data->data(QString::fromLatin1(kProgramRowMimeType));
  const QByteArray mark = SourceMark();
  // With the mark "4312:7f10:", the bytes "4312:7f10:12" leave "12" and give slot 12. Data without
  // this format is empty, fails here and gives -1.
  if (!bytes.startsWith(mark)) return -1;
  bool ok = false;
  const int slot = bytes.mid(mark.size()).toInt(&ok);
  return ok && slot >= 0 && slot < kProgramCount ? slot : -1;
}

// The marks are not owned and data() reads them at any time, so they must live as long as they are
// shown. Null takes the marks out of the name cells.
void ProgramListModel::ShowSlotMarks(const SlotMarks* marks) {
  marks_ = marks;
  if (!marks) return;
  const QList<int> roles = {Qt::DecorationRole, Qt::ToolTipRole};
  connect(marks, &SlotMarks::slotChanged, this, [this, roles](int slot) {
    const QModelIndex i = index(RowOfSlot(slot), ColName);
    emit dataChanged(i, i, roles);
  });
  connect(marks, &SlotMarks::allChanged, this,
          [this, roles] { emit dataChanged(index(0, ColName), index(kProgramCount - 1, ColName), roles); });
}

void ProgramListModel::Rebuild() {
  beginResetModel();
  order_ = SlotOrder();
  rowOfSlot_ = SlotOrder();
  for (int slot = 0; slot < kProgramCount; ++slot) ComputeTexts(slot);
  ComputeSuggestions();
  told_ = suggested_;
  endResetModel();
}

void ProgramListModel::UpdateSlot(int slot) {
  if (slot < 0 || slot >= kProgramCount) return;
  ComputeTexts(slot);
  // Must come before dataChanged, so that a view reading the name in response gets a freshly
  // computed suggestion. The row stays where it is even if its new text would sort elsewhere.
  SuggestionsStale(slot);
  const int row = RowOfSlot(slot);
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void ProgramListModel::UpdateAllSlots() {
  for (int slot = 0; slot < kProgramCount; ++slot) ComputeTexts(slot);
  ComputeSuggestions();
  // The signal below covers every cell, so a pass still pending finds nothing left to tell.
  told_ = suggested_;
  emit dataChanged(index(0, 0), index(kProgramCount - 1, kColumns - 1));
}

void ProgramListModel::SetEditorSource(int slot) {
  if (slot < 0 || slot >= kProgramCount) slot = -1;
  if (slot == editorSource_) return;
  const int before = editorSource_;
  editorSource_ = slot;
  // Going from slot 3 to 10 repaints both rows, the first to lose its bold and the second to gain
  // it; from -1 to 10 there is only one.
  for (const int changed : {before, slot}) {
    if (changed < 0) continue;
    const int row = RowOfSlot(changed);
    emit dataChanged(index(row, 0), index(row, kColumns - 1), {Qt::FontRole, Qt::ToolTipRole, kEditorSourceRole});
  }
}

void ProgramListModel::ClickColumn(int column) {
  if (column < 0 || column >= kColumns) return;
  // The ws:: is needed, since the member of the same name hides the free function.
  ws::ClickColumn(sort_, column);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Selections and other persistent indexes stay with their slot.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> slotOf;
  slotOf.reserve(static_cast<std::size_t>(before.size()));
  // Slots are noted before the sort because rows lose their meaning in it. If row 2 held slot 40
  // and the sort puts slot 40 in row 17, the index for row 2 is moved to row 17.
  for (const QModelIndex& i : before) slotOf.push_back(SlotAt(i.row()));
  SortRows(order_, std::span<const AStation, kProgramCount>(slots_), sort_);
  IndexRows();
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    after.push_back(index(RowOfSlot(slotOf[static_cast<std::size_t>(i)]), before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The target is counted before the row is taken out: moving row 2 to target 5 puts it just before
// the old row 5, which makes it row 4.
int ProgramListModel::MoveRow(int from, int target) {
  if (from < 0 || from >= kProgramCount) return -1;
  if (target < 0 || target > kProgramCount) target = kProgramCount;
  // Qt refuses a move to either of these places, so beginMoveRows must not be reached with them.
  if (target == from || target == from + 1) return from;  // lands where it is
  beginMoveRows({}, from, from, {}, target);
  // The end is kProgramCount for beginMoveRows but -1 for the free function.
  const int landed = ws::MoveRow(order_, from, target == kProgramCount ? -1 : target);
  IndexRows();
  endMoveRows();
  return landed;
}

int ProgramListModel::SlotAt(int row) const {
  return row >= 0 && row < kProgramCount ? order_[At(row)] : -1;
}

int ProgramListModel::RowOfSlot(int slot) const {
  return slot >= 0 && slot < kProgramCount ? rowOfSlot_[At(slot)] : -1;
}

}  // namespace ws::ui
