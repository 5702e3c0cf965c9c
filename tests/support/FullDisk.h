#pragma once
// A small file system of its own (a tmpfs), for what a full disk does to a save. Mounting takes
// root and a system that lets it (a container may not): where it cannot, Mounted() is false and
// the test skips.

#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/TempDir.h"

namespace ws::test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t kilobytes) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    mounted_ = ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return folder_.Path(); }
  std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }
  // Fills what is left with a file of its own, but for about `keepKilobytes`.
  void Fill(std::size_t keepKilobytes = 0) const {
    const std::filesystem::space_info space = std::filesystem::space(folder_.Path());
    const std::size_t keep = keepKilobytes * 1024;
    if (space.available > keep) WriteAll(folder_ / "filler", std::string(space.available - keep, 'x'));
  }

 private:
  TempDir folder_;
  bool mounted_ = false;
};

}  // namespace ws::test
