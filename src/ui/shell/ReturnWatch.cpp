/*
 * Follows the application's focus window and emits returned() once when the focus reaches the
 * watched window after a window that counts had it.
 */
#include "ui/shell/ReturnWatch.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace ws::ui {

ReturnWatch::ReturnWatch(QWidget* window) : QObject(window), window_(window) {
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ReturnWatch::FocusWindowChanged);
}

bool ReturnWatch::CountsAsOwnWindow(const QWidget* window) {
  const Qt::WindowType type = window->windowType();
  return (type == Qt::Window || type == Qt::Dialog) && qobject_cast<const QMessageBox*>(window) == nullptr &&
         qobject_cast<const QFileDialog*>(window) == nullptr;
}

void ReturnWatch::FocusWindowChanged(QWindow* focus) {
  // No focus window: the application itself lost the focus; where it goes next decides.
  if (focus == nullptr) return;
  if (focus == window_->windowHandle()) {
    if (inOwnWindow_) {
      // Cleared before the signal, so a slot that moves the focus finds the watch ready for the
      // next round.
      inOwnWindow_ = false;
      emit returned();
    }
    return;
  }
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == focus) {
      // Set but not cleared here: a message box opened from a dialog leaves the pending return
      // standing.
      if (CountsAsOwnWindow(top)) inOwnWindow_ = true;
      return;
    }
  }
}

}  // namespace ws::ui
