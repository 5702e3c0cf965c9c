/*
 * Keeps the chosen flavour and the last MIDI ports under fixed keys in a QSettings store. Readers
 * and writers alike reach it through Store(), and each writer ends with a sync, so a choice is
 * written out at once instead of waiting for the event loop.
 */
#include "app/Settings.h"

#include "ui/common/Preferences.h"

namespace ws::app {
namespace {
const QString kFlavourKey = QStringLiteral("flavour");
const QString kInputKey = QStringLiteral("midi/input");
const QString kOutputKey = QStringLiteral("midi/output");
const QString kConnectedKey = QStringLiteral("midi/connected");
}

AppSettings::AppSettings() = default;

AppSettings::AppSettings(const QString& iniFile) : own_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Without an ini file of its own, the object works on the shared preferences, which it does not
// own.
QSettings& AppSettings::Store() const { return own_ ? *own_ : ui::Preferences(); }

AppSettings::~AppSettings() = default;

std::optional<Flavour> AppSettings::StoredFlavour() const {
  return ParseFlavour(Store().value(kFlavourKey).toString().toStdString());
}

void AppSettings::StoreFlavour(Flavour flavour) {
  // One letter as text, the form StoredFlavour parses.
  Store().setValue(kFlavourKey, QString(QChar::fromLatin1(FlavourLetter(flavour))));
  Store().sync();
}

ui::RememberedPorts AppSettings::StoredPorts() const {
  return {Store().value(kInputKey).toString(), Store().value(kOutputKey).toString(),
          Store().value(kConnectedKey, false).toBool()};
}

void AppSettings::StorePorts(const ui::RememberedPorts& ports) {
  Store().setValue(kInputKey, ports.input);
  Store().setValue(kOutputKey, ports.output);
  Store().setValue(kConnectedKey, ports.connected);
  Store().sync();
}

}  // namespace ws::app
