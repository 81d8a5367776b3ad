// A program run that job control stops at its first write to the terminal, for tests that act on a run midway.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cutweave::testing {

// Starts `program` with `arguments`, its standard error a terminal on which
// it may not write and its standard output /dev/null. The run is a
// background job of a session of its own, so the terminal's TOSTOP stops it
// with SIGTTOU at its first write there (a progress line, a warning): an
// event that comes when the run reaches that point, however fast or slow
// the machine. The constructor returns once the run has stopped or ended.
// `environment` ("NAME=VALUE" each) is added to the test's own. A run still
// stopped at destruction is killed.
class StoppedRun {
 public:
  StoppedRun(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {});
  ~StoppedRun();
  StoppedRun(const StoppedRun&) = delete;
  StoppedRun& operator=(const StoppedRun&) = delete;

  // Whether the run is stopped at its first write to the terminal, rather
  // than ended before it wrote there.
  bool Stopped() const;

  // Ends the stopped run with SIGKILL and waits for it; returns its wait
  // status. A run that had ended already gives the status it ended with.
  int Kill();

  // Sends `signal` to the stopped run and lets it go on, so that it meets
  // the signal before anything else; returns the wait status that follows
  // (a stop again when the run survived the signal and wrote once more).
  int Signal(int signal);

  // The wait status of a run that ended before it stopped, or of the killed run.
  int Status() const { return status_; }

 private:
  int ReadStatus();

  int terminal_ = -1;     // the terminal's controlling side, held open for the run's lifetime
  int reports_ = -1;      // the keeper's reports: the run's process id, then its wait statuses
  pid_t keeper_ = -1;     // the session leader that owns the terminal and waits for the run
  pid_t run_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace cutweave::testing
