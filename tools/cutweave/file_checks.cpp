// Telling files apart by device and inode, or by resolved path before they exist.
#include "tools/cutweave/file_checks.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "align/quoting.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

// What decides whether two names mean one file. Either the device and inode numbers or the
// resolved path is filled in, depending on `exists`.
struct FileIdentity {
  bool exists = false;
  bool device = false;  // a character device, which takes output without being replaced
  dev_t deviceNumber = 0;
  ino_t inode = 0;
  std::filesystem::path resolved;  // for a file still to be made

  // Devices are let through before anything is compared, since two uses of /dev/null would
  // otherwise match by inode. A file that exists never equals one that does not.
  bool SameFile(const FileIdentity& other) const {
    if (device || other.device) return false;
    if (exists != other.exists) return false;
    if (exists) return deviceNumber == other.deviceNumber && inode == other.inode;
    return resolved == other.resolved;
  }
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat status {};
  // stat follows symbolic links, so a link and its target count as one file, as do two hard links.
  // Any failure of stat leads to the comparison by path.
  if (::stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = S_ISCHR(status.st_mode);
    identity.deviceNumber = status.st_dev;
    identity.inode = status.st_ino;
    return identity;
  }
  std::error_code error;
  // Resolves links in the part of the path that exists and tidies the rest, so "new/../map.csv"
  // and "map.csv" come out equal.
  identity.resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  // If resolving fails, the path is only tidied as text, without following links.
  if (error) identity.resolved = std::filesystem::absolute(path).lexically_normal();
  return identity;
}

std::string Describe(const NamedFile& file) { return file.role + " " + Quoted(file.path); }

}  // namespace

// Inputs are not compared with each other: reading one file twice does no harm.
void CheckFilesApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  std::vector<FileIdentity> inputIdentities;
  for (const NamedFile& input : inputs) inputIdentities.push_back(IdentityOf(input.path));
  std::vector<FileIdentity> outputIdentities;
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    const FileIdentity identity = IdentityOf(outputs[o].path);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (identity.SameFile(inputIdentities[i]))
        throw CommandError(Describe(outputs[o]) + " is the same file as " + Describe(inputs[i]) +
                           ", which the run would overwrite.");
    }
    // Looking only at earlier outputs compares each pair once and keeps an output from matching
    // itself.
    for (std::size_t earlier = 0; earlier < o; ++earlier) {
      if (identity.SameFile(outputIdentities[earlier]))
        throw CommandError(Describe(outputs[earlier]) + " and " + Describe(outputs[o]) +
                           " are the same file; give each output a name of its own.");
    }
    outputIdentities.push_back(identity);
  }
}

// A path that is missing, or whose status cannot be read, passes here.
void CheckIsFolderOrMissing(const NamedFile& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder.path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
    throw CommandError(Describe(folder) + " is a file, not a folder.");
}

}  // namespace cutweave
