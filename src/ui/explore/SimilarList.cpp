/*
 * Ranks the store's sounds by their distance from a given program and lists the nearest. Find
 * compares prints made from the parameters alone, and loads summaries and whole programs only for
 * the sounds that made the list. The tree and programs_ are filled in step and must stay so, since
 * selecting and activating a row both look its program up by row number. A selected row is played
 * if the live controls allow it; an activated one is passed on by signal.
 */
#include "ui/librarian/ShownName.h"
#include "ui/explore/SimilarList.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "explore/Similarity.h"
#include "model/Categories.h"
#include "ui/editor/LiveControls.h"

namespace ws::ui {

SimilarList::SimilarList(SoundStore& store, LiveControls& live, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), live_(live) {
  setObjectName(QStringLiteral("SimilarList"));
  setWindowTitle(QStringLiteral("Similar sounds"));
  auto* layout = new QVBoxLayout(this);
  heading_ = new QLabel(this);
  heading_->setWordWrap(true);
  layout->addWidget(heading_);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("SimilarSounds"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setHeaderLabels({QStringLiteral("Distance"), QStringLiteral("Name"), QStringLiteral("Category"),
                          QStringLiteral("Sources")});
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->header()->setStretchLastSection(true);
  list_->setToolTip(QStringLiteral("With Play on select the sound selected plays; a double-click brings it into the editor"));
  layout->addWidget(list_, 1);
  resize(560, 420);
  // The current item can be null, as when the list becomes empty, and then there is nothing to
  // play.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr && live_.PlaysOnSelect()) live_.Play(Program(list_->indexOfTopLevelItem(item)), live_.PlayOnSelectNotes());
  });
  // The signal hands out a reference into programs_, which the next Find clears; a receiver that
  // needs the program longer must copy it.
  connect(list_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { emit soundActivated(Program(list_->indexOfTopLevelItem(item))); });
}

void SimilarList::Find(const AStation& query, const QString& what) {
  const std::vector<SoundParameters> sounds = store_.AllParameters();
  std::vector<SoundId> ids;
  std::vector<explore::SoundPrint> prints;
  ids.reserve(sounds.size());
  prints.reserve(sounds.size());
  AStation candidate;
  for (const SoundParameters& sound : sounds) {
    // Compares parameters only, so every stored sound with the same ones is left out, whatever its
    // name.
    if (sound.params == query.params) continue;  // the sound itself
    candidate.params = sound.params;
    // ids and prints grow together, so a neighbour's index fits both. If sounds 7, 8 and 9 are
    // stored and 8 is the query, ids holds 7 and 9, and index 1 means sound 9.
    ids.push_back(sound.id);
    prints.push_back(explore::PrintOf(candidate));
  }
  const std::vector<explore::Neighbour> nearest = explore::Nearest(explore::PrintOf(query), prints, kSimilarCount);
  std::vector<SoundId> nearestIds;
  for (const explore::Neighbour& n : nearest) nearestIds.push_back(ids[n.index]);
  const std::vector<SoundSummary> summaries = store_.Summaries(nearestIds);

  const QSignalBlocker quiet(list_);  // filling selects nothing to play
  list_->clear();
  programs_.clear();
  for (const SoundSummary& sound : summaries) {
    const std::optional<AStation> program = store_.Program(sound.id);
    // Skipped before a row is made, so that the tree and programs_ keep the same count.
    if (!program) continue;
    // Looked up by id rather than by loop position, so a missing summary or skipped program can't
    // shift the distances of the rest. A distance of 0.123 is shown as "12.3 %".
    const auto at = std::find(nearestIds.begin(), nearestIds.end(), sound.id) - nearestIds.begin();
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QStringLiteral("%1 %").arg(nearest[static_cast<std::size_t>(at)].distance * 100, 0, 'f', 1));
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    const ShownName shown = sound.name.isEmpty() ? NameToShow(*program) : ShownName{sound.name, false};
    item->setText(1, shown.text);
    if (shown.suggested) {
      QFont font = item->font(1);
      MarkSuggested(font);
      item->setFont(1, font);
      item->setForeground(1, SuggestedColour(list_->palette()));
      item->setToolTip(1, SuggestedDescription(shown.text));
      item->setData(1, Qt::AccessibleDescriptionRole, QStringLiteral("suggested name"));
    }
    item->setText(2, QString::fromStdString(CategoryLabel(sound.category)));
    item->setText(3, sound.sources.join(QStringLiteral(", ")));
    programs_.push_back(*program);
  }
  // Counts the rows really listed, which can be fewer than kSimilarCount in a small database.
  heading_->setText(programs_.empty()
                        ? QStringLiteral("No other sounds in the database to compare %1 with.").arg(what)
                        : QStringLiteral("The %1 sounds nearest to %2, nearest first:").arg(programs_.size()).arg(what));
}

}  // namespace ws::ui
