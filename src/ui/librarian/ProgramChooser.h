#pragma once
// Picks one program for the explorer's windows: a row of PC memory from the list, a program file,
// or a row of the program list or a sound of the Sounds window dropped on it.

#include <QWidget>

#include <optional>

#include "model/AStation.h"

class QComboBox;
class QFileDialog;
class QMimeData;
class QPushButton;

namespace ws {
class Library;
}

namespace ws::ui {

class ProgramListModel;

// The program's name, or when it has none the name its sound suggests with `unnamed`, what it
// is ("Slow Pulse Pad (program 105)").
QString NameOr(const AStation& program, const QString& unnamed);

class ProgramChooser : public QWidget {
  Q_OBJECT

 public:
  // `prompt` is what the list shows while nothing is chosen.
  ProgramChooser(const Library& library, const ProgramListModel& rows, const QString& prompt, QWidget* parent = nullptr);

  const std::optional<AStation>& Chosen() const { return chosen_; }
  // Its name, or what it is ("program 105", "File pad.syx") when it has none; empty when nothing is chosen.
  QString ChosenName() const;
  // A program from elsewhere (a file, a drop, a sound), shown by `name`.
  void Choose(const AStation& program, const QString& name);
  void ChooseSlot(int slot);
  // A row of the list or a sound dragged here; false for anything else.
  bool TakeDrop(const QMimeData* mime);

 signals:
  void chosen();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::optional<AStation> Dropped(const QMimeData* mime, QString& name) const;
  void ChooseFile();

  const Library& library_;
  const ProgramListModel& rows_;
  QComboBox* list_ = nullptr;
  QPushButton* file_ = nullptr;
  QFileDialog* fileDialog_ = nullptr;  // made when first asked for, to open where it was left
  std::optional<AStation> chosen_;
  QString unnamed_;  // what the chosen program is called when it has no name
};

}  // namespace ws::ui
