// Writes the HTML report folder: index.html and a thumbnail of every distinct frame the comparison clip serves.
#pragma once

#include <filesystem>
#include <string_view>

#include "cutweave/alignment.h"
#include "host/plugin_interface.h"
#include "tools/common/progress_line.h"
#include "tools/cutweave/html_page.h"

namespace cutweave {

// What --html says in a build without FFmpeg's libraries.
inline constexpr std::string_view HtmlNeedsFfmpegMessage =
    "--html and --sheet need FFmpeg's libraries (libavcodec and libswscale), and this build of cutweave has none.";

// Whether this build can write HTML reports and contact sheets.
bool HtmlReportAvailable();

// The file name of the page inside the report folder.
inline constexpr std::string_view HtmlPageName = "index.html";

// The width of every thumbnail in pixels; the height follows the first clip's shape.
inline constexpr int ThumbnailWidth = 128;

// Creates `folder` if needed and writes the page and, under "thumbs/", one
// JPEG file per distinct frame that the comparison clip serves for the rows'
// output frames 8k to 8k + 7 (the same source frame is fetched and written
// once), named after the frame and a digest of its picture. Every file is
// written whole (see OutputFile), the thumbnails before the page, and the
// thumbnails of an earlier run that the new page does not show are removed
// afterwards, so a reader sees the old page with its pictures or the new one
// with its own. `comparison` is the clip that the rows' alignment produced; its
// frames are fetched through `env`. Throws std::runtime_error naming the
// folder or file that cannot be written, AvisynthError when the clip refuses
// a frame, and a std::runtime_error with HtmlNeedsFfmpegMessage when
// HtmlReportAvailable() is false. `progress`, when given, hears of every
// output frame dealt with and of the end.
void WriteHtmlReport(const std::filesystem::path& folder, const Alignment& summary, const PClip& comparison,
                     IScriptEnvironment& env, HtmlPageContext context, Progress* progress = nullptr);

}  // namespace cutweave
