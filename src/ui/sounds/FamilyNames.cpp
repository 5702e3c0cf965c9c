#include "ui/sounds/FamilyNames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ws::ui {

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
    const std::vector<SoundChild> siblings = store_.Children(first);
    const auto at = std::find_if(siblings.begin(), siblings.end(), [id](const SoundChild& c) { return c.id == id; });
    shown = {QStringLiteral("%1 \u00b7 %2").arg(Shown(first).text).arg(at - siblings.begin() + 1), true};
  } else if (const std::optional<AStation> program = store_.Program(id)) {
    shown = NameToShow(*program);
  }
  shown_.insert(id, shown);
  return shown;
}

QString FamilyNames::From(SoundId id) {
  QStringList parts;
  for (const SoundParent& parent : store_.Parents(id)) {
    parts << QStringLiteral("%1 (%2)").arg(Shown(parent.id).text, HowMade(parent.operation, parent.amount));
  }
  if (parts.isEmpty()) return {};
  const QString last = parts.takeLast();
  return QStringLiteral("from: ") + (parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

}  // namespace ws::ui
