// The HTML report in a build without FFmpeg: it only says what it needs.
#include <stdexcept>
#include <string>

#include "tools/cutweave/html_report.h"

namespace cutweave {

bool HtmlReportAvailable() { return false; }

void WriteHtmlReport(const std::filesystem::path&, const AlignmentSummary&, const PClip&, IScriptEnvironment&,
                     HtmlPageContext, FrameProgress*) {
  throw std::runtime_error(std::string(kHtmlNeedsFfmpegMessage));
}

}  // namespace cutweave
