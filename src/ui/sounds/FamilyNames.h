#pragma once
// What the Sounds window calls a sound and says of its family. A sound's own name first; an
// unnamed sound made from another is called after its first parent and its place in that
// parent's line, the parent being the first ("Fat Saw Bass · 2" for its first child); any other unnamed sound by what the describer suggests.
// How it was made reads "from: Fat Saw Bass (Mutate 20 %)".

#include <QHash>
#include <QString>

#include <optional>

#include "sounds/SoundStore.h"
#include "ui/librarian/ShownName.h"

namespace ws::ui {

// "Mutate 20 %", "Randomise", "Edit".
QString HowMade(const QString& operation, std::optional<double> amount);

class FamilyNames {
 public:
  explicit FamilyNames(SoundStore& store) : store_(store) {}

  // Never blank for a sound the database holds. Remembered until Forget.
  ShownName Shown(SoundId id);
  // "from: A (Blend 70 %) and B (Blend 30 %)"; empty for a sound without parents.
  QString From(SoundId id);
  // Names and families may have changed (the database did).
  void Forget() {
    shown_.clear();
    childrenOf_.clear();
  }

 private:
  // A child's place among its parent's children, from 1.
  qsizetype PlaceAmongChildren(SoundId parent, SoundId child);

  SoundStore& store_;
  QHash<SoundId, ShownName> shown_;
  QHash<SoundId, std::vector<SoundId>> childrenOf_;  // a list of a parent's children reads them once
};

}  // namespace ws::ui
