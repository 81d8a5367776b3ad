// The wrapped write, fsync, close and rename: each fails once when armed for it, else calls the real one.
#include "tests/support/failing_file_calls.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

extern "C" {
// Stands between the code under test and four file calls, as the GNU linker's --wrap option
// arranges: a call to write lands in __wrap_write, and __real_write is the genuine one. Each
// wrapper asks Fails whether to report an error, which happens once for the armed call on a
// matching path. Arming is done by FailNextFileCall or, failing that, by an environment variable
// looked up at the first wrapped call.
ssize_t __real_write(int descriptor, const void* data, size_t size);
int __real_fsync(int descriptor);
int __real_close(int descriptor);
int __real_rename(const char* from, const char* to);
}

namespace cutweave::testing {
namespace {

// The call to fail, the errno it reports, and the text its path must contain; an empty pathPart
// fits every path.
struct ArmedFailure {
  FileCall call;
  int error;
  std::string pathPart;
};

std::optional<ArmedFailure> armed;
// Stays true after the failure, so later calls go through until FailNextFileCall arms again.
bool failed = false;
bool variableRead = false;

std::optional<ArmedFailure> FromVariable() {
  const char* text = std::getenv(FailFileCallVariable);
  if (text == nullptr) return std::nullopt;
  const std::string_view value(text);
  // "rename:report" splits into the call rename and the path part "report". Without a colon the
  // whole value is the call and the part is empty; an unknown call arms nothing.
  const std::size_t colon = value.find(':');
  const std::string_view name = value.substr(0, colon);
  const std::string part(colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1));
  if (name == "write") return ArmedFailure{FileCall::Write, ENOSPC, part};
  if (name == "fsync") return ArmedFailure{FileCall::Sync, ENOSPC, part};
  if (name == "close") return ArmedFailure{FileCall::Close, EIO, part};
  if (name == "rename") return ArmedFailure{FileCall::Rename, EIO, part};
  return std::nullopt;
}

std::string PathOf(int descriptor) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink(link, path, sizeof path);
  return length < 0 ? std::string() : std::string(path, static_cast<std::size_t>(length));
}

// Whether this call is the one to fail; it fails only once.
bool Fails(FileCall call, int descriptor, const char* path) {
  if (!variableRead) {
    variableRead = true;
    if (!armed) armed = FromVariable();
  }
  if (!armed || failed || armed->call != call) return false;
  // Standard input, output and error are left alone, so a test's own output cannot use up the
  // failure. Rename passes a path and skips this check.
  if (path == nullptr && descriptor <= STDERR_FILENO) return false;
  const std::string name = path != nullptr ? std::string(path) : PathOf(descriptor);
  // A path that does not match leaves the failure armed for a later call.
  if (name.find(armed->pathPart) == std::string::npos) return false;
  failed = true;
  // Set last, because the readlink in PathOf may change errno.
  errno = armed->error;
  return true;
}

}  // namespace

void FailNextFileCall(FileCall call, int error, std::string pathPart) {
  // Marks the variable as read, so an explicit request is never mixed with one from the
  // environment.
  variableRead = true;
  armed = ArmedFailure{call, error, std::move(pathPart)};
  failed = false;
}

bool FileCallFailed() { return failed; }

}  // namespace cutweave::testing

using cutweave::testing::FileCall;
using cutweave::testing::Fails;

extern "C" {

ssize_t __wrap_write(int descriptor, const void* data, size_t size) {
  if (Fails(FileCall::Write, descriptor, nullptr)) return -1;
  return __real_write(descriptor, data, size);
}

int __wrap_fsync(int descriptor) {
  if (Fails(FileCall::Sync, descriptor, nullptr)) return -1;
  return __real_fsync(descriptor);
}

int __wrap_close(int descriptor) {
  // A failed close still releases the descriptor, as the system's does.
  if (Fails(FileCall::Close, descriptor, nullptr)) {
    // The real close may overwrite errno, so the injected error is kept and put back.
    const int error = errno;
    __real_close(descriptor);
    errno = error;
    return -1;
  }
  return __real_close(descriptor);
}

int __wrap_rename(const char* from, const char* to) {
  // Matched by the target name. The real rename is not called, so both files stay as they were.
  if (Fails(FileCall::Rename, -1, to)) return -1;
  return __real_rename(from, to);
}

}
