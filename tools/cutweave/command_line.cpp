// Command-line parsing with CLI11, and the checks of the values it cannot make itself.
#include "tools/cutweave/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/quoting.h"
#include "cutweave/alignment.h"
#include "tools/common/command_line_conventions.h"
#include "tools/common/diagnostics.h"
#include "tools/cutweave/picture_options.h"

namespace cutweave {
namespace {

constexpr const char* kSynopsis =
    "usage: cutweave FIRST_SCENES SECOND_SCENES [--skipcost N] [--mergecost N]\n"
    "                [--first-clip SOURCE] [--second-clip SOURCE] [--second-clip-size fit|native]\n"
    "                [--align-by frames|time|auto] [--first-fps R] [--second-fps R]\n"
    "                [--first-timestamps FILE] [--second-timestamps FILE]\n"
    "                [--pictures [--picture-weight N] [--refine N]]\n"
    "                [--y4m FILE|-] [--map FILE] [--html DIR] [--sheet FILE.png] [--plugin MODULE] [--quiet]\n"
    "Run \"cutweave --help\" for more.\n";

// A cost: one optional sign, then decimal digits and nothing else. CLI11's
// own conversion would read "010" as octal.
int ParseCost(const std::string& option, const std::string& text) {
  // This view without the sign serves the check alone; the conversion below reads from the text
  // itself.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Only one sign is removed, so "+-5" leaves "-5" and fails here. Without this check the
  // conversion would skip the plus sign and read -5.
  const bool wellFormed =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  // from_chars takes the minus sign itself but not the plus sign.
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* end = text.data() + text.size();
  int value = 0;
  // Starts as a failure, so that a malformed text ends in the same error as a number out of range.
  std::from_chars_result result{begin, std::errc::invalid_argument};
  if (wellFormed) result = std::from_chars(begin, end, value);
  // Catches overflow as well: "2147483648" is refused, while "-2147483648" fits because its minus
  // sign is part of what from_chars reads.
  if (result.ec != std::errc() || result.ptr != end)
    throw CLI::ValidationError(option, Quoted(text) + " is not a whole number from -2147483648 to 2147483647.");
  return value;
}

// A name given for a file must name one.
void CheckNotEmpty(const CLI::App& app, const std::string& option, const std::string& name) {
  // The count tells an option given with an empty name from one left out, whose name may be empty
  // as well.
  if (app.count(option) > 0 && name.empty()) throw CLI::ValidationError(option, "An empty name names no file.");
}

// ParseRate can refuse a text by returning false or by throwing TimingError; both become the same
// message under the option's name.
FrameRate ParseFrameRate(const std::string& option, const std::string& text) {
  FrameRate rate;
  bool read = false;
  try {
    read = ParseRate(text, rate.numerator, rate.denominator);
  } catch (const TimingError&) {
    read = false;
  }
  if (!read) throw CLI::ValidationError(option, Quoted(text) + " is not a frame rate N, N/D or N.DDD above zero.");
  return rate;
}

// Rewraps the error under the option's name, because the handlers in ParseCommandLine catch
// CLI11's errors and not ClipSourceError.
ClipSource ParseSource(const std::string& option, const std::string& text) {
  try {
    return ParseClipSource(text);
  } catch (const ClipSourceError& error) {
    throw CLI::ValidationError(option, error.what());
  }
}

// By time, a clip with nothing to time it by would take the default test
// pattern's 25 fps without a word, and every duration would be wrong.
void CheckEachClipHasARate(const CLI::App& app, const CutweaveOptions& options) {
  std::vector<std::string> untimed;
  for (const auto& [side, timing] : {std::pair{"first", &options.firstTiming}, std::pair{"second", &options.secondTiming}}) {
    const std::string prefix = std::string("--") + side;
    if (!timing->fps && timing->timestampFile.empty() && app.count(prefix + "-clip") == 0) untimed.push_back(side);
  }
  if (untimed.empty()) return;
  const bool both = untimed.size() == 2;
  const std::string side = untimed.front();
  const std::string sources =
      both ? "a video file (--first-clip, --second-clip), a frame rate (--first-fps, --second-fps) or a timestamp "
             "file (--first-timestamps, --second-timestamps)"
           : "a video file (--" + side + "-clip), a frame rate (--" + side + "-fps) or a timestamp file (--" + side +
                 "-timestamps)";
  throw CLI::ValidationError("--align-by", std::string("time needs ") + (both ? "each clip's" : "the " + side + " clip's") +
                                               " frame rate, and " + (both ? "neither clip has one" : "it has none") +
                                               ": give " + (both ? "each" : "it") + " " + sources + ".");
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app("Aligns the scene lists of two versions of a video by scene lengths, writes the alignment to "
               "\"cutweave.txt\" in the current directory and, with --y4m, the comparison clip of sample frames "
               "from both sides.",
               "cutweave");
  CutweaveOptions options;
  std::optional<std::string> skipcost, mergecost;
  std::string firstClip = DefaultClipSource, secondClip = DefaultClipSource;
  app.add_option("FIRST_SCENES", options.firstScenes, "Scene list of the first clip")->required();
  app.add_option("SECOND_SCENES", options.secondScenes, "Scene list of the second clip")->required();
  app.add_option("--skipcost", skipcost,
                 "Cost of a scene without counterpart (the plug-in's default: " + std::to_string(DefaultSkipCost) + ")")
      ->type_name("N");
  app.add_option("--mergecost", mergecost,
                 "Fixed cost of merging two neighbouring scenes (default: " + std::to_string(DefaultMergeCost) + ")")
      ->type_name("N");
  app.add_option("--first-clip", firstClip,
                 "The first clip: a video file FILE (its first video stream) or FILE#N (its stream N, numbered "
                 "from 0 as FFmpeg lists them), decoded frame by frame with FFmpeg's libraries into YV12" +
                     std::string(video::VideoFilesSupported() ? "" : " (not in this build, made without them)") +
                     "; or a test pattern: pattern or pattern:WIDTHxHEIGHT[:PIXELTYPE][:FPS] with PIXELTYPE yv12, "
                     "i420, yuy2, rgb24 or rgb32 and FPS N or N/D")
      ->type_name("SOURCE")
      ->capture_default_str();
  app.add_option("--second-clip", secondClip, "The second clip, as --first-clip")
      ->type_name("SOURCE")
      ->capture_default_str();
  std::string secondClipSize = "fit";
  app.add_option("--second-clip-size", secondClipSize,
                 "fit: a video file as second clip is scaled to the first clip's size (libswscale, Lanczos), so "
                 "that the comparison clip is uniform; native: it keeps its own size, which --y4m refuses when "
                 "it differs from the first clip's")
      ->type_name("fit|native")
      ->capture_default_str();
  app.add_option("--y4m", options.y4mPath, "Write the comparison clip as YUV4MPEG2 to FILE, or to standard output")
      ->type_name("FILE|-");
  app.add_option("--map", options.mapPath,
                 "Write the alignment as a remap file for other tools: JSON when FILE ends in .json, CSV otherwise")
      ->type_name("FILE");
  app.add_option("--html", options.htmlFolder,
                 "Write an HTML report (index.html, a path plot and thumbnails of the comparison frames) into DIR")
      ->type_name("DIR");
  app.add_option("--sheet", options.sheetPath,
                 "Write a contact sheet, one PNG picture with a cell per row: a sample of each side and the row's "
                 "number and kind on a band of its kind's colour")
      ->type_name("FILE.png");
  app.add_option("--plugin", options.pluginPath,
                 "The plug-in module to load (default: cutweave.so beside the program, else in the module folder "
                 "of its install)")
      ->type_name("MODULE");
  app.add_flag("--quiet", options.quiet, "Print nothing on success");
  FollowConventions(app, "cutweave");
  std::string alignBy = "frames";
  app.add_option("--align-by", alignBy,
                 "frames: a scene's length is its frame count; time: its duration, measured in frames of the first "
                 "clip, for versions at different frame rates or of variable rate; auto: either, chosen from the "
                 "lists' lengths at the clips' rates, and said")
      ->type_name("frames|time|auto")
      ->capture_default_str();
  std::optional<std::string> firstFps, secondFps;
  app.add_option("--first-fps", firstFps,
                 "The first clip's frame rate for --align-by time, N, N/D or N.DDD, in place of its source's")
      ->type_name("R");
  app.add_option("--second-fps", secondFps, "The second clip's frame rate, as --first-fps")->type_name("R");
  app.add_option("--first-timestamps", options.firstTiming.timestampFile,
                 "The first clip's frame times for --align-by time: a Matroska timestamp file, format v1 or v2")
      ->type_name("FILE");
  app.add_option("--second-timestamps", options.secondTiming.timestampFile,
                 "The second clip's frame times, as --first-timestamps")
      ->type_name("FILE");
  PictureOptionTexts pictureTexts;
  AddPictureOptions(app, options, pictureTexts);

  try {
    app.parse(argc, argv);
    if (skipcost) options.skipcost = ParseCost("--skipcost", *skipcost);
    if (mergecost) options.mergecost = ParseCost("--mergecost", *mergecost);
    options.firstClip = ParseSource("--first-clip", firstClip);
    options.secondClip = ParseSource("--second-clip", secondClip);
    if (secondClipSize != "fit" && secondClipSize != "native") {
      throw CLI::ValidationError("--second-clip-size", Quoted(secondClipSize) + " is neither fit nor native.");
    }
    options.secondClipNative = secondClipSize == "native";
    for (const auto& [option, name] : {std::pair{"FIRST_SCENES", &options.firstScenes},
                                       std::pair{"SECOND_SCENES", &options.secondScenes},
                                       std::pair{"--y4m", &options.y4mPath}, std::pair{"--map", &options.mapPath},
                                       std::pair{"--html", &options.htmlFolder},
                                       std::pair{"--plugin", &options.pluginPath}}) {
      CheckNotEmpty(app, option, *name);
    }
    if (alignBy != "frames" && alignBy != "time" && alignBy != "auto") {
      throw CLI::ValidationError("--align-by", Quoted(alignBy) + " is none of frames, time and auto.");
    }
    options.alignByTime = alignBy == "time";
    options.alignByAuto = alignBy == "auto";
    if (firstFps) options.firstTiming.fps = ParseFrameRate("--first-fps", *firstFps);
    if (secondFps) options.secondTiming.fps = ParseFrameRate("--second-fps", *secondFps);
    const bool timingGiven = firstFps || secondFps || !options.firstTiming.timestampFile.empty() ||
                             !options.secondTiming.timestampFile.empty();
    if (timingGiven && !options.alignByTime && !options.alignByAuto) {
      throw CLI::ValidationError("--align-by",
                                 "frame rates and timestamp files are used only with --align-by time or auto.");
    }
    if (options.alignByTime) CheckEachClipHasARate(app, options);
    ReadPictureOptions(pictureTexts, options);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), out);
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion& version) {
    std::fprintf(out, "%s\n", version.what());
    return {std::nullopt, 0};
  } catch (const CLI::Error& error) {
    return {std::nullopt, PrintUsageError(err, "cutweave", UsageErrorMessage(app, error), kSynopsis)};
  }
  return {std::move(options), 0};
}

}  // namespace cutweave
