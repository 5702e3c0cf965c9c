#pragma once
// Tells when a window becomes the active window again after one of the program's own windows
// had the focus: an about box, or another dialog window of the program. These do not count: a
// switch to another application and back, popups (menus, drop-down lists, tool tips), and the
// message boxes and file dialogs that a command of the window opens and whose outcome that
// command decides itself.

#include <QObject>

class QWidget;
class QWindow;

namespace ws::ui {

class ReturnWatch : public QObject {
  Q_OBJECT

 public:
  explicit ReturnWatch(QWidget* window);

  // Whether a window of the program with this focus makes the next return count.
  static bool CountsAsOwnWindow(const QWidget* window);

 signals:
  void returned();

 private:
  void FocusWindowChanged(QWindow* focus);

  QWidget* window_;
  bool inOwnWindow_ = false;  // the focus went to a window that counts and has not come back
};

}  // namespace ws::ui
