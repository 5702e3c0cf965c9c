#include "platform/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

namespace ws {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTemporaryPrefix = ".waystation-";
constexpr std::string_view kTemporarySuffix = ".saving";
constexpr std::size_t kTemporaryDigits = 8;
// As many hops as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

std::string Display(const fs::path& path) { return path.filename().string(); }
std::string ErrnoText(int error) { return std::strerror(error); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
  }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a non-regular file is, for "it is a FIFO, not a file".
std::string NotAFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

std::string RandomTemporaryName() {
  std::random_device random;
  char digits[kTemporaryDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
  return std::string(kTemporaryPrefix) + digits + std::string(kTemporarySuffix);
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  for (char c : name.substr(kTemporaryPrefix.size(), kTemporaryDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Removes the named temporary files in the folder whose writer is gone: a live save holds a lock
// on its file, a killed one's lock went with its process.
void RemoveAbandonedTemporaries(int dirFd) {
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    FileDescriptor file(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {}, named {};
    if (!file || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Only the file that was locked; a new save may have taken the name since it was listed.
    if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// The file a chain of symbolic links ends at; the path itself when it is not a link.
Status FollowLinks(const fs::path& path, fs::path& target) {
  target = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Status::Ok();
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return Status::Fail(ec.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return Status::Fail(ErrnoText(ELOOP));
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Gives the unnamed file a name in the folder: by its descriptor where we may, else through /proc.
int LinkUnnamed(int fd, int dirFd, const std::string& name) {
  if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, procPath.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

struct Target {
  int dirFd;
  std::string name;
  bool exists;
  struct stat old;
  std::optional<mode_t> mode;  // the permissions the file is to have, whatever it had
};

// Copies the old file's owner and permissions; ownership only where the system lets us.
void KeepOwnerAndMode(int fd, const Target& target) {
  if (target.mode) {
    ::fchmod(fd, *target.mode);
    return;
  }
  if (!target.exists) return;
  if (target.old.st_uid != ::geteuid() || target.old.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, target.old.st_uid, target.old.st_gid);
  }
  ::fchmod(fd, target.old.st_mode & 07777);
}

enum class Outcome { Done, Failed, Unsupported };

// Writes the bytes to a new temporary file, unnamed (O_TMPFILE) or named, and renames it over
// the target. Unsupported: the unnamed way is not available here, nothing was changed.
Outcome SaveThroughTemporary(const Target& target, std::string_view bytes, bool unnamed,
                             const TemporaryFileChoice& choice, std::string& error) {
  const mode_t createMode = target.exists || target.mode ? 0600 : 0666;
  FileDescriptor file;
  std::string tempName;
  auto fail = [&](int code) {
    if (!tempName.empty()) ::unlinkat(target.dirFd, tempName.c_str(), 0);
    error = ErrnoText(code);
    return Outcome::Failed;
  };

  if (unnamed) {
    file = FileDescriptor(::openat(target.dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode));
    if (!file) return Outcome::Unsupported;
    ::flock(file.Get(), LOCK_EX | LOCK_NB);
  } else {
    // A sweep in another save may remove a new file before it is locked; then take another name.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
      const std::string name = choice.nextName();
      FileDescriptor candidate(::openat(target.dirFd, name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode));
      if (!candidate) {
        if (errno == EEXIST) continue;
        return fail(errno);
      }
      ::flock(candidate.Get(), LOCK_EX);
      struct stat opened {}, named {};
      if (::fstat(candidate.Get(), &opened) == 0 &&
          ::fstatat(target.dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(opened, named)) {
        file = std::move(candidate);
        tempName = name;
      }
    }
    if (!file) return fail(EEXIST);
  }

  KeepOwnerAndMode(file.Get(), target);
  int writeError = 0;
  if (!WriteAll(file.Get(), bytes, writeError)) return fail(writeError);
  if (::fsync(file.Get()) != 0) return fail(errno);

  if (unnamed) {
    for (int attempt = 0; attempt < 100 && tempName.empty(); ++attempt) {
      const std::string name = choice.nextName();
      const int linkError = LinkUnnamed(file.Get(), target.dirFd, name);
      if (linkError == 0) tempName = name;
      else if (linkError != EEXIST) return Outcome::Unsupported;
    }
    if (tempName.empty()) return fail(EEXIST);
  }
  if (::renameat(target.dirFd, tempName.c_str(), target.dirFd, target.name.c_str()) != 0) {
    return fail(errno);
  }
  tempName.clear();
  // The rename is durable once the folder is; some file systems cannot sync a folder. The content
  // was synced above, so the close that follows has nothing left to report.
  ::fsync(target.dirFd);
  return Outcome::Done;
}

}  // namespace

Status ReadFilePrefix(const fs::path& path, std::size_t maxBytes, std::string& out,
                      std::uintmax_t& totalSize) {
  out.clear();
  totalSize = 0;
  auto fail = [&](std::string_view verb, const std::string& what) {
    return Status::Fail("cannot " + std::string(verb) + " " + Display(path) + ": " + what);
  };
  // Looked at before the open: opening a FIFO waits for a writer, opening a device may act.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return fail("read", NotAFileReason(st.st_mode));
  }
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return fail("open", ErrnoText(errno));
  if (::fstat(file.Get(), &st) != 0) return fail("read", ErrnoText(errno));
  if (!S_ISREG(st.st_mode)) return fail("read", NotAFileReason(st.st_mode));
  totalSize = static_cast<std::uintmax_t>(st.st_size);

  // Sized from the file, not from the limit: a bank's limit is far above any real bank. The
  // buffer still grows should the file grow while it is read.
  out.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes, totalSize)));
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (out.size() >= maxBytes) break;
      out.resize(std::min(maxBytes, std::max<std::size_t>(2 * out.size(), 4096)));
    }
    const ssize_t n = ::read(file.Get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return fail("read", ErrnoText(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return Status::Ok();
}

bool MayCreateIn(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }
bool MayWrite(const fs::path& file) { return ::access(file.c_str(), W_OK) == 0; }

bool NoRoomLeftAt(const fs::path& path) {
  // Below a megabyte a database's next transaction or a library's next save may not fit.
  constexpr unsigned long long kNextToNothing = 1ull << 20;
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return false;
  // Root may write into the blocks the file system keeps back for it.
  const unsigned long long blocks = ::geteuid() == 0 ? st.f_bfree : st.f_bavail;
  return blocks * st.f_frsize < kNextToNothing;
}

TemporaryFileChoice DefaultTemporaryFileChoice() { return {true, RandomTemporaryName}; }

Status WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  static const TemporaryFileChoice choice = DefaultTemporaryFileChoice();
  return WriteFileAtomically(path, bytes, choice);
}

namespace {

Status Write(const fs::path& path, std::string_view bytes, const TemporaryFileChoice& choice,
             std::optional<mode_t> mode) {
  auto fail = [&](const std::string& what) {
    return Status::Fail("cannot save " + Display(path) + ": " + what);
  };
  fs::path resolved;
  if (Status s = FollowLinks(path, resolved); !s) return fail(s.error);
  const fs::path folder = resolved.parent_path().empty() ? fs::path(".") : resolved.parent_path();
  const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return fail(ErrnoText(errno));

  Target target{dir.Get(), resolved.filename().string(), false, {}, mode};
  if (target.name.empty() || target.name == "." || target.name == "..") return fail("it is a folder");
  if (::fstatat(dir.Get(), target.name.c_str(), &target.old, AT_SYMLINK_NOFOLLOW) == 0) {
    target.exists = true;
    if (!S_ISREG(target.old.st_mode)) return fail(NotAFileReason(target.old.st_mode));
    // The mode bits count even for root, who may write anything.
    if ((target.old.st_mode & 0222) == 0 ||
        ::faccessat(dir.Get(), target.name.c_str(), W_OK, AT_EACCESS) != 0) {
      return fail("it is read-only");
    }
    if (target.old.st_nlink > 1) {
      return fail("it has " + std::to_string(target.old.st_nlink) +
                  " hard links, which replacing it would part; save it under another name");
    }
  } else if (errno != ENOENT) {
    return fail(ErrnoText(errno));
  }

  RemoveAbandonedTemporaries(dir.Get());
  std::string error;
  Outcome outcome = Outcome::Unsupported;
  if (choice.unnamedFirst) outcome = SaveThroughTemporary(target, bytes, true, choice, error);
  if (outcome == Outcome::Unsupported) outcome = SaveThroughTemporary(target, bytes, false, choice, error);
  if (outcome != Outcome::Done) return fail(error);
  return Status::Ok();
}

}  // namespace

Status WriteFileAtomically(const fs::path& path, std::string_view bytes,
                           const TemporaryFileChoice& choice) {
  return Write(path, bytes, choice, std::nullopt);
}

Status WriteCopyAtomically(const fs::path& path, std::string_view bytes, const fs::path& original) {
  struct stat st {};
  if (::stat(original.c_str(), &st) != 0) {
    return Status::Fail("cannot save " + Display(path) + ": " + ErrnoText(errno));
  }
  return Write(path, bytes, DefaultTemporaryFileChoice(), st.st_mode & 07777);
}

}  // namespace ws
