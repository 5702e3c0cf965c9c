#pragma once
// "Differences": every parameter in which two programs differ, group by group, with both values
// as the editor's controls show them, or a plain "No differences" line. Two PC memory slots, or
// a slot against the Program Buffer; the table follows every change of either side while it is
// open. Against the Program Buffer each group has a button that copies the group's values from
// the slot into the buffer as one undo step. Its size is remembered.

#include <QDialog>

#include <functional>

#include "library/Library.h"
#include "model/ParameterMap.h"

class QLabel;
class QTreeWidget;

namespace ws::ui {

class UndoHistory;

class DifferencesDialog : public QDialog {
  Q_OBJECT

 public:
  // `mayEdit` tells whether the Program Buffer may change now (no bulk transfer runs).
  DifferencesDialog(Library& library, UndoHistory& history, std::function<bool()> mayEdit,
                    QWidget* parent = nullptr);

  void CompareSlots(int first, int second);
  void CompareWithBuffer(int slot);  // the Program Buffer first, the slot second

  QTreeWidget& Table() { return *table_; }
  // Copies the group's values from the slot into the Program Buffer (against the buffer only).
  void CopyGroup(GroupId group);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Refresh();
  const AStation& Program(int slot) const;  // -1: the Program Buffer
  QString Title(int slot) const;

  Library& library_;
  UndoHistory& history_;
  std::function<bool()> mayEdit_;
  int first_ = -1;  // a slot, or -1 for the Program Buffer
  int second_ = 0;
  QTreeWidget* table_ = nullptr;
  QLabel* none_ = nullptr;
};

}  // namespace ws::ui
