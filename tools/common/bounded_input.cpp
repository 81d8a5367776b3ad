// One read loop for every text input, counting bytes and line lengths as they come.
#include "tools/common/bounded_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "support/quoting.h"

namespace cutweave {
namespace {

struct DescriptorCloser {
  int descriptor;
  ~DescriptorCloser() { ::close(descriptor); }
};

std::string CannotRead(const std::string& path, int error) {
  return "Cannot read " + Quoted(path) + ": " + std::strerror(error) + ".";
}

std::string TooLarge(const std::string& path, const InputReader& reader) {
  return "Cannot read " + Quoted(path) + ": it is larger than the " + std::to_string(MaxInputBytes >> 20) +
         " MiB that an input of " + std::string(reader.tool) + " may hold.";
}

}  // namespace

std::string ReadBoundedInput(const std::string& path, const InputReader& reader) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw InputError(CannotRead(path, errno));
  const DescriptorCloser closer{descriptor};
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) throw InputError(CannotRead(path, errno));
  if (S_ISDIR(status.st_mode)) throw InputError(CannotRead(path, EISDIR));
  // A regular file tells its size at once; anything else is held to the limits while it is read.
  if (S_ISREG(status.st_mode) && static_cast<std::uintmax_t>(status.st_size) > MaxInputBytes)
    throw InputError(TooLarge(path, reader));

  std::string content;
  std::size_t lineLength = 0;  // bytes since the last line end
  std::size_t lineNumber = 1;
  char chunk[1 << 16];
  while (true) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError(CannotRead(path, errno));
    if (got == 0) break;
    const std::string_view piece(chunk, static_cast<std::size_t>(got));
    if (content.size() + piece.size() > MaxInputBytes) throw InputError(TooLarge(path, reader));
    for (const char c : piece) {
      if (c == '\n' || c == '\r') {
        lineNumber += c == '\n' ? 1 : 0;
        lineLength = 0;
      } else if (++lineLength > MaxLineBytes && reader.lineLimit) {
        throw InputError(Quoted(path) + ", line " + std::to_string(lineNumber) + ": the line is longer than " +
                         std::to_string(MaxLineBytes >> 10) + " KiB, which no file that " + std::string(reader.tool) +
                         " " + std::string(reader.verb) + " has.");
      }
    }
    content.append(piece);
  }
  return content;
}

}  // namespace cutweave
