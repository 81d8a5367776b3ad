// Runs a command line under bash with each standard stream on an unnamed temporary file.
#include "tests/support/program_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Feeds a bash child from one temporary file and collects its output and errors in two others. The
// input is written before the spawn, and the outputs are read after the wait, when the shell has
// ended. Parent and child share each file's offset through the duplicated descriptors, so the
// parent reads and writes at explicit positions. The child inherits this process's environment
// through environ.
extern char** environ;

namespace cutweave::testing {
namespace {

// The error is a parameter because posix_spawnp returns its code instead of setting errno.
[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error) + ".");
}

// An unnamed file in the temporary folder, gone once closed.
class UnnamedFile {
 public:
  UnnamedFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) Fail("Cannot make a temporary file for a program's stream", errno);
  }
  ~UnnamedFile() { std::fclose(file_); }
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  int Descriptor() const { return ::fileno(file_); }

  // pwrite leaves the shared offset at 0, where the child starts reading; after a plain write it
  // would find itself at the end of the input. Short writes continue from `done`.
  void Write(std::string_view bytes) const {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t wrote = ::pwrite(Descriptor(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (wrote < 0 && errno != EINTR) Fail("Cannot write a program's standard input", errno);
      if (wrote > 0) done += static_cast<std::size_t>(wrote);
    }
  }

  // The child's writes have moved the shared offset, so each pread names its position, the number
  // of bytes gathered so far.
  std::string Contents() const {
    std::string bytes;
    char chunk[65536];
    for (;;) {
      const ssize_t got = ::pread(Descriptor(), chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail("Cannot read back a program's output", errno);
      if (got == 0) return bytes;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  std::FILE* file_;
};

// The spawn's file actions: `in`, `out` and `err` become the standard streams.
class StreamActions {
 public:
  StreamActions(const UnnamedFile& in, const UnnamedFile& out, const UnnamedFile& err) {
    ::posix_spawn_file_actions_init(&actions_);
    int stream = 0;
    for (const UnnamedFile* file : {&in, &out, &err}) ::posix_spawn_file_actions_adddup2(&actions_, file->Descriptor(), stream++);
    // Closed only after the three copies are made, so the command does not inherit a second
    // descriptor for each stream.
    for (const UnnamedFile* file : {&in, &out, &err}) ::posix_spawn_file_actions_addclose(&actions_, file->Descriptor());
  }
  ~StreamActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  StreamActions(const StreamActions&) = delete;
  StreamActions& operator=(const StreamActions&) = delete;

  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::string BuiltFile(std::string_view name) { return std::string(CUTWEAVE_BINARY_DIR "/bin/") + std::string(name); }

ProgramRun RunCommandLine(const std::string& commandLine, std::string_view input) {
  const UnnamedFile in, out, err;
  in.Write(input);
  const StreamActions actions(in, out, err);
  // The argument array needs mutable characters, hence local strings that outlive the spawn.
  std::string shell = "bash", option = "-c", line = commandLine;
  char* const arguments[] = {shell.data(), option.data(), line.data(), nullptr};
  pid_t child = 0;
  // An error here means bash itself did not start; a command that bash cannot find shows up as
  // exit status 127 instead.
  if (const int error = ::posix_spawnp(&child, "bash", actions.Get(), nullptr, arguments, environ); error != 0)
    Fail("Cannot start bash for \"" + commandLine + "\"", error);
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0) {
    if (errno != EINTR) Fail("Cannot wait for \"" + commandLine + "\"", errno);
  }
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.Contents(), err.Contents()};
}

ProgramRun RunProgram(std::string_view name, const std::string& arguments, std::string_view input) {
  // Nothing is quoted, so bash splits and expands `arguments`.
  return RunCommandLine(BuiltFile(name) + " " + arguments, input);
}

}  // namespace cutweave::testing
