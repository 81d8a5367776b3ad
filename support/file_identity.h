// Whether two names lead to one file, so that no output is written over an input or over another output.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace cutweave {

// A file a run reads or writes, and what it is to the run ("the scene list",
// "--map"), for messages.
struct NamedFile {
  std::string role;
  std::string path;
};

// An output that is the same file as an input or as another output; the
// message is a sentence naming both.
class FileClashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when `a` and `b` name one file: the same file for files that exist
// (links followed, so a link and its target are one), the same resolved path
// for names still to be made. Character devices (/dev/null given twice) take
// output without being replaced and are never one file with anything.
bool SameFile(const std::string& a, const std::string& b);

// Throws FileClashError naming both when an output is the same file as an
// input or as another output, before anything is written.
void CheckFilesApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace cutweave
