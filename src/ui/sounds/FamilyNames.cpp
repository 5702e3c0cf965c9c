/*
 * Works out what to call a sound and remembers the answer until Forget. Shown calls itself for an
 * unnamed sound's first parent, so a name builds on the nearest named ancestor, with
 * PlaceAmongChildren giving the number at each step.
 */
#include "ui/sounds/FamilyNames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ws::ui {

// The amount is a fraction, rounded to whole percent: 0.125 becomes 12.5 and shows as 13.
QString HowMade(const QString& operation, std::optional<double> amount) {
  if (!amount) return operation;
  return QStringLiteral("%1 %2 %").arg(operation).arg(std::lround(*amount * 100));
}

ShownName FamilyNames::Shown(SoundId id) {
  if (const auto known = shown_.constFind(id); known != shown_.constEnd()) return *known;
  ShownName shown;
  if (const std::optional<SoundSummary> sound = store_.Get(id); sound && !sound->name.isEmpty()) {
    shown = {sound->name, false};
  } else if (const std::vector<SoundParent> parents = store_.Parents(id); !parents.empty()) {
    // A parent has the smaller id, so the walk up ends at a sound without parents.
    const SoundId first = parents.front().id;
    // An unnamed parent is named the same way: the first child of an unnamed first child of "Bass"
    // is "Bass · 2 · 2".
    shown = {QStringLiteral("%1 \u00b7 %2").arg(Shown(first).text).arg(PlaceAmongChildren(first, id)), true};
  } else if (const std::optional<AStation> program = store_.Program(id)) {
    shown = NameToShow(*program);
  }
  shown_.insert(id, shown);
  return shown;
}

// The place follows the order in which the store lists the children: the third has index 2 and
// place 4.
qsizetype FamilyNames::PlaceAmongChildren(SoundId parent, SoundId child) {
  auto known = childrenOf_.find(parent);
  if (known == childrenOf_.end()) {
    std::vector<SoundId> ids;
    for (const SoundChild& c : store_.Children(parent)) ids.push_back(c.id);
    known = childrenOf_.insert(parent, std::move(ids));
  }
  // The parent is the first of its line, so its first child is "· 2".
  return std::find(known->begin(), known->end(), child) - known->begin() + 2;
}

QString FamilyNames::From(SoundId id) {
  QStringList parts;
  for (const SoundParent& parent : store_.Parents(id)) {
    parts << QStringLiteral("%1 (%2)").arg(Shown(parent.id).text, HowMade(parent.operation, parent.amount));
  }
  if (parts.isEmpty()) return {};
  // The last parent is taken off to stand after "and": three read "A, B and C".
  const QString last = parts.takeLast();
  return QStringLiteral("from: ") + (parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

}  // namespace ws::ui
