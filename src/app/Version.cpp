/*
 * Packs the four build-time version macros into one struct and formats such a struct as dotted
 * text.
 */
#include "app/Version.h"

namespace ws::app {

ProgramVersion ReadProgramVersion() {
  return {WAYSTATION_VERSION_MAJOR, WAYSTATION_VERSION_MINOR, WAYSTATION_VERSION_PATCH,
          WAYSTATION_VERSION_TWEAK};
}

QString VersionText(const ProgramVersion& v) {
  return QString::asprintf("Version: %d.%d.%d.%d", v.major, v.minor, v.release, v.build);
}

}  // namespace ws::app
