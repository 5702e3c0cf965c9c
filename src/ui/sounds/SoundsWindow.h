#pragma once
// The Sounds window: every kept sound, an instant search over names, tags and notes, filters
// (category, voice mode and waveform letters, favourites, source, date), sortable columns,
// favourite, tag and note editing in place, and the slots of PC memory that hold the same sound.
// Rows are read from the database as they come into view, so 100,000 sounds list at once.

#include <QWidget>

#include <span>
#include <vector>

#include "model/AStation.h"
#include "sounds/SoundStore.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace ws::ui {

class SoundTableModel;

class SoundsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SoundsWindow(SoundStore& store, QWidget* parent = nullptr);

  // Lists the groups of slots that hold the same parameters; Show also brings that list to the
  // front.
  void FillDuplicates(std::span<const AStation, 400> memory);
  void ShowDuplicates(std::span<const AStation, 400> memory);
  // Searches again with the filters as they stand (the database changed).
  void Refresh();

 signals:
  // A double-click on a sound, or on a group of duplicates (the program of its first slot).
  void soundActivated(const ws::AStation& program);
  // "Find similar" on a sound.
  void similarRequested(const ws::AStation& program);
  // "Copy as text" on a sound.
  void copyAsTextRequested(const ws::AStation& program);

 private:
  void BuildFilters();
  void FillSources();
  SoundQuery CurrentQuery() const;
  void ShowCount();
  void ActivateDuplicate(QTreeWidgetItem* item);

  SoundStore& store_;
  SoundTableModel* model_ = nullptr;
  QLineEdit* search_ = nullptr;
  QComboBox* category_ = nullptr;
  QComboBox* voiceMode_ = nullptr;
  QComboBox* wave_ = nullptr;
  QCheckBox* favourites_ = nullptr;
  QComboBox* source_ = nullptr;
  QComboBox* since_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTableView* table_ = nullptr;
  QTreeWidget* duplicates_ = nullptr;
  QLabel* status_ = nullptr;
  int sortColumn_ = 1;  // Name
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  std::vector<AStation> duplicateFirsts_;  // by group: the program of its first slot
};

}  // namespace ws::ui
