// Reading a scene list that is not a regular file once, within the input limit, into a private copy.
#include "tools/cutweave/scene_list_inputs.h"

#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "support/quoting.h"
#include "tools/common/input_limits.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

std::string CannotRead(const std::string& argument, const std::string& reason, std::string_view what) {
  return "Cannot read the " + std::string(what) + " " + Quoted(argument) + ": " + reason + ".";
}

std::string TooLarge(const std::string& argument, std::string_view what) {
  return CannotRead(argument, "it is larger than the " + std::to_string(MaxInputBytes >> 20) + " MiB that a " +
                                  std::string(what) + " may hold", what);
}

// Closes a descriptor unless it is kept.
struct Descriptor {
  int value = -1;
  ~Descriptor() {
    if (value >= 0) ::close(value);
  }
  // Hands the descriptor to the caller and leaves -1 behind, so the destructor no longer closes
  // it.
  int Release() { return std::exchange(value, -1); }
};

// Removes the private folder and the file in it however the copy ends.
struct PrivateFolder {
  fs::path path;
  ~PrivateFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Writes all of `size` bytes, or throws.
void WriteAll(int descriptor, const char* data, std::size_t size, const std::string& argument, std::string_view what) {
  while (size > 0) {
    const ssize_t wrote = ::write(descriptor, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0)
      throw CommandError("Cannot copy the " + std::string(what) + " " + Quoted(argument) + " to a temporary file: " +
                         std::strerror(errno) + ".");
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

}  // namespace

// The copies' paths lead through these descriptors, so this object must outlive every reading of a
// path that Readable gave out.
SceneListInputs::~SceneListInputs() {
  for (const Copy& copy : copies_) ::close(copy.descriptor);
}

std::string SceneListInputs::Readable(const std::string& argument, std::string_view what) {
  Descriptor input{::open(argument.c_str(), O_RDONLY | O_CLOEXEC)};
  if (input.value < 0) return argument;
  struct stat status {};
  if (::fstat(input.value, &status) != 0) throw CommandError(CannotRead(argument, std::strerror(errno), what));
  if (S_ISDIR(status.st_mode)) throw CommandError(CannotRead(argument, std::strerror(EISDIR), what));
  if (S_ISREG(status.st_mode)) {
    if (static_cast<std::uintmax_t>(status.st_size) > MaxInputBytes) throw CommandError(TooLarge(argument, what));
    return argument;
  }

  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  std::string folderTemplate = ((error ? fs::path("/tmp") : base) / "cutweave-XXXXXX").string();
  if (::mkdtemp(folderTemplate.data()) == nullptr)
    throw CommandError("Cannot make a temporary folder for the " + std::string(what) + " " + Quoted(argument) + ": " +
                       std::strerror(errno) + ".");
  const PrivateFolder folder{folderTemplate};
  Descriptor copy{::open((folder.path / "scenes.txt").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (copy.value < 0)
    throw CommandError("Cannot make a temporary file for the " + std::string(what) + " " + Quoted(argument) + ": " +
                       std::strerror(errno) + ".");

  std::size_t total = 0;
  char chunk[1 << 16];
  while (true) {
    const ssize_t got = ::read(input.value, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw CommandError(CannotRead(argument, std::strerror(errno), what));
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    if (total > MaxInputBytes) throw CommandError(TooLarge(argument, what));
    WriteAll(copy.value, chunk, static_cast<std::size_t>(got), argument, what);
  }
  const int kept = copy.Release();
  copies_.push_back({argument, "/proc/self/fd/" + std::to_string(kept), kept});
  return copies_.back().path;
}

std::string SceneListInputs::NamedAsGiven(std::string message) const {
  for (const Copy& copy : copies_) {
    // The closing quote keeps descriptor 1 from matching inside "/proc/self/fd/12".
    const std::string staged = "\"" + copy.path + "\"";
    const std::string given = Quoted(copy.argument);
    // The search resumes after the inserted name, so a name that itself holds the staged text
    // cannot make the loop endless.
    for (std::size_t at = message.find(staged); at != std::string::npos; at = message.find(staged, at + given.size()))
      message.replace(at, staged.size(), given);
  }
  return message;
}

}  // namespace cutweave
