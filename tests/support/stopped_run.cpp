// The stopped run: a keeper process leads a session on a new pseudo-terminal
// and runs the program in a background process group under it.
//
// The run's group must not be orphaned (a member's parent in another group
// of the same session) or the kernel answers its write with EIO instead of
// stopping it; so the keeper, in the foreground group, is its parent, waits
// for it and passes each wait status back through a pipe.
#include "tests/support/stopped_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace cutweave::testing {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno) + ".");
}

bool WriteAll(int descriptor, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t wrote = ::write(descriptor, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Runs in the forked keeper; only calls that are safe after fork.
[[noreturn]] void Keep(const char* terminalName, char* const* argv, char* const* envp, int reports) {
  if (::setsid() < 0) ::_exit(120);
  const int terminal = ::open(terminalName, O_RDWR);
  if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) ::_exit(121);
  termios modes{};
  if (::tcgetattr(terminal, &modes) != 0) ::_exit(122);
  modes.c_lflag |= TOSTOP;
  if (::tcsetattr(terminal, TCSANOW, &modes) != 0) ::_exit(123);
  const pid_t run = ::fork();
  if (run < 0) ::_exit(124);
  if (run == 0) {
    ::setpgid(0, 0);
    const int nothing = ::open("/dev/null", O_WRONLY);
    if (nothing < 0 || ::dup2(nothing, STDOUT_FILENO) < 0 || ::dup2(terminal, STDERR_FILENO) < 0) ::_exit(125);
    ::signal(SIGTTOU, SIG_DFL);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  // Both sides set the group, so that it exists before either goes on.
  ::setpgid(run, run);
  if (!WriteAll(reports, &run, sizeof run)) ::_exit(126);
  for (;;) {
    int status = 0;
    if (::waitpid(run, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(126);
    }
    if (!WriteAll(reports, &status, sizeof status)) ::_exit(126);
    if (!WIFSTOPPED(status)) ::_exit(0);
  }
}

}  // namespace

StoppedRun::StoppedRun(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = environment;
  // The settings come first: the first of two entries of one name is the one a program sees.
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  for (char** setting = environ; *setting != nullptr; ++setting) envp.push_back(*setting);
  envp.push_back(nullptr);

  terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) Fail("Cannot make a terminal");
  const std::string terminalName = ::ptsname(terminal_);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) Fail("Cannot make a pipe");
  keeper_ = ::fork();
  if (keeper_ < 0) Fail("Cannot start a process");
  if (keeper_ == 0) {
    ::close(pipe[0]);
    Keep(terminalName.c_str(), argv.data(), envp.data(), pipe[1]);
  }
  ::close(pipe[1]);
  reports_ = pipe[0];
  for (std::size_t got = 0; got < sizeof run_;) {
    const ssize_t read = ::read(reports_, reinterpret_cast<char*>(&run_) + got, sizeof run_ - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) throw std::runtime_error("The run's keeper ended before starting the run.");
    got += static_cast<std::size_t>(read);
  }
  status_ = ReadStatus();
  ended_ = !WIFSTOPPED(status_);
}

StoppedRun::~StoppedRun() {
  if (!ended_ && run_ > 0) ::kill(run_, SIGKILL);
  if (reports_ >= 0) ::close(reports_);
  if (keeper_ > 0) {
    int ignored = 0;
    while (::waitpid(keeper_, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
  if (terminal_ >= 0) ::close(terminal_);
}

bool StoppedRun::Stopped() const { return !ended_ && WIFSTOPPED(status_) && WSTOPSIG(status_) == SIGTTOU; }

int StoppedRun::Kill() {
  if (ended_) return status_;
  ::kill(run_, SIGKILL);
  do {
    status_ = ReadStatus();
  } while (WIFSTOPPED(status_));
  ended_ = true;
  return status_;
}

int StoppedRun::Signal(int signal) {
  if (ended_) return status_;
  ::kill(run_, signal);
  ::kill(run_, SIGCONT);
  status_ = ReadStatus();
  ended_ = !WIFSTOPPED(status_);
  return status_;
}

int StoppedRun::ReadStatus() {
  int status = 0;
  for (std::size_t got = 0; got < sizeof status;) {
    const ssize_t read = ::read(reports_, reinterpret_cast<char*>(&status) + got, sizeof status - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) throw std::runtime_error("The run's keeper ended without saying how the run ended.");
    got += static_cast<std::size_t>(read);
  }
  return status;
}

}  // namespace cutweave::testing
