/*
 * Holds one QSettings, made on first use; UsePreferencesFile replaces and destroys it, so a
 * reference obtained from Preferences before that call must not be used after it.
 */
#include "ui/common/Preferences.h"

#include <memory>

namespace ws::ui {
namespace {
std::unique_ptr<QSettings>& Store() {
  static std::unique_ptr<QSettings> store;
  return store;
}
}  // namespace

QSettings& Preferences() {
  auto& store = Store();
  if (!store) store = std::make_unique<QSettings>(QStringLiteral("Waystation"), QStringLiteral("Waystation"));
  return *store;
}

void UsePreferencesFile(const QString& iniFile) {
  Store() = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

}  // namespace ws::ui
