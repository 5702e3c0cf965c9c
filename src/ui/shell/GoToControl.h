#pragma once
// "Go to control…": a small box over the window for the ~200 controls a Tab would take long to
// reach. Typing part of a control's name (as the accessibility tree gives it: "Freq, Filter")
// lists the controls whose names hold every word typed; the arrow keys choose among them and
// Enter brings the focus to the chosen one, scrolled into view; Escape goes back.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QLineEdit;
class QListWidget;

namespace ws::ui {

class GoToControl : public QDialog {
  Q_OBJECT

 public:
  explicit GoToControl(QWidget& window);

  // Empties the box and lists the window's controls as they are now.
  void Open();
  // The listed controls' names, in the order Tab meets the controls.
  QStringList Listed() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Filter(const QString& typed);
  void Go();

  QWidget& window_;
  QLineEdit* typed_;
  QListWidget* matches_;
  std::vector<std::pair<QString, QPointer<QWidget>>> controls_;
};

}  // namespace ws::ui
