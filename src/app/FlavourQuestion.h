#pragma once
// Asked once, when no flavour is stored: which synthesizer the user has.

#include <QDialog>
#include <optional>

#include "model/Flavour.h"

class QPushButton;

namespace ws::app {

class FlavourQuestion : public QDialog {
  Q_OBJECT
 public:
  explicit FlavourQuestion(QWidget* parent = nullptr);
  // Nothing when the question was closed without a choice.
  std::optional<Flavour> Choice() const { return choice_; }
  QPushButton* AStationButton = nullptr;
  QPushButton* KStationButton = nullptr;

 private:
  std::optional<Flavour> choice_;
};

}  // namespace ws::app
