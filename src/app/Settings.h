#pragma once
// What survives a run besides the user's files: the flavour, "a" or "k", and the MIDI ports
// chosen last.

#include <QSettings>

#include <memory>
#include <optional>

#include "model/Flavour.h"
#include "ui/transfers/DeviceLists.h"

namespace ws::app {

class AppSettings : public ui::PortMemory {
 public:
  // The application's settings store, the one the window keeps its choices in (Preferences).
  AppSettings();
  // A store of its own in `iniFile` (tests).
  explicit AppSettings(const QString& iniFile);
  ~AppSettings() override;

  // Nothing when none or something unreadable is stored.
  std::optional<Flavour> StoredFlavour() const;
  void StoreFlavour(Flavour flavour);

  // The input and output by name, and whether they were connected when the program ended.
  ui::RememberedPorts StoredPorts() const override;
  void StorePorts(const ui::RememberedPorts& ports) override;

 private:
  QSettings& Store() const;

  std::unique_ptr<QSettings> own_;  // only for a file of its own
};

}  // namespace ws::app
