// Whole-file reads and atomic saves with the Windows calls. Paths travel as UTF-16 (the wide
// calls), so names outside the ANSI code page work. A save writes a named temporary file beside
// the target, held open sharing only its deletion (so that no one else can open it, and the
// move can go ahead while it is held), flushes it, gives it the old file's security, and moves it over the target in one step
// (MoveFileExW, replacing, written through). ReplaceFileW would keep more of the old file, but
// it is no single step: two saves at once can leave its backup files behind and fail. Windows
// has no unnamed temporary file, so `unnamedFirst` changes nothing here.

#include "platform/FileAccess.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace ws {
namespace fs = std::filesystem;
namespace {

constexpr std::wstring_view kTemporaryPrefix = L".waystation-";
constexpr std::wstring_view kTemporarySuffix = L".saving";
constexpr std::size_t kTemporaryDigits = 8;
constexpr int kMaxLinkHops = 40;
constexpr int kMoveAttempts = 200;

std::string Utf8(const std::wstring& wide) {
  const std::u8string utf8 = fs::path(wide).u8string();
  return std::string(utf8.begin(), utf8.end());
}
std::string Display(const fs::path& path) { return Utf8(path.filename().wstring()); }

// The reasons POSIX gives for the common failures, so that a reason reads the same on every
// system; the rest in Windows' words.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_DIRECTORY: return "Not a directory";
    default: break;
  }
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || !text) return "system error " + std::to_string(error);
  std::wstring wide(text, length);
  ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) wide.pop_back();
  return Utf8(wide);
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

std::wstring RandomTemporaryName() {
  std::random_device random;
  wchar_t digits[kTemporaryDigits + 1];
  std::swprintf(digits, kTemporaryDigits + 1, L"%08x", static_cast<unsigned>(random()));
  return std::wstring(kTemporaryPrefix) + digits + std::wstring(kTemporarySuffix);
}

bool IsTemporaryName(std::wstring_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  for (wchar_t c : name.substr(kTemporaryPrefix.size(), kTemporaryDigits)) {
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  }
  return true;
}

// Removes the temporary files that a killed save left in the folder. A live save holds its file
// open, sharing nothing but its deletion, so the exclusive open here fails for it and it stays.
void RemoveAbandonedTemporaries(const fs::path& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder / L".waystation-*.saving").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!IsTemporaryName(found.cFileName) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const HANDLE abandoned = ::CreateFileW((folder / found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (abandoned != INVALID_HANDLE_VALUE) ::CloseHandle(abandoned);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// The file a chain of symbolic links ends at; the path itself when it is not a link.
Status FollowLinks(const fs::path& path, fs::path& target) {
  target = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return Status::Ok();
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return Status::Fail(ec.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return Status::Fail(ErrorText(ERROR_CANT_RESOLVE_FILENAME));
}

std::string NotAFileReason(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  return "it is not a regular file";
}

bool WriteAll(HANDLE file, std::string_view bytes, DWORD& error) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      error = ::GetLastError();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// Gives the new file the security of `original`, so that a copy of a private file is as private.
void CopySecurity(HANDLE file, const fs::path& original) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(original.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  ::SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, dacl, nullptr);
  ::LocalFree(descriptor);
}

Status Write(const fs::path& path, std::string_view bytes, const TemporaryFileChoice& choice,
             const fs::path* securityOf) {
  auto fail = [&](const std::string& what) { return Status::Fail("cannot save " + Display(path) + ": " + what); };
  fs::path resolved;
  if (Status s = FollowLinks(path, resolved); !s) return fail(s.error);
  const fs::path name = resolved.filename();
  if (name.empty() || name == "." || name == "..") return fail("it is a folder");
  const fs::path folder = resolved.parent_path().empty() ? fs::path(".") : resolved.parent_path();
  const DWORD folderAttributes = ::GetFileAttributesW(folder.c_str());
  if (folderAttributes == INVALID_FILE_ATTRIBUTES) return fail(ErrorText(::GetLastError()));
  if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return fail(ErrorText(ERROR_DIRECTORY));

  bool exists = false;
  const DWORD attributes = ::GetFileAttributesW(resolved.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    exists = true;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return fail(NotAFileReason(attributes));
    if (attributes & FILE_ATTRIBUTE_READONLY) return fail("it is read-only");
    const Handle old(::CreateFileW(resolved.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (old && ::GetFileInformationByHandle(old.Get(), &info) && info.nNumberOfLinks > 1) {
      return fail("it has " + std::to_string(info.nNumberOfLinks) +
                  " hard links, which replacing it would part; save it under another name");
    }
  } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    return fail(ErrorText(error));
  }

  RemoveAbandonedTemporaries(folder);
  Handle file;
  fs::path temporary;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    const fs::path candidate = folder / fs::path(choice.nextName());
    HANDLE made = ::CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
      temporary = candidate;
      file.Reset(made);
      break;
    }
    if (const DWORD error = ::GetLastError(); error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return fail(ErrorText(error));
    }
  }
  if (!file) return fail(ErrorText(ERROR_FILE_EXISTS));
  auto abandon = [&](DWORD error) {
    file.Close();
    ::DeleteFileW(temporary.c_str());
    return fail(ErrorText(error));
  };
  // The file that replaces an old one has the old one's security (who may read and write it).
  if (securityOf) CopySecurity(file.Get(), *securityOf);
  else if (exists) CopySecurity(file.Get(), resolved);
  DWORD writeError = 0;
  if (!WriteAll(file.Get(), bytes, writeError)) return abandon(writeError);
  if (!::FlushFileBuffers(file.Get())) return abandon(::GetLastError());

  // Another save or a reader that did not share deletion may hold the old file for a moment.
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(temporary.c_str(), resolved.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == kMoveAttempts) {
      return abandon(error);
    }
    ::Sleep(10);
  }
  return Status::Ok();
}

}  // namespace

Status ReadFilePrefix(const fs::path& path, std::size_t maxBytes, std::string& out, std::uintmax_t& totalSize) {
  out.clear();
  totalSize = 0;
  auto fail = [&](std::string_view verb, const std::string& what) {
    return Status::Fail("cannot " + std::string(verb) + " " + Display(path) + ": " + what);
  };
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    return fail("read", NotAFileReason(attributes));
  }
  const Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail("open", ErrorText(::GetLastError()));
  // Pipes and devices (CON, NUL, a named pipe) are no files.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return fail("read", "it is not a regular file");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) return fail("read", ErrorText(::GetLastError()));
  totalSize = static_cast<std::uintmax_t>(size.QuadPart);

  out.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes, totalSize)));
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (out.size() >= maxBytes) break;
      out.resize(std::min(maxBytes, std::max<std::size_t>(2 * out.size(), 4096)));
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(file.Get(), out.data() + got, want, &n, nullptr)) {
      const DWORD error = ::GetLastError();
      out.clear();
      return fail("read", ErrorText(error));
    }
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return Status::Ok();
}

// A folder's security decides, which only trying tells: a file made and deleted on closing.
bool MayCreateIn(const fs::path& folder) {
  const Handle probe(::CreateFileW((folder / RandomTemporaryName()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return static_cast<bool>(probe);
}

bool MayWrite(const fs::path& file) {
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  const Handle opened(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(opened);
}

TemporaryFileChoice DefaultTemporaryFileChoice() {
  return {true, [] { return fs::path(RandomTemporaryName()).string(); }};
}

Status WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  static const TemporaryFileChoice choice = DefaultTemporaryFileChoice();
  return WriteFileAtomically(path, bytes, choice);
}

Status WriteFileAtomically(const fs::path& path, std::string_view bytes, const TemporaryFileChoice& choice) {
  return Write(path, bytes, choice, nullptr);
}

Status WriteCopyAtomically(const fs::path& path, std::string_view bytes, const fs::path& original) {
  if (::GetFileAttributesW(original.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Status::Fail("cannot save " + Display(path) + ": " + ErrorText(::GetLastError()));
  }
  return Write(path, bytes, DefaultTemporaryFileChoice(), &original);
}

bool NoRoomLeftAt(const fs::path& path) {
  // Below a megabyte a database's next transaction or a library's next save may not fit.
  constexpr unsigned long long kNextToNothing = 1ull << 20;
  std::error_code ec;
  fs::path folder = fs::is_directory(path, ec) ? path : path.parent_path();
  if (folder.empty()) folder = fs::current_path(ec);
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return false;
  return available.QuadPart < kNextToNothing;
}

}  // namespace ws
