// The HTML report and the contact sheet in a build without FFmpeg: they only say what they need.
#include <stdexcept>
#include <string>

#include "tools/cutweave/contact_sheet.h"
#include "tools/cutweave/html_report.h"
#include "tools/cutweave/thumbnails.h"

namespace cutweave {

// Every entry point here that would start a report or a sheet throws the same message before it
// looks at its arguments, so no folder is created and no frame fetched; a false result here lets a
// caller find out without catching that exception.
bool HtmlReportAvailable() { return false; }

void WriteHtmlReport(const std::filesystem::path&, const Alignment&, const PClip&, IScriptEnvironment&,
                     HtmlPageContext, Progress*) {
  throw std::runtime_error(std::string(HtmlNeedsFfmpegMessage));
}

HtmlReportFolder::HtmlReportFolder(std::filesystem::path, const Alignment&, const VideoInfo&, double,
                                   std::vector<std::string>) {
  throw std::runtime_error(std::string(HtmlNeedsFfmpegMessage));
}
bool HtmlReportFolder::Wants(int) const { return false; }
void HtmlReportFolder::Take(int, const VideoFrame&) {}
void HtmlReportFolder::WritePage(const Alignment&, HtmlPageContext, std::span<const RowPictureCheck>) {}

std::unique_ptr<ContactSheet> NewContactSheet(const std::filesystem::path&, const Alignment&, const VideoInfo&,
                                              double) {
  throw std::runtime_error(std::string(HtmlNeedsFfmpegMessage));
}

void WriteContactSheet(const std::filesystem::path&, const Alignment&, const PClip&, IScriptEnvironment&,
                       double) {
  throw std::runtime_error(std::string(HtmlNeedsFfmpegMessage));
}

// Returns normally in this build too, so its return says nothing about whether thumbnails are
// available; HtmlReportAvailable() answers that.
void CheckThumbnailsCanBeMade() {}

}  // namespace cutweave
