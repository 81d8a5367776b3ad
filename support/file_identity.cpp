// Telling files apart by the file system's own identity of a file, or by resolved path before they exist.
#include "support/file_identity.h"

#include <filesystem>
#include <system_error>

#include "support/quoting.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;

// The path a name still to be made would take, with the links of its folders followed.
fs::path ResolvedPath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal();
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : resolved;
}

std::string Describe(const NamedFile& file) { return file.role + " " + Quoted(file.path); }

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const fs::file_status statusA = fs::status(a, error);
  const fs::file_status statusB = fs::status(b, error);
  if (fs::is_character_file(statusA) || fs::is_character_file(statusB)) return false;
  const bool existsA = fs::exists(statusA);
  const bool existsB = fs::exists(statusB);
  if (existsA != existsB) return false;
  if (!existsA) return ResolvedPath(a) == ResolvedPath(b);
  const bool same = fs::equivalent(a, b, error);
  return !error && same;
}

void CheckFilesApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    for (const NamedFile& input : inputs) {
      if (SameFile(outputs[o].path, input.path))
        throw FileClashError(Describe(outputs[o]) + " is the same file as " + Describe(input) +
                             ", which the run would overwrite.");
    }
    for (std::size_t earlier = 0; earlier < o; ++earlier) {
      if (SameFile(outputs[o].path, outputs[earlier].path))
        throw FileClashError(Describe(outputs[earlier]) + " and " + Describe(outputs[o]) +
                             " are the same file; give each output a name of its own.");
    }
  }
}

}  // namespace cutweave
