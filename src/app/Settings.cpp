#include "app/Settings.h"

namespace ws::app {
namespace {
const QString kFlavourKey = QStringLiteral("flavour");
const QString kInputKey = QStringLiteral("midi/input");
const QString kOutputKey = QStringLiteral("midi/output");
const QString kConnectedKey = QStringLiteral("midi/connected");
}

AppSettings::AppSettings() : settings_(QStringLiteral("Waystation"), QStringLiteral("Waystation")) {}

AppSettings::AppSettings(const QString& iniFile) : settings_(iniFile, QSettings::IniFormat) {}

std::optional<int> AppSettings::StoredFlavour() const {
  return ParseFlavour(settings_.value(kFlavourKey).toString());
}

void AppSettings::StoreFlavour(int flavour) {
  settings_.setValue(kFlavourKey, flavour == 1 ? QStringLiteral("k") : QStringLiteral("a"));
  settings_.sync();
}

ui::RememberedPorts AppSettings::StoredPorts() const {
  return {settings_.value(kInputKey).toString(), settings_.value(kOutputKey).toString(),
          settings_.value(kConnectedKey, false).toBool()};
}

void AppSettings::StorePorts(const ui::RememberedPorts& ports) {
  settings_.setValue(kInputKey, ports.input);
  settings_.setValue(kOutputKey, ports.output);
  settings_.setValue(kConnectedKey, ports.connected);
  settings_.sync();
}

std::optional<int> ParseFlavour(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QStringLiteral("a")) return 0;
  if (t == QStringLiteral("k")) return 1;
  return std::nullopt;
}

}  // namespace ws::app
