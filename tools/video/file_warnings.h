// Warnings about one video file, sent to the caller's sink or to standard error.
#pragma once

#include <functional>
#include <string>

namespace cutweave::video {

class FileWarnings {
 public:
  // An empty sink sends each warning to standard error as "warning: TEXT".
  FileWarnings(const std::string& path, std::function<void(const std::string&)> sink);

  // Sends one warning, prefixed with the quoted file name.
  void Warn(const std::string& text) const;

  // As Warn for the first `limit` calls; the next one says that more of the
  // same kind follow unreported; later ones are dropped, so that a badly
  // damaged file cannot flood the terminal.
  void WarnLimited(int& count, int limit, const std::string& text) const;

 private:
  std::string prefix_;
  std::function<void(const std::string&)> sink_;
};

}  // namespace cutweave::video
