#pragma once
// The program list `lvPrograms`: whole rows, shown selected while the list has no focus (Ctrl
// and Shift select more than one, for "Differences"; the row commands take the current one), grid lines, a sort by a click on a column header, and rows that the user drags to
// another place. A drag starts by itself once the pointer has moved past the system's drag
// distance and lands the row just before the row it is dropped on (at the end below the last
// row). Only rows of this list are taken.

#include <QTableView>

#include "model/AStation.h"

namespace ws::ui {

class ProgramListModel;

class ProgramListView : public QTableView {
  Q_OBJECT

 public:
  explicit ProgramListView(QWidget* parent = nullptr);

  // Takes the column widths of the list once the model is there.
  void setModel(QAbstractItemModel* model) override;
  ProgramListModel* ListModel() const;

  // The current row when it is selected, else the first selected; -1 when no row is selected.
  int SelectedRow() const;
  int SelectedSlot() const;  // the PC memory slot of the selected row, or -1
  QList<int> SelectedSlots() const;  // every selected row's slot, in list order
  void SelectRow(int row);   // selects it and scrolls it into view
  void SelectSlot(int slot);  // selects the row of `slot`
  // The row a drop at this viewport point lands before; -1 below the last row.
  int DropTargetAt(QPoint viewportPosition) const;
  // Typing selects the next row whose name starts with what was typed, whatever column is current.
  void keyboardSearch(const QString& search) override;

 signals:
  // A sound from the Sounds window was dropped on the row of this slot.
  void soundDropped(int slot, const ws::AStation& program);
  // The user moved the selection to the row of this slot, with a click or a key.
  void rowPicked(int slot);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr int kNoDrop = -2;
  void HeaderClicked(int column);
  void ShowDropTarget(int target);
  bool TakesDrag(const QMimeData* dragged) const;
  // Runs the view's own handling of a click or key and tells when it picked another row.
  template <class Handle>
  void PickRow(Handle handle);

  int dropTarget_ = kNoDrop;  // where a hovering drag would land: a row, or -1 for the end
  QPoint pressedAt_;          // where the button went down, the point of the row held
};

}  // namespace ws::ui
