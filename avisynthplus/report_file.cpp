// The report written to the default file or to the one the call names.
#include "avisynthplus/report_file.h"

#include <vector>

#include "avisynthplus/messages.h"
#include "cutweave/report.h"
#include "support/file_identity.h"
#include "support/output_file.h"

namespace cutweave::avisynthplus {

void CheckReportApart(const CallArguments& arguments) {
  std::vector<NamedFile> inputs{{"first_scenes", arguments.firstScenes}, {"second_scenes", arguments.secondScenes}};
  if (arguments.firstTimestamps) inputs.push_back({"firsttimestamps", *arguments.firstTimestamps});
  if (arguments.secondTimestamps) inputs.push_back({"secondtimestamps", *arguments.secondTimestamps});
  try {
    CheckFilesApart(inputs, {{"report", arguments.report.value_or(ReportFileName)}});
  } catch (const FileClashError& error) {
    throw CallError(error.what());
  }
}

void WriteReport(std::span<const AlignedPair> pairs, const std::optional<std::string>& fileName) {
  if (!fileName) {
    WriteAlignmentReport(pairs);
    return;
  }
  const std::string text = AlignmentReportText(pairs);
  try {
    WriteWholeFile(*fileName, text);
  } catch (const OutputFileError& error) {
    DiscardOldContent(*fileName);
    throw CallError(error.what());
  }
}

}  // namespace cutweave::avisynthplus
