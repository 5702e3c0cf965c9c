/*
 * Serves the list of sounds to a view from a vector of ids, fetching what a row shows only when it
 * is asked for. Search and sort set the query, filter or order and then call Reload, which
 * rebuilds the ids and drops the remembered rows and names. data gets its row through Row, which
 * answers from the cache or reads a block from the store. setData writes to the store and
 * refreshes that one row, so an edited sound keeps its place until the next Reload, even if it
 * would now sort elsewhere.
 */
#include "ui/sounds/SoundTableModel.h"

#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <span>

#include "model/Categories.h"
#include "sysex/SysEx.h"
#include "ui/librarian/ShownName.h"
#include "ui/widgets/SoundDrag.h"

namespace ws::ui {
namespace {

// This table and the next are indexed by SoundColumn: a column added or moved there needs the same
// change in both.
constexpr const char* kTitles[kSoundColumns] = {"\u2605", "Name", "Category", "Mode", "Tags",
                                                "Note", "Seen", "First seen", "Last seen", "Sources"};
// The order each column sorts by.
constexpr std::optional<SoundOrder> kOrderOf[kSoundColumns] = {
    SoundOrder::Favourite, SoundOrder::Name, SoundOrder::Category, SoundOrder::Mode, std::nullopt,
    SoundOrder::Note, SoundOrder::Seen, SoundOrder::FirstSeen, SoundOrder::LastSeen, std::nullopt};
// Rows are read in blocks of this many as they are shown.
constexpr int kBlock = 100;
// Past this many rows read, the cache starts over (a long scroll through 100,000 sounds).
constexpr qsizetype kCacheLimit = 20000;

// Shown in local time.
QString Day(qint64 secondsSince1970) {
  return QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Doubled or trailing commas make no empty tags: "bass,,warm," gives two.
QStringList SplitTags(const QString& text) { return text.split(QLatin1Char(','), Qt::SkipEmptyParts); }

}  // namespace

// The range is checked first, so a column of -1, which Qt uses for no sort column, does not index
// the table.
bool ColumnSorts(int column) { return column >= 0 && column < kSoundColumns && kOrderOf[column].has_value(); }

void SoundTableModel::Search(const SoundQuery& query, std::optional<explore::SoundFilter> where) {
  query_ = query;
  where_ = std::move(where);
  Reload();
}

int SoundTableModel::RowOf(SoundId id) const {
  const auto at = std::find(ids_.begin(), ids_.end(), id);
  return at == ids_.end() ? -1 : static_cast<int>(at - ids_.begin());
}

// Callers here take 0 as "no sound", so an id of 0 must not stand for a listed one.
SoundId SoundTableModel::IdAt(int row) const {
  return row >= 0 && row < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(row)] : 0;
}

// Cells have no children, so a valid parent has no rows; Qt expects this of a table model.
int SoundTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int SoundTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kSoundColumns; }

QVariant SoundTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromUtf8(kTitles[section]);
}

QVariant SoundTableModel::data(const QModelIndex& index, int role) const {
  // Points into cache_, so it holds only until the cache changes. The name lookup below is no
  // danger to it, as names_ keeps its own caches.
  const SoundSummary* s = Row(index.row());
  if (s == nullptr) return {};
  if (role == Qt::CheckStateRole && index.column() == ColFavourite) {
    return s->favourite ? Qt::Checked : Qt::Unchecked;
  }
  // Only the roles in the switch see the suggestion. Qt::EditRole falls through and gets the
  // stored, empty name, so a caller can still tell that the sound has none.
  const bool suggested = index.column() == ColSoundName && s->name.isEmpty();
  if (suggested) {
    const QString suggestion = names_.Shown(s->id).text;
    switch (role) {
      case Qt::DisplayRole: return suggestion;
      case Qt::ToolTipRole: return SuggestedDescription(suggestion);
      case Qt::AccessibleDescriptionRole: return QStringLiteral("suggested name");
      case Qt::ForegroundRole: return SuggestedColour(QGuiApplication::palette());
      case Qt::FontRole: {
        QFont font;
        MarkSuggested(font);
        return font;
      }
      default: break;
    }
  }
  if (role == Qt::ToolTipRole && index.column() == ColSoundName) return s->names.join(QLatin1Char('\n'));
  if (role == Qt::ToolTipRole && index.column() == ColSources) return s->sources.join(QLatin1Char('\n'));
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case ColSoundName: return s->name;
    case ColSoundCategory: return QString::fromUtf8(CategoryName(s->category).data());
    case ColSoundMode: return s->mode;
    case ColTags: return s->tags.join(QStringLiteral(", "));
    case ColNote: return s->note;
    case ColSeen: return s->seenCount;
    case ColFirstSeen: return Day(s->firstSeen);
    case ColLastSeen: return Day(s->lastSeen);
    case ColSources: return s->sources.join(QStringLiteral("; "));
    default: return {};
  }
}

Qt::ItemFlags SoundTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
  if (index.column() == ColFavourite) f |= Qt::ItemIsUserCheckable;
  // setData accepts the same columns as are made checkable or editable here; the two must change
  // together.
  if (index.column() == ColTags || index.column() == ColNote) f |= Qt::ItemIsEditable;
  return f;
}

bool SoundTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const SoundId id = IdAt(index.row());
  if (id == 0) return false;
  bool done = false;
  if (index.column() == ColFavourite && role == Qt::CheckStateRole) {
    done = store_.SetFavourite(id, value.value<Qt::CheckState>() == Qt::Checked);
  } else if (index.column() == ColTags && role == Qt::EditRole) {
    done = store_.SetTags(id, SplitTags(value.toString()));
  } else if (index.column() == ColNote && role == Qt::EditRole) {
    done = store_.SetNote(id, value.toString());
  }
  if (!done) return false;
  // The row is read back from the store, not patched, so the cache holds what was really stored.
  const SoundId one[] = {id};
  for (SoundSummary& s : store_.Summaries(one)) cache_.insert(id, std::move(s));
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kSoundColumns - 1));
  return true;
}

void SoundTableModel::sort(int column, Qt::SortOrder order) {
  if (!ColumnSorts(column)) return;
  // The order is kept for later searches too, since Reload passes it with each query.
  order_ = *kOrderOf[column];
  descending_ = order == Qt::DescendingOrder;
  Reload();
}

QStringList SoundTableModel::mimeTypes() const { return {QString::fromLatin1(kSoundMimeType)}; }

// Drags one sound, that of the first index: a selected row brings an index for each of its cells.
// Without a program to give, the null result makes Qt's views start no drag. The name goes along
// as plain text for targets that take only text.
QMimeData* SoundTableModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  const auto program = store_.Program(IdAt(indexes.first().row()));
  if (!program) return nullptr;
  const auto bytes = ProgramRecordBytes(*program);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kSoundMimeType),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  mime->setText(QString::fromStdString(ProgramName(*program)));
  return mime;
}

void SoundTableModel::Reload() {
  // The ids, rows and names all change between the begin and end of the reset, so a view asks
  // again only when they agree.
  beginResetModel();
  ids_ = store_.FindIds(query_, order_, descending_);
  if (where_) {
    if (!parameters_) parameters_ = store_.AllParameters();
    std::vector<SoundId> holding;  // ascending, as the parameters are
    for (const SoundParameters& sound : *parameters_) {
      if (where_->Matches(sound.params)) holding.push_back(sound.id);
    }
    // Erasing keeps the order the store gave: ids 9, 3, 7 with 7 and 9 holding become 9, 7. The
    // binary search relies on `holding` being ascending.
    std::erase_if(ids_, [&holding](SoundId id) { return !std::binary_search(holding.begin(), holding.end(), id); });
  }
  cache_.clear();
  names_.Forget();
  endResetModel();
}

const SoundSummary* SoundTableModel::Row(int row) const {
  const SoundId id = IdAt(row);
  if (id == 0) return nullptr;
  if (auto it = cache_.constFind(id); it != cache_.constEnd()) return &*it;
  // Emptied before the block is read, not after, so the row asked for is still there on return.
  // The cache may therefore pass the limit by about a block.
  if (cache_.size() > kCacheLimit) cache_.clear();
  // Blocks start at multiples of kBlock: row 237 of 250 reads from row 200, and the count is cut
  // to the 50 rows left.
  const int first = row - row % kBlock;
  const auto count = std::min<std::size_t>(kBlock, ids_.size() - static_cast<std::size_t>(first));
  for (SoundSummary& s : store_.Summaries(std::span(ids_).subspan(static_cast<std::size_t>(first), count))) {
    cache_.insert(s.id, std::move(s));
  }
  // Looked up again, as the store may have returned no summary for this id; the row then shows
  // blank.
  const auto it = cache_.constFind(id);
  return it == cache_.constEnd() ? nullptr : &*it;
}

}  // namespace ws::ui
