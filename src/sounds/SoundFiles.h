#pragma once
// The programs a file holds, for the sound database: every dump of a SysEx file, the record of a
// native program file, the 400 slots of a library file.

#include <filesystem>
#include <vector>

#include "files/ProgramFiles.h"
#include "model/AStation.h"

namespace ws {

// .syx: every program, pair and current-sound dump in file order (a file of one 142-byte dump is
// named after the file, as loading it does; dumps of a bank carry no names). .vxp: the record.
// .asa: the 400 slots. Any other extension, or a file without a program, is refused.
Status ProgramsOfFile(const std::filesystem::path& path, std::vector<AStation>& programs);

}  // namespace ws
