/*
 * Shows the program list and turns mouse, keyboard and drag input into changes of its order or
 * into signals. Header clicks go to the model, which sorts, and the header's arrow is then set
 * from the model's state. A drag takes its data from the model; the enter and move handlers decide
 * whether it is taken, and the drop either moves a row in the model or emits the dropped sound.
 * dropTarget_ links the drag handlers to painting: they set it, and paintEvent draws the line
 * there. Every handler must clear it when a drag ends, or the line stays on screen.
 */
#include "ui/librarian/ProgramListView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "library/ProgramRow.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/widgets/SoundDrag.h"

namespace ws::ui {
namespace {

// Pixels of each column, in the order of kProgramColumnTitles.
constexpr std::array<int, 8> kProgramColumnWidths = {28, 80, 70, 46, 22, 32, 20, 19};
static_assert(kProgramColumnWidths.size() == kProgramColumnTitles.size());

}  // namespace

ProgramListView::ProgramListView(QWidget* parent) : QTableView(parent) {
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(16);
  QHeaderView* header = horizontalHeader();
  // The header does not make a section narrower than its minimum, and the narrowest column here is
  // 19 pixels.
  header->setMinimumSectionSize(12);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header, &QHeaderView::sectionClicked, this, &ProgramListView::HeaderClicked);

  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(false);  // the line of ShowDropTarget shows where the row lands
  viewport()->setAcceptDrops(true);

  // The selected row stays marked while another control has the focus.
  QPalette p = palette();
  // Copies the active selection colours to the inactive group, which Qt uses while the window or
  // the list is not active.
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
  }
  setPalette(p);
}

void ProgramListView::setModel(QAbstractItemModel* model) {
  // The base class comes first: the header has no sections to size until it has a model.
  QTableView::setModel(model);
  for (std::size_t c = 0; c < kProgramColumnWidths.size(); ++c) {
    setColumnWidth(static_cast<int>(c), kProgramColumnWidths[c]);
  }
  // A rebuild or a moved row leaves the list unsorted.
  const auto unsorted = [this] { horizontalHeader()->setSortIndicatorShown(false); };
  // Sorting signals a layout change, not a reset or a move, so the arrow set by HeaderClicked
  // survives it.
  connect(model, &QAbstractItemModel::modelReset, this, unsorted);
  connect(model, &QAbstractItemModel::rowsMoved, this, unsorted);
}

void ProgramListView::keyboardSearch(const QString& search) {
  // The search runs down the current index's column: the name's, from the current row on.
  if (model() != nullptr && currentIndex().column() != ColName) {
    // Without a current index the row is -1, and the search then starts at row 0. NoUpdate moves
    // the current index without touching the selection.
    const int row = std::max(0, currentIndex().row());
    selectionModel()->setCurrentIndex(model()->index(row, ColName), QItemSelectionModel::NoUpdate);
  }
  QTableView::keyboardSearch(search);
}

ProgramListModel* ProgramListView::ListModel() const { return qobject_cast<ProgramListModel*>(model()); }

// The current row need not be selected: a Ctrl click can deselect the row it makes current. The
// first selected row is taken then.
int ProgramListView::SelectedRow() const {
  if (selectionModel() == nullptr) return -1;
  const QModelIndex current = currentIndex();
  if (current.isValid() && selectionModel()->isRowSelected(current.row())) return current.row();
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

QList<int> ProgramListView::SelectedSlots() const {
  const ProgramListModel* m = ListModel();
  if (m == nullptr || selectionModel() == nullptr) return {};
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // The selection model gives rows in no promised order. Sorting happens on rows, before they
  // become slots: rows 5 and 2 give the slot in row 2 first, whatever the slot numbers are.
  std::sort(rows.begin(), rows.end());
  QList<int> chosen;
  for (int row : rows) chosen.push_back(m->SlotAt(row));
  return chosen;
}

int ProgramListView::SelectedSlot() const {
  const ProgramListModel* m = ListModel();
  // With nothing selected, -1 passes through SlotAt and comes back as -1.
  return m == nullptr ? -1 : m->SlotAt(SelectedRow());
}

void ProgramListView::SelectRow(int row) {
  const QModelIndex index = model()->index(row, 0);
  // A row outside the list, such as the -1 for an unknown slot, leaves the selection as it is.
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void ProgramListView::SelectSlot(int slot) { SelectRow(ListModel()->RowOfSlot(slot)); }

// A point below the last row has an invalid index, whose row is -1; that is the value
// ShowDropTarget and MoveRow take as the end.
int ProgramListView::DropTargetAt(QPoint viewportPosition) const {
  return indexAt(viewportPosition).row();
}

void ProgramListView::HeaderClicked(int column) {
  ProgramListModel* m = ListModel();
  if (m == nullptr) return;
  // Must run before the arrow is set, because the click decides the new direction.
  m->ClickColumn(column);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, m->Sort().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

template <class Handle>
void ProgramListView::PickRow(Handle handle) {
  // A selection made by the program (a rebuild) is not a pick.
  const int before = SelectedSlot();
  handle();
  if (const int slot = SelectedSlot(); slot >= 0 && slot != before) emit rowPicked(slot);
}

void ProgramListView::mousePressEvent(QMouseEvent* event) {
  // startDrag is not given a position, so the press is remembered here for it.
  pressedAt_ = event->position().toPoint();
  PickRow([&] { QTableView::mousePressEvent(event); });
}

void ProgramListView::keyPressEvent(QKeyEvent* event) {
  PickRow([&] { QTableView::keyPressEvent(event); });
}

// Replaces the base class's version, which removes the dragged rows from the model after a move.
// Here dropEvent has already reordered the model by the time the drag returns, so its result is
// not used.
void ProgramListView::startDrag(Qt::DropActions supportedActions) {
  // The row held moves, whatever else is selected.
  QModelIndex held = indexAt(pressedAt_);
  // If the press was not on a row, the selected row is dragged; if there is none either, no drag
  // starts.
  if (!held.isValid()) held = model()->index(SelectedRow(), 0);
  if (!held.isValid()) return;
  const QModelIndexList rows = {held.siblingAtColumn(0)};
  QMimeData* row = model()->mimeData(rows);
  if (row == nullptr) return;
  auto* drag = new QDrag(this);
  // The drag takes ownership of the data.
  drag->setMimeData(row);
  // The row as it looks in the list follows the pointer.
  const QModelIndex first = rows.first();
  // Joins the first and last cells of the row, then cuts the result to the part on screen, since
  // only that can be grabbed.
  const QRect shown = visualRect(first)
                          .united(visualRect(first.siblingAtColumn(model()->columnCount() - 1)))
                          .intersected(viewport()->rect());
  drag->setPixmap(viewport()->grab(shown));
  // A press at (50, 100) on a row whose picture starts at (0, 96) gives (50, 4), so the picture
  // stays under the pointer where it was held.
  drag->setHotSpot(pressedAt_ - shown.topLeft());
  // Moved within the list; copied into the Program Buffer when dropped on "Main".
  drag->exec(supportedActions, Qt::MoveAction);
}

bool ProgramListView::TakesDrag(const QMimeData* dragged) const {
  if (ListModel() == nullptr) return false;
  return ListModel()->DraggedSlot(dragged) >= 0 || dragged->hasFormat(QString::fromLatin1(kSoundMimeType));
}

void ProgramListView::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakesDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  QTableView::dragEnterEvent(event);  // marks the drag, for scrolling at the edges
  // The base class judges by the model's own formats and may refuse a sound, so this answer has to
  // come after it.
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void ProgramListView::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakesDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  QTableView::dragMoveEvent(event);  // scrolls near the top and bottom edges
  // TakesDrag has let through only the two kinds, so whatever is not a row of this list is a
  // sound.
  const bool sound = ListModel()->DraggedSlot(event->mimeData()) < 0;
  event->setDropAction(sound ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
  // A sound replaces the row under the pointer; a row of the list lands before it.
  if (sound) {
    ShowDropTarget(kNoDrop);
    const QModelIndex at = indexAt(event->position().toPoint());
    // Selects the row about to be replaced. This runs outside PickRow, so rowPicked is not
    // emitted.
    if (at.isValid()) selectRow(at.row());
  } else {
    ShowDropTarget(DropTargetAt(event->position().toPoint()));
  }
}

void ProgramListView::dragLeaveEvent(QDragLeaveEvent* event) {
  QTableView::dragLeaveEvent(event);
  ShowDropTarget(kNoDrop);
}

void ProgramListView::dropEvent(QDropEvent* event) {
  ProgramListModel* m = ListModel();
  const int slot = m == nullptr ? -1 : m->DraggedSlot(event->mimeData());
  ShowDropTarget(kNoDrop);
  // The base class's dropEvent is not called, so its scrolling and dragging state must be ended
  // here.
  stopAutoScroll();
  setState(NoState);
  const QByteArray sound = event->mimeData()->data(QString::fromLatin1(kSoundMimeType));
  // The exact size is required because the reader below is handed kProgramRecordSize bytes from
  // this buffer. A sound of another size falls through and is ignored.
  if (slot < 0 && m != nullptr && sound.size() == static_cast<qsizetype>(kProgramRecordSize)) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid()) {
      event->ignore();
      return;
    }
    AStation program;
    ReadProgramRecord(program, std::span(reinterpret_cast<const Byte*>(sound.constData()), kProgramRecordSize));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The view does not write to memory itself; the receiver stores the program.
    emit soundDropped(m->SlotAt(at.row()), program);
    return;
  }
  if (slot < 0) {
    event->ignore();
    return;
  }
  // The slot is turned into its present row only now. Slot 40 in row 17 dropped on row 3 calls
  // MoveRow(17, 3); dropped below the list, the target is -1 and the row goes to the end.
  m->MoveRow(m->RowOfSlot(slot), DropTargetAt(event->position().toPoint()));
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void ProgramListView::ShowDropTarget(int target) {
  // Move events come in quick succession, and repainting is needed only when the line changes
  // place.
  if (target == dropTarget_) return;
  dropTarget_ = target;
  viewport()->update();
}

void ProgramListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (dropTarget_ == kNoDrop || model() == nullptr) return;
  const int last = model()->rowCount() - 1;
  // With rows 16 pixels high and the list not scrolled, target 3 gives y = 48 and the line covers
  // pixels 47 and 48. For -1 it lies at the bottom of the last row.
  const int y = dropTarget_ >= 0 ? rowViewportPosition(dropTarget_) : rowViewportPosition(last) + rowHeight(last);
  QPainter painter(viewport());
  painter.fillRect(QRect(0, y - 1, viewport()->width(), 2), palette().color(QPalette::Highlight));
}

}  // namespace ws::ui
