#pragma once
// The Sounds window's list of found sounds: their ids in the chosen order, each row read from the
// database in blocks as it is first shown, so 100,000 sounds list at once. Favourite, tags and
// note are edited in place; a row drags as its sound.

#include <QAbstractTableModel>
#include <QHash>

#include <optional>
#include <vector>

#include "explore/SoundFilter.h"
#include "sounds/SoundStore.h"
#include "ui/sounds/FamilyNames.h"

namespace ws::ui {

enum SoundColumn { ColFavourite, ColSoundName, ColSoundCategory, ColSoundMode, ColTags, ColNote,
                   ColSeen, ColFirstSeen, ColLastSeen, ColSources, kSoundColumns };

// Tags and sources do not sort.
bool ColumnSorts(int column);

class SoundTableModel : public QAbstractTableModel {
 public:
  SoundTableModel(SoundStore& store, QObject* parent) : QAbstractTableModel(parent), store_(store), names_(store) {}

  // What the rows call their sounds, forgotten at each search.
  FamilyNames& Names() { return names_; }

  // The sounds the query finds whose parameters the `where` expression holds for, if one is given.
  void Search(const SoundQuery& query, std::optional<explore::SoundFilter> where = std::nullopt);
  // The database changed: the parameters a where expression reads are read again.
  void SoundsChanged() { parameters_.reset(); }
  // 0 past the last row.
  SoundId IdAt(int row) const;
  // -1 when the sound is not listed.
  int RowOf(SoundId id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void sort(int column, Qt::SortOrder order) override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 private:
  void Reload();
  const SoundSummary* Row(int row) const;
  SoundStore& store_;
  mutable FamilyNames names_;  // read as rows are shown
  SoundQuery query_;
  std::optional<explore::SoundFilter> where_;
  // Every sound's parameters by id, read at the first where expression: 100,000 sounds take
  // longer to read than to match.
  std::optional<std::vector<SoundParameters>> parameters_;
  SoundOrder order_ = SoundOrder::Id;
  bool descending_ = false;
  std::vector<SoundId> ids_;
  mutable QHash<SoundId, SoundSummary> cache_;
};

}  // namespace ws::ui
