// The output file: target resolution, the temporary file beside it, buffered writes and the final rename.
#include "support/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "support/quoting.h"
#include "support/temporary_files.h"

namespace cutweave {
namespace {

// Large enough that a Y4M plane or a whole small file goes out in one call.
constexpr std::size_t BufferBytes = std::size_t{1} << 20;

// The most links followed from the name given to the file replaced, as the
// system's own limit for path resolution.
constexpr int MaxLinkHops = 40;

// Temporary names already taken by another writer are tried again this often.
constexpr int MaxNameTries = 100;

std::string FailureMessage(const std::string& name, int error) {
  return "Cannot write " + name + ": " + std::strerror(error) + ".";
}

#ifdef _WIN32

using FileStatus = struct _stat64;

int StatusOf(const std::string& path, FileStatus& status) { return _stat64(path.c_str(), &status); }
bool IsRegular(const FileStatus& status) { return (status.st_mode & _S_IFMT) == _S_IFREG; }
bool IsDirectory(const FileStatus& status) { return (status.st_mode & _S_IFMT) == _S_IFDIR; }
int ProcessId() { return _getpid(); }
int OpenNew(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
int OpenExisting(const std::string& path) { return _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT); }
long WriteSome(int descriptor, const char* data, std::size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _write(descriptor, data, chunk);
}
int Sync(int descriptor) { return _commit(descriptor); }
int Close(int descriptor) { return _close(descriptor); }
int KeepMode(int, const FileStatus&) { return 0; }
int Replace(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = EACCES;
  return -1;
}
int Remove(const std::string& path) { return _unlink(path.c_str()); }
int Truncate(const std::string& path) {
  const int descriptor = _open(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
  return descriptor < 0 ? -1 : _close(descriptor);
}
std::string ResolveLinks(const std::string& path) { return path; }
// MoveFileEx with MOVEFILE_WRITE_THROUGH returns once the rename is on disk.
int SyncDirectoryOf(const std::string&) { return 0; }
constexpr int StandardOutputDescriptor = 1;

#else

using FileStatus = struct stat;

int StatusOf(const std::string& path, FileStatus& status) { return ::stat(path.c_str(), &status); }
bool IsRegular(const FileStatus& status) { return S_ISREG(status.st_mode); }
bool IsDirectory(const FileStatus& status) { return S_ISDIR(status.st_mode); }
int ProcessId() { return static_cast<int>(::getpid()); }
// 0666: the process's umask then gives the file the usual permissions.
int OpenNew(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
int OpenExisting(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }
long WriteSome(int descriptor, const char* data, std::size_t size) { return ::write(descriptor, data, size); }
int Sync(int descriptor) { return ::fsync(descriptor); }
int Close(int descriptor) { return ::close(descriptor); }
int KeepMode(int descriptor, const FileStatus& old) { return ::fchmod(descriptor, old.st_mode & 07777); }
int Replace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()); }
int Remove(const std::string& path) { return ::unlink(path.c_str()); }
int Truncate(const std::string& path) { return ::truncate(path.c_str(), 0); }
constexpr int StandardOutputDescriptor = STDOUT_FILENO;

// A rename lives in the directory: without this sync a power loss may bring back the old name's file.
int SyncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  const int synced = ::fsync(descriptor);
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return synced;
}

// The file that `path` finally names: symbolic links are followed, each
// relative one from its own directory, so that the link itself stays.
std::string ResolveLinks(std::string path) {
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    std::string destination(link.data(), static_cast<std::size_t>(length));
    if (!destination.starts_with('/')) {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) destination = path.substr(0, slash + 1) + destination;
    }
    path = std::move(destination);
  }
  errno = ELOOP;
  return {};
}

#endif

// "DIR/.NAME.N-T" beside "DIR/NAME": hidden, and on the target's file system
// so that the rename cannot copy.
std::string TemporaryName(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  return target.substr(0, nameStart) + "." + target.substr(nameStart) + "." + std::to_string(ProcessId()) + "-" +
         std::to_string(counter.fetch_add(1) + attempt) + "-" + std::to_string(ticks % 1000000) + ".tmp";
}

}  // namespace

OutputFile::OutputFile(std::string target) : name_(Quoted(target)), target_(std::move(target)) {
  if (target_.empty()) throw OutputFileError("An output file needs a name.");
  FileStatus status{};
  const bool exists = StatusOf(target_, status) == 0;
  if (exists && IsDirectory(status)) Fail(EISDIR);
  if (exists && !IsRegular(status)) {
    descriptor_ = OpenExisting(target_);
    if (descriptor_ < 0) Fail(errno);
    return;
  }
  target_ = ResolveLinks(std::move(target_));
  if (target_.empty()) Fail(errno);
  for (unsigned attempt = 0; descriptor_ < 0; ++attempt) {
    const std::string name = TemporaryName(target_, attempt);
    descriptor_ = OpenNew(name);
    if (descriptor_ >= 0) temporary_ = name;
    if (descriptor_ < 0 && (errno != EEXIST || attempt + 1 >= MaxNameTries)) Fail(errno);
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(temporary_, error);
  note_ = NoteTemporary(error ? temporary_.c_str() : absolute.string().c_str(), false);
  if (exists && KeepMode(descriptor_, status) != 0) {
    const int failure = errno;
    Close(std::exchange(descriptor_, -1));
    Remove(std::exchange(temporary_, {}));
    ForgetTemporary(std::exchange(note_, -1));
    Fail(failure);
  }
}

OutputFile OutputFile::StandardOutput() {
  OutputFile out;
  out.name_ = "standard output";
  out.descriptor_ = StandardOutputDescriptor;
  out.ownsDescriptor_ = false;
  return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      note_(std::exchange(other.note_, -1)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      ownsDescriptor_(other.ownsDescriptor_),
      synced_(other.synced_),
      buffer_(std::move(other.buffer_)) {}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0 && ownsDescriptor_) Close(descriptor_);
  if (!temporary_.empty()) Remove(temporary_);
  ForgetTemporary(note_);
}

void OutputFile::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > BufferBytes) Flush();
  if (bytes.size() >= BufferBytes) {
    WriteOut(bytes);
    return;
  }
  // Taken at the first small write, so that a file written in one piece needs no buffer.
  if (buffer_.capacity() == 0) buffer_.reserve(BufferBytes);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::WriteLinkedTo(const std::string& durable, std::string_view bytes) {
  if (!LinkInstead(durable)) Write(bytes);
}

// Syncing a file costs a journal commit, several milliseconds on a busy disk;
// a file already durable on the target's file system needs only a new name.
bool OutputFile::LinkInstead(const std::string& durable) {
#ifdef _WIN32
  static_cast<void>(durable);
  return false;
#else
  struct stat wanted {}, given {};
  if (temporary_.empty() || !buffer_.empty() || ::fstat(descriptor_, &wanted) != 0 ||
      ::stat(durable.c_str(), &given) != 0 || !S_ISREG(given.st_mode))
    return false;
  std::string link;
  // Another file system (EXDEV) or one without hard links: the bytes are written out instead.
  for (unsigned attempt = 0; link.empty(); ++attempt) {
    const std::string name = TemporaryName(target_, attempt);
    if (::link(durable.c_str(), name.c_str()) == 0) link = name;
    else if (errno != EEXIST || attempt + 1 >= MaxNameTries) return false;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(link, error);
  const int note = NoteTemporary(error ? link.c_str() : absolute.string().c_str(), false);
  // The temporary took the permissions the target keeps; the new mode must be durable too.
  if ((given.st_mode & 07777) != (wanted.st_mode & 07777)) {
    const int descriptor = ::open(link.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool kept = descriptor >= 0 && ::fchmod(descriptor, wanted.st_mode & 07777) == 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0) ::close(descriptor);
    if (!kept) {
      ::unlink(link.c_str());
      ForgetTemporary(note);
      return false;
    }
  }
  Close(std::exchange(descriptor_, -1));
  Remove(std::exchange(temporary_, link));
  ForgetTemporary(std::exchange(note_, note));
  synced_ = true;
  return true;
#endif
}

void OutputFile::Commit() {
  Flush();
  // Devices and pipes have nothing to make durable, and some refuse to try.
  if (!temporary_.empty() && !synced_ && Sync(descriptor_) != 0) Fail(errno);
  if (ownsDescriptor_ && descriptor_ >= 0) {
    const int descriptor = std::exchange(descriptor_, -1);
    if (Close(descriptor) != 0) Fail(errno);
  }
  if (temporary_.empty()) return;
  if (Replace(temporary_, target_) != 0) Fail(errno);
  temporary_.clear();
  ForgetTemporary(std::exchange(note_, -1));
}

void OutputFile::CommitWithDirectory() {
  const bool renames = !temporary_.empty();
  Commit();
  if (renames && SyncDirectoryOf(target_) != 0) Fail(errno);
}

void OutputFile::Fail(int error) const { throw OutputFileError(FailureMessage(name_, error)); }

void OutputFile::Flush() {
  WriteOut(std::string_view(buffer_.data(), buffer_.size()));
  buffer_.clear();
}

void OutputFile::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = WriteSome(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing would loop for ever; the system calls it a full device.
    if (written <= 0) Fail(written == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The bytes go out as they are: copying them through the buffer first would
// only take and touch as much memory again.
void WriteWholeFile(const std::string& target, std::string_view bytes) {
  OutputFile file(target);
  file.WriteOut(bytes);
  file.Commit();
}

void DiscardOldContent(const std::string& target) noexcept {
  try {
    FileStatus status{};
    if (StatusOf(target, status) != 0 || !IsRegular(status)) return;
    const std::string file = ResolveLinks(target);
    if (file.empty()) return;
    if (Truncate(file) != 0) Remove(file);
  } catch (...) {
    // Only the link's name could not be built; nothing was touched.
  }
}

}  // namespace cutweave
