// Standard output, or a temporary file renamed over the target once it is complete.
#include "tools/cutweave-scenes/output_file.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

// A temporary file made by mkstemp, closed and removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : target_(target) {
    const std::filesystem::path targetPath(target);
    const std::string pattern =
        (targetPath.parent_path() / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    name_.assign(pattern.begin(), pattern.end());
    name_.push_back('\0');
    // A throw here leaves nothing behind, as no file was made.
    descriptor_ = mkstemp(name_.data());
    if (descriptor_ < 0) Fail();
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  ~TemporaryFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!renamed_ && !name_.empty()) unlink(name_.data());
  }

  void Write(std::string_view text) {
    while (!text.empty()) {
      const ssize_t written = write(descriptor_, text.data(), text.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) Fail();
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // Makes the content durable, then puts the file in the target's place.
  void Commit() {
    // mkstemp makes the file private; a scene list gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(descriptor_, 0666 & ~mask) != 0) Fail();
    if (fsync(descriptor_) != 0) Fail();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0) Fail();
    if (std::rename(name_.data(), target_.c_str()) != 0) Fail();
    renamed_ = true;
  }

 private:
  [[noreturn]] void Fail() const { throw ToolError(CannotWriteMessage(target_, std::strerror(errno))); }

  std::string target_;      // the file to replace
  std::vector<char> name_;  // the temporary file's name, zero-terminated for mkstemp
  int descriptor_ = -1;     // open while writing
  bool renamed_ = false;    // whether the file now stands under the target's name
};

}  // namespace

void WriteOutput(const std::string& path, std::string_view text) {
  if (path == kStandardOutput) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      throw ToolError(CannotWriteMessage("standard output", std::strerror(errno)));
    }
    return;
  }
  TemporaryFile file(path);
  file.Write(text);
  file.Commit();
}

}  // namespace cutweave::scenes
