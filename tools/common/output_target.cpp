// Opening a tool's output by its name.
#include "tools/common/output_target.h"

namespace cutweave {

OutputFile OpenOutput(const std::string& name) {
  if (name == StandardOutputName) return OutputFile::StandardOutput();
  return OutputFile(name);
}

void WriteOutput(const std::string& name, std::string_view bytes) {
  OutputFile output = OpenOutput(name);
  output.Write(bytes);
  output.Commit();
}

}  // namespace cutweave
