#pragma once
// Asked once, when no flavour is stored: which synthesizer the user has.

#include <QDialog>

class QPushButton;

namespace ws::app {

class FlavourQuestion : public QDialog {
  Q_OBJECT
 public:
  explicit FlavourQuestion(QWidget* parent = nullptr);
  // 0 or 1 after a choice, -1 when the question was closed without one.
  int Choice() const { return choice_; }
  QPushButton* AStationButton = nullptr;
  QPushButton* KStationButton = nullptr;

 private:
  int choice_ = -1;
};

}  // namespace ws::app
