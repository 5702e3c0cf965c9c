/*
 * Lists the sounds of a SoundStore in a table that a row of filters narrows, with the selected
 * sound's parents and children beside it and, on a second tab, the program slots that hold the
 * same sound. Filter changes and the store's signals lead to Refresh, which gathers the filters
 * into a query, has the model search, selects the same sound again and redraws the family and the
 * count. Activating a row or a duplicate only emits its program, for the window's owner to use.
 * Sound id 0 stands for no sound throughout.
 */
#include "ui/sounds/SoundsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/Categories.h"
#include "ui/sounds/SoundTableModel.h"

namespace ws::ui {
namespace {

// How long typing in the where box pauses before the list follows it.
constexpr std::chrono::milliseconds kWherePause{300};
constexpr int kSoundIdRole = Qt::UserRole;

}  // namespace

// BuildFilters comes first because the layout takes its widgets. FillSources and Refresh come last
// because they touch the table, the family lists and the status line, which must exist by then.
SoundsWindow::SoundsWindow(SoundStore& store, EngineClock& clock, QWidget* parent)
    : QWidget(parent), store_(store), whereTyped_(clock, [this] { Refresh(); }) {
  setWindowTitle(QStringLiteral("Sounds"));
  auto* layout = new QVBoxLayout(this);
  BuildFilters();
  auto* filters = new QHBoxLayout;
  filters->addWidget(search_, 3);
  for (QWidget* w : std::initializer_list<QWidget*>{category_, voiceMode_, wave_, source_, since_, favourites_}) {
    filters->addWidget(w);
  }
  layout->addLayout(filters);
  layout->addWidget(where_);
  layout->addWidget(whereRefused_);

  model_ = new SoundTableModel(store_, this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("sounds"));
  table_->setModel(model_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(ColSoundName, Qt::AscendingOrder);
  // Tags and sources do not sort: a click on them leaves the arrow where the order comes from.
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            if (ColumnSorts(column)) {
              sortColumn_ = column;
              sortOrder_ = order;
              return;
            }
            // Moving the arrow back would emit sortIndicatorChanged too and make the view sort
            // once more; blocked, only the arrow changes.
            const QSignalBlocker quiet(table_->horizontalHeader());
            table_->horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
          });
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setDragEnabled(true);
  table_->setDragDropMode(QAbstractItemView::DragOnly);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int widths[kSoundColumns] = {24, 150, 80, 44, 110, 140, 40, 110, 110, 200};
  for (int c = 0; c < kSoundColumns; ++c) table_->setColumnWidth(c, widths[c]);
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Tags and notes open their editor on a double-click; elsewhere it brings the sound in.
    if (index.column() == ColTags || index.column() == ColNote) return;
    if (const auto program = store_.Program(model_->IdAt(index.row()))) emit soundActivated(*program);
  });
  // The sounds most like the one under the pointer.
  auto* similar = new QAction(QStringLiteral("Find similar..."), table_);
  similar->setObjectName(QStringLiteral("FindSimilarSound"));
  table_->addAction(similar);
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(similar, &QAction::triggered, this, [this] {
    // A right click makes its row current before the menu opens, so the current row is the one
    // that was clicked.
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    if (const auto program = store_.Program(model_->IdAt(current.row()))) emit similarRequested(*program);
  });
  auto* asText = new QAction(QStringLiteral("Copy as text"), table_);
  asText->setObjectName(QStringLiteral("CopySoundAsText"));
  table_->addAction(asText);
  connect(asText, &QAction::triggered, this, [this] {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    if (const auto program = store_.Program(model_->IdAt(current.row()))) emit copyAsTextRequested(*program);
  });

  duplicates_ = new QTreeWidget;
  duplicates_->setObjectName(QStringLiteral("duplicates"));
  duplicates_->setRootIsDecorated(false);
  duplicates_->setHeaderLabels({QStringLiteral("Programs"), QStringLiteral("Name"),
                                QStringLiteral("Names in the slots"), QStringLiteral("Kept as")});
  duplicates_->setColumnWidth(0, 180);
  duplicates_->setColumnWidth(1, 150);
  duplicates_->setColumnWidth(2, 260);
  connect(duplicates_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { ActivateDuplicate(item); });

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("tabs"));
  auto* sounds = new QSplitter;
  sounds->addWidget(table_);
  sounds->addWidget(BuildFamily());
  sounds->setStretchFactor(0, 3);
  sounds->setStretchFactor(1, 1);
  // SelectSound brings this tab to the front by its index 0, so it has to be added first.
  tabs_->addTab(sounds, QStringLiteral("Sounds"));
  tabs_->addTab(duplicates_, QStringLiteral("Duplicates in the library"));
  layout->addWidget(tabs_, 1);
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));
  layout->addWidget(status_);
  resize(1180, 560);
  // setModel gives the table a new selection model, so this connection can only be made after it
  // and would be lost if another model were set.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ShowFamily(model_->IdAt(current.row())); });

  // The sources are refilled before the search because the query reads the chosen one: if that
  // source has gone, the box is back at "Any source" when Refresh runs. FillSources blocks the
  // box's signal, so one search follows, not two.
  connect(&store_, &SoundStore::soundsChanged, this, [this] {
    model_->SoundsChanged();
    FillSources();
    Refresh();
  });
  // Queued: the store can fail while the table reads a row, and the list must not be reset then.
  connect(&store_, &SoundStore::unavailable, this, &SoundsWindow::Refresh, Qt::QueuedConnection);
  FillSources();
  Refresh();
}

QWidget* SoundsWindow::BuildFamily() {
  auto* family = new QWidget;
  auto* box = new QVBoxLayout(family);
  box->setContentsMargins(0, 0, 0, 0);
  from_ = new QLabel;
  from_->setObjectName(QStringLiteral("familyFrom"));
  from_->setWordWrap(true);
  from_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->addWidget(from_);
  const auto list = [box](const char* name, const QString& caption, const QString& accessibleName) {
    auto* label = new QLabel(caption);
    auto* items = new QListWidget;
    items->setObjectName(QString::fromLatin1(name));
    items->setAccessibleName(accessibleName);
    label->setBuddy(items);
    box->addWidget(label);
    box->addWidget(items, 1);
    return items;
  };
  parents_ = list("familyParents", QStringLiteral("&Parents"), QStringLiteral("Parents of the selected sound"));
  children_ = list("familyChildren", QStringLiteral("C&hildren"), QStringLiteral("Children of the selected sound"));
  for (QListWidget* items : {parents_, children_}) {
    // Selecting refills the list whose item is being activated: after the activation is over.
    connect(items, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
      const SoundId id = item->data(kSoundIdRole).toLongLong();
      // The queued call carries the id and not the item, which ShowFamily deletes when the
      // selection moves.
      QMetaObject::invokeMethod(this, [this, id] { SelectSound(id); }, Qt::QueuedConnection);
    });
  }
  ShowFamily(0);
  return family;
}

// Rebuilds both lists from scratch, so it also serves to empty them. Each relative's line joins
// its name with how it was made, and keeps the id for activation.
void SoundsWindow::ShowFamily(SoundId id) {
  parents_->clear();
  children_->clear();
  from_->clear();
  if (id != 0) {
    from_->setText(model_->Names().From(id));
    for (const SoundParent& parent : store_.Parents(id)) {
      auto* item = new QListWidgetItem(
          QStringLiteral("%1 (%2)").arg(model_->Names().Shown(parent.id).text, HowMade(parent.operation, parent.amount)), parents_);
      item->setData(kSoundIdRole, parent.id);
    }
    for (const SoundChild& child : store_.Children(id)) {
      auto* item = new QListWidgetItem(
          QStringLiteral("%1 (%2)").arg(model_->Names().Shown(child.id).text, HowMade(child.operation, child.amount)), children_);
      item->setData(kSoundIdRole, child.id);
    }
  }
  from_->setVisible(!from_->text().isEmpty());
  for (QListWidget* items : {parents_, children_}) {
    if (items->count() > 0) continue;
    // An empty list says why: "No sound selected" for id 0, "None" for a sound without parents or
    // children. With no flags the line cannot be activated, which would otherwise ask SelectSound
    // for id 0.
    auto* none = new QListWidgetItem(id == 0 ? QStringLiteral("No sound selected") : QStringLiteral("None"), items);
    none->setFlags(Qt::NoItemFlags);
  }
}

SoundId SoundsWindow::SelectedId() const {
  const QModelIndex current = table_->currentIndex();
  return current.isValid() ? model_->IdAt(current.row()) : 0;
}

// The store is asked first, so an id it does not hold leaves the filters alone. When the filters
// hide the sound they are cleared and the search runs again, so the row is looked up anew.
// Selecting the row makes it current, which in turn shows the family.
bool SoundsWindow::SelectSound(SoundId id) {
  if (!store_.Get(id)) return false;
  if (model_->RowOf(id) < 0) {
    ClearFilters();
    Refresh();
  }
  const int row = model_->RowOf(id);
  if (row < 0) return false;
  tabs_->setCurrentIndex(0);
  table_->selectRow(row);
  table_->scrollTo(model_->index(row, ColSoundName));
  return true;
}

// Each box goes back to item 0, which filters nothing. The blockers keep these changes from
// starting a search each, so the caller has to call Refresh afterwards.
void SoundsWindow::ClearFilters() {
  const QSignalBlocker s(search_), w(where_), c(category_), v(voiceMode_), a(wave_), o(source_), t(since_),
      f(favourites_);
  search_->clear();
  where_->clear();
  // Text typed just before would otherwise still bring a search when its pause ran out.
  whereTyped_.Stop();
  for (QComboBox* box : {category_, voiceMode_, wave_, source_, since_}) box->setCurrentIndex(0);
  favourites_->setChecked(false);
}

// Besides compiling, this shows or hides the refusal under the box, so each Refresh brings the
// message up to date. An empty box and a refused expression both give no filter; after a refusal
// the search goes on with the other filters alone.
std::optional<explore::SoundFilter> SoundsWindow::WhereFilter() {
  const QString expression = where_->text().trimmed();
  std::optional<explore::SoundFilter> filter;
  QString refusal;
  if (!expression.isEmpty()) {
    Result<explore::SoundFilter> compiled = explore::SoundFilter::Compile(expression.toStdString());
    if (compiled) filter = std::move(*compiled);
    else refusal = QString::fromStdString(compiled.error());
  }
  whereRefused_->setText(refusal);
  whereRefused_->setVisible(!refusal.isEmpty());
  // Said to a screen reader on the box itself, where the user is typing.
  where_->setAccessibleDescription(refusal.isEmpty() ? QStringLiteral("Conditions over the parameters") : refusal);
  return filter;
}

// Only creates and connects the filters; the constructor lays them out. The table and the model do
// not exist yet, so nothing here may set off Refresh.
void SoundsWindow::BuildFilters() {
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(QStringLiteral("Search names, tags and notes"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, &SoundsWindow::Refresh);

  where_ = new QLineEdit;
  where_->setObjectName(QStringLiteral("where"));
  where_->setAccessibleName(QStringLiteral("Where"));
  where_->setAccessibleDescription(QStringLiteral("Conditions over the parameters"));
  where_->setPlaceholderText(
      QStringLiteral("Where: \"OSC 1 Waveform\" = Saw and (Filter.Res > 100 or Arpeggiator = on)"));
  where_->setToolTip(QStringLiteral("Conditions over the parameters as the editor names them, joined by and, or, not "
                                    "and parentheses; as waystation-cli sounds find --where takes them"));
  where_->setClearButtonEnabled(true);
  whereRefused_ = new QLabel;
  whereRefused_->setObjectName(QStringLiteral("whereRefused"));
  whereRefused_->setWordWrap(true);
  whereRefused_->hide();
  // Half-typed conditions are thus not compiled at each key; the search box has no such pause and
  // follows each change.
  connect(where_, &QLineEdit::textChanged, this, [this] { whereTyped_.StartIn(kWherePause); });
  connect(where_, &QLineEdit::returnPressed, this, [this] {
    // Enter searches at once; without the stop, a pause still running would search a second time.
    whereTyped_.Stop();
    Refresh();
  });

  category_ = new QComboBox;
  category_->setObjectName(QStringLiteral("category"));
  category_->addItem(QStringLiteral("Any category"));
  for (std::size_t key = 0; key < CategoryNames.size(); ++key) {
    category_->addItem(QString::fromUtf8(CategoryNames[key].data(), static_cast<qsizetype>(CategoryNames[key].size())),
                       static_cast<int>(key));
  }
  // The letters of the program list's Mode column.
  voiceMode_ = new QComboBox;
  voiceMode_->setObjectName(QStringLiteral("voiceMode"));
  voiceMode_->addItem(QStringLiteral("Any voice mode"));
  for (const auto& [letter, text] : {std::pair{u'M', "M mono"}, {u'G', "G autoglide"},
                                     {u'P', "P poly"}, {u'p', "p poly snvs"}}) {
    voiceMode_->addItem(QString::fromLatin1(text), QChar(letter));
  }
  wave_ = new QComboBox;
  wave_->setObjectName(QStringLiteral("wave"));
  wave_->addItem(QStringLiteral("Any waveform"));
  for (const auto& [letter, text] : {std::pair{u'S', "S sine"}, {u'T', "T triangle"},
                                     {u'w', "w saw"}, {u'P', "P pulse"}}) {
    wave_->addItem(QString::fromLatin1(text), QChar(letter));
  }
  source_ = new QComboBox;
  source_->setObjectName(QStringLiteral("source"));
  source_->setMaximumWidth(160);
  since_ = new QComboBox;
  since_->setObjectName(QStringLiteral("since"));
  for (const auto& [text, days] : {std::pair{"Any time", 0}, {"Today", 1}, {"Last 7 days", 7},
                                   {"Last 30 days", 30}, {"Last year", 365}}) {
    since_->addItem(QString::fromLatin1(text), days);
  }
  favourites_ = new QCheckBox(QStringLiteral("Favourites"));
  favourites_->setObjectName(QStringLiteral("favourites"));

  // Connected only now: adding the first item to an empty box moves its index from -1 to 0 and
  // emits currentIndexChanged, and a Refresh at that point would reach for a table that is not
  // made yet.
  for (QComboBox* box : {category_, voiceMode_, wave_, source_, since_}) {
    connect(box, &QComboBox::currentIndexChanged, this, &SoundsWindow::Refresh);
  }
  connect(favourites_, &QCheckBox::toggled, this, &SoundsWindow::Refresh);
}

// Keeps the user's choice by its name, not its position, because the list may have changed around
// it. A source that is no longer listed falls back to item 0, "Any source".
void SoundsWindow::FillSources() {
  const QString current = source_->currentData().toString();
  const QSignalBlocker quiet(source_);
  source_->clear();
  source_->addItem(QStringLiteral("Any source"));
  for (const QString& source : store_.Sources()) source_->addItem(source, source);
  const int at = source_->findData(current);
  source_->setCurrentIndex(at < 0 ? 0 : at);
}

SoundQuery SoundsWindow::CurrentQuery() const {
  SoundQuery q;
  q.text = search_->text();
  // "Any category" carries no data, and toInt would turn that into 0, the key of the first
  // category; hence the test of the index. For the voice mode and the waveform, missing data gives
  // a null character, which no item uses.
  if (category_->currentIndex() > 0) q.category = category_->currentData().toInt();
  q.voiceMode = voiceMode_->currentData().toChar();
  q.wave = wave_->currentData().toChar();
  q.favouritesOnly = favourites_->isChecked();
  q.source = source_->currentData().toString();
  if (const int days = since_->currentData().toInt(); days > 0) {
    // Today counts as the first day: 1 gives today, 7 gives the date 6 days ago, each from local
    // midnight.
    const QDate first = QDate::currentDate().addDays(1 - days);
    q.seenSince = first.startOfDay().toSecsSinceEpoch();
  }
  return q;
}

// The selected id is read before the search, which can move or remove its row, and is then looked
// up among the new rows. The family is shown explicitly because currentRowChanged need not come
// when rows are replaced.
void SoundsWindow::Refresh() {
  const SoundId selected = SelectedId();
  model_->Search(CurrentQuery(), WhereFilter());
  if (const int row = model_->RowOf(selected); row >= 0) table_->selectRow(row);
  ShowFamily(SelectedId());
  ShowCount();
}

void SoundsWindow::ShowCount() {
  if (!store_.IsOpen()) {
    status_->setText(QString::fromStdString(store_.status().error));
    return;
  }
  const int n = model_->rowCount();
  if (n == 0) status_->setText(QStringLiteral("No sound matches"));
  else status_->setText(n == 1 ? QStringLiteral("1 sound") : QStringLiteral("%1 sounds").arg(n));
}

void SoundsWindow::ShowDuplicates(std::span<const AStation, 400> memory) {
  FillDuplicates(memory);
  tabs_->setCurrentWidget(duplicates_);
}

// Fills duplicateFirsts_ in step with the tree, one program for each group's item, since
// ActivateDuplicate finds the program by the item's position; sorting the tree would break that.
// The programs are copied, so an activation gives what the slot held when the list was filled,
// even if memory has changed since.
void SoundsWindow::FillDuplicates(std::span<const AStation, 400> memory) {
  duplicates_->clear();
  duplicateFirsts_.clear();
  for (const DuplicateGroup& group : store_.Duplicates(memory)) {
    QStringList programs, names;
    for (int slot : group.slotIndexes) {
      programs << QString::number(ProgramOfSlot(slot));
      const QString name = QString::fromStdString(ProgramName(memory[static_cast<std::size_t>(slot)]));
      // Each name is listed once: slots named Bass, Bass and Lead give "Bass, Lead", and empty
      // names are left out.
      if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    auto* item = new QTreeWidgetItem(duplicates_);
    item->setText(0, programs.join(QStringLiteral(", ")));
    item->setText(1, group.name);
    item->setText(2, names.join(QStringLiteral(", ")));
    item->setText(3, group.id != 0 ? QStringLiteral("sound %1").arg(group.id) : QStringLiteral("not kept"));
    duplicateFirsts_.push_back(memory[static_cast<std::size_t>(group.slotIndexes.front())]);
  }
  // The placeholder sits at position 0 while duplicateFirsts_ is empty, so ActivateDuplicate turns
  // it away.
  if (duplicateFirsts_.empty()) {
    auto* none = new QTreeWidgetItem(duplicates_);
    none->setText(0, QStringLiteral("No two programs hold the same sound"));
    none->setFlags(Qt::NoItemFlags);
  }
}

void SoundsWindow::ActivateDuplicate(QTreeWidgetItem* item) {
  const int group = duplicates_->indexOfTopLevelItem(item);
  if (group < 0 || group >= static_cast<int>(duplicateFirsts_.size())) return;
  emit soundActivated(duplicateFirsts_[static_cast<std::size_t>(group)]);
}

}  // namespace ws::ui
