#pragma once
// The Sounds window: every kept sound, an instant search over names, tags and notes, filters
// (category, voice mode and waveform letters, favourites, source, date), sortable columns,
// favourite, tag and note editing in place, and the slots of PC memory that hold the same sound.
// Rows are read from the database as they come into view, so 100,000 sounds list at once. The
// "where" box filters by what a sound is, in the expressions `waystation-cli sounds find --where`
// takes, shortly after typing stops; a refused expression says why under the box. Beside the list,
// the selected sound's family: how it was made ("from: Fat Saw Bass (Mutate 20 %)"), its parents
// and its children, each of which an activation selects.

#include <QWidget>

#include <span>
#include <vector>

#include "explore/SoundFilter.h"
#include "midi/EngineClock.h"
#include "model/AStation.h"
#include "sounds/SoundStore.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace ws::ui {

class SoundTableModel;

class SoundsWindow : public QWidget {
  Q_OBJECT

 public:
  // The where box waits for typing to pause on `clock`.
  explicit SoundsWindow(SoundStore& store, EngineClock& clock = SteadyClock(), QWidget* parent = nullptr);

  // Lists the groups of slots that hold the same parameters; Show also brings that list to the
  // front.
  void FillDuplicates(std::span<const AStation, 400> memory);
  void ShowDuplicates(std::span<const AStation, 400> memory);
  // Searches again with the filters as they stand (the database changed).
  void Refresh();
  // Selects the sound in the list, clearing the filters when they hide it; false when the
  // database does not hold it.
  bool SelectSound(SoundId id);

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
  QWidget* BuildFamily();
  // The selected sound's family; none selected (0): empty.
  void ShowFamily(SoundId id);
  SoundId SelectedId() const;
  // Compiles the where box's expression: the filter, or none (empty, or refused and said so).
  std::optional<explore::SoundFilter> WhereFilter();
  void ClearFilters();

  SoundStore& store_;
  SoundTableModel* model_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLineEdit* where_ = nullptr;
  QLabel* whereRefused_ = nullptr;
  EngineTimer whereTyped_;  // typing paused: the list follows the where box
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
  QLabel* from_ = nullptr;
  QListWidget* parents_ = nullptr;
  QListWidget* children_ = nullptr;
  int sortColumn_ = 1;  // Name
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  std::vector<AStation> duplicateFirsts_;  // by group: the program of its first slot
};

}  // namespace ws::ui
