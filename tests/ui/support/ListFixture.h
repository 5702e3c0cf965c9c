#pragma once
// The main window with its program list, and what the list tests do with it: rows by number,
// drops of a row, answers to the questions the window asks. QAbstractItemModelTester watches
// the list's model through everything the window does to it.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include <memory>

#include "FormFixture.h"
#include "midi/SynthModel.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/librarian/ProgramListView.h"

namespace ws::test {

// A varied program of the emulated synthesizer, named "Sound N".
inline AStation Numbered(int n) {
  AStation r = EmulatedProgram(n);
  SetProgramName(r, "Sound " + std::to_string(n));
  return r;
}

struct ListFixture : FormFixture {
  QAbstractItemModelTester tester{&rooms.list->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest};

  ui::ProgramListView* List() { return Find<ui::ProgramListView>("lvPrograms"); }
  ui::ProgramListModel& Model() { return rooms.list->Model(); }
  // The caption ("N") of a row.
  QString N(int row) { return Model().index(row, 0).data().toString(); }
  QString Text(int row, int column) { return Model().index(row, column).data().toString(); }
  // A row's middle in the list's viewport, scrolled into view first.
  QPoint RowPoint(int row) {
    const QModelIndex index = Model().index(row, 1);
    List()->scrollTo(index);
    return List()->visualRect(index).center();
  }
  // What a drag of this row carries.
  std::unique_ptr<QMimeData> RowData(int row) {
    return std::unique_ptr<QMimeData>(Model().mimeData({Model().index(row, 0)}));
  }
  void ShowAndWait() {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
  }
};

// Moves a drag over `target` to `at` and drops it there; whether the drop was taken.
inline bool Drop(QWidget* target, QPoint at, const QMimeData* data) {
  const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
  QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  drop.setAccepted(false);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Answers the next modal message box with `answer` once it is up, noting its caption and text.
inline void Answer(QMessageBox::StandardButton answer, QString* seen = nullptr) {
  QTimer::singleShot(0, [answer, seen] {
    WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (seen != nullptr) *seen = box->windowTitle() + QLatin1Char('|') + box->text();
    box->button(answer)->click();
  });
}

}  // namespace ws::test
