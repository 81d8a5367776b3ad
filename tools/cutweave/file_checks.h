// The files a run names, checked before the first byte of any output is written.
#pragma once

#include <string>
#include <vector>

namespace cutweave {

// A file the run reads or writes, and what it is to the run ("the scene
// list", "--map"), for messages.
struct NamedFile {
  std::string role;
  std::string path;
};

// Throws CommandError naming both when an output is the same file as an
// input or as another output: the same device and inode for files that
// exist, the same resolved path for those still to be made. Character
// devices (a /dev/null given twice) are never replaced and pass.
void CheckFilesApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

// Throws CommandError when `folder` exists and is not a directory.
void CheckIsFolderOrMissing(const NamedFile& folder);

}  // namespace cutweave
