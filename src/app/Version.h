#pragma once
// The program's version: four numbers from the project version in the build, shown as
// "Version: %d.%d.%d.%d".

#include <QString>

#include <cstdint>

namespace ws::app {

struct ProgramVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t release = 0;
  std::uint16_t build = 0;
};

ProgramVersion ReadProgramVersion();
QString VersionText(const ProgramVersion& version);

}  // namespace ws::app
