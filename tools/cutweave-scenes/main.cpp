// cutweave-scenes: scene lists for Cutweave, detected in a video or converted from other tools' files.
#include <csignal>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "support/file_identity.h"

#include "tools/common/command_line_conventions.h"
#include "tools/common/diagnostics.h"
#include "tools/common/output_target.h"
#include "tools/common/progress_line.h"
#include "tools/common/signal_cleanup.h"
#include "tools/cutweave-scenes/convert.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/numbers.h"
#include "tools/cutweave-scenes/scene_starts.h"
#include "tools/cutweave-scenes/stats_file.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/cutweave-scenes/video.h"

namespace cutweave::scenes {
namespace {

// Goes in front of errors, usage errors and warnings, and names the tool in the progress line; the
// summary after detect carries its own copy of the name.
constexpr std::string_view ToolName = "cutweave-scenes";

constexpr const char* Synopsis =
    "usage: cutweave-scenes detect VIDEO [--threshold T] [--min-scene-len N|Ns] [--pulldown auto|on|off]\n"
    "                              [--stats FILE.csv] [-o FILE]\n"
    "       cutweave-scenes convert INPUT [--frames N | --video FILE] [--fps R] [--one-based] [-o FILE]\n"
    "Run \"cutweave-scenes --help\" for more.\n";

struct DetectCommand {
  std::string video;
  std::string threshold;       // checked after parsing; the default when not given
  std::string minSceneLength;  // likewise
  std::string pulldown = "auto";
  std::optional<std::string> stats;
  std::string output{StandardOutputName};
};

// The fields that convert's options are bound to. An optional stays empty when its option is left
// out, and RunConvert hands frames and video on in that state.
struct ConvertCommand {
  std::string input;
  std::optional<std::int64_t> frames;
  // Kept as text so that ParseFrameRate can take a fraction such as 24000/1001, which a numeric
  // option would refuse.
  std::optional<std::string> fps;
  std::optional<std::string> video;
  bool oneBased = false;
  std::string output{StandardOutputName};
};

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) PrintWarning(stderr, ToolName, warning);
}

// The threshold: one optional sign, decimal digits and an optional
// fraction, from 0 to 100. The command-line library would also take "nan",
// "1e2" or "0x10".
double ParseThreshold(const std::string& text) {
  // Empty text means that the option was not given. Returning here also keeps the reads of text[0]
  // below within the string.
  if (text.empty()) return DefaultThreshold;
  const std::string_view magnitude = std::string_view(text).substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
  const std::size_t point = magnitude.find('.');
  const auto allDigits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Both sides of a point need digits, so "+12.5" passes as "12" and "5", while "5." and ".5" do
  // not. Without a point, the substr up to npos checks the whole magnitude.
  const bool wellFormed = allDigits(magnitude.substr(0, point)) &&
                          (point == std::string_view::npos || allDigits(magnitude.substr(point + 1)));
  // from_chars takes the minus sign itself but not the plus sign.
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  double value = 0;
  if (wellFormed) std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
  // A minus sign is well formed, so "-5" gets this far and is refused by its value, whereas "-0"
  // passes. The exception is CLI11's own type, so Run reports it like any other parse error.
  if (!wellFormed || value < 0 || value > 100) throw CLI::ValidationError("--threshold", InvalidThresholdMessage(text));
  return value;
}

// Frames as a whole number from 1, or seconds as a number above 0 with an
// "s" after it.
MinSceneLength ParseMinSceneLength(const std::string& text) {
  if (text.empty()) return MinSceneLength{};
  MinSceneLength length;
  length.seconds = text.back() == 's';
  const std::string_view number = std::string_view(text).substr(0, text.size() - (length.seconds ? 1 : 0));
  const std::size_t point = number.find('.');
  const auto allDigits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  bool wellFormed = allDigits(number.substr(0, point)) &&
                    (point == std::string_view::npos || (length.seconds && allDigits(number.substr(point + 1))));
  if (wellFormed) {
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), length.value,
                                        std::chars_format::fixed);
    wellFormed = parsed.ec == std::errc{} && length.value > 0 && length.value <= 100000;
  }
  if (!wellFormed) throw CLI::ValidationError("--min-scene-len", InvalidMinSceneLengthMessage(text));
  return length;
}

PulldownMode ParsePulldown(const std::string& text) {
  if (text == "on") return PulldownMode::On;
  if (text == "off") return PulldownMode::Off;
  return PulldownMode::Auto;
}

// A video named FILE#N is the file FILE, unless a file of the whole name exists.
std::string VideoFilePath(const std::string& video) {
  const std::size_t hash = video.rfind('#');
  if (hash == std::string::npos || hash + 1 == video.size() || std::filesystem::exists(video)) return video;
  for (std::size_t k = hash + 1; k < video.size(); ++k) {
    if (video[k] < '0' || video[k] > '9') return video;
  }
  return video.substr(0, hash);
}

// The list written must not replace what it is made from, whatever links
// lead there, nor the statistics file the list or the video.
void CheckOutputApart(const std::string& output, std::vector<NamedFile> inputs,
                      const std::optional<std::string>& stats = std::nullopt) {
  std::vector<NamedFile> outputs;
  if (!output.empty() && output != StandardOutputName) outputs.push_back({"-o", output});
  if (stats) outputs.push_back({"--stats", *stats});
  if (!outputs.empty()) CheckFilesApart(inputs, outputs);
}

void RunDetect(const DetectCommand& command) {
  CheckOutputApart(command.output, {{"the video", VideoFilePath(command.video)}}, command.stats);
  std::vector<std::string> warnings;
  SceneStarts scenes;
  const auto progress =
      TerminalProgressLine(stderr, {.tool = std::string(ToolName), .action = "decoding frame", .estimatedTotal = true});
  {
    // The line is wiped before any other text goes to the terminal.
    const ProgressScope scope(progress.get());
    DetectOptions options;
    options.threshold = ParseThreshold(command.threshold);
    options.minSceneLength = ParseMinSceneLength(command.minSceneLength);
    options.pulldown = ParsePulldown(command.pulldown);
    options.progress = [&scope](std::int64_t decoded, std::int64_t expected) { scope.Update(decoded, expected); };
    Detection detection = DetectScenes(command.video, options);

    std::vector<std::int64_t> cuts;
    cuts.reserve(detection.cuts.size());
    for (const DetectedCut& cut : detection.cuts) cuts.push_back(cut.frame);
    warnings = std::move(detection.warnings);
    if (command.stats) WriteOutput(*command.stats, FormatStatistics(detection));
    scenes = MakeSceneStarts(std::move(cuts), detection.frameCount, warnings);
  }
  WriteOutput(command.output, FormatSceneList(scenes));
  // A terminal sees what came of the decoding, as the line stood there.
  if (progress) std::fprintf(stderr, "%s\n", DetectionSummary(scenes.frameCount, scenes.starts.size()).c_str());
  PrintWarnings(warnings);
}

void RunConvert(const ConvertCommand& command) {
  std::vector<NamedFile> inputs{{"the input", command.input}};
  if (command.video) inputs.push_back({"the video", VideoFilePath(*command.video)});
  CheckOutputApart(command.output, inputs);
  ConvertOptions options;
  options.frames = command.frames;
  options.video = command.video;
  options.oneBased = command.oneBased;
  if (command.fps) {
    options.fps = ParseFrameRate(*command.fps);
    if (!options.fps) throw ToolError(InvalidFpsMessage(*command.fps));
  }
  const ConvertResult result = Convert(TextFile::Load(command.input), options);
  WriteOutput(command.output, FormatSceneList(result.scenes));
  PrintWarnings(result.warnings);
}

// Built from the same table that recognition errors list their names from, so a new row there
// appears in both.
std::string FormatTable() {
  std::string table = "Formats (recognised from the file's header or the shape of its first line):\n";
  for (const InputFormatInfo& info : InputFormats()) {
    table += "  " + std::string(info.name) + ": " + std::string(info.description) + "\n";
  }
  return table;
}

std::string NumberText(double value) {
  char digits[32];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
  return std::string(digits, written.ptr);
}

std::string ThresholdHelp() {
  return "how many times its neighbours' change a frame's change must be to start a scene, 0 to 100 "
         "(default " + NumberText(DefaultThreshold) + ", chosen on generated and real versions with known cuts; "
         "lower finds more cuts, higher fewer)";
}

std::string MinSceneLengthHelp() {
  return "the shortest scene: N frames, or Ns seconds (default " + NumberText(DefaultMinSceneSeconds) +
         "s, chosen on generated and real versions with known cuts); a cut closer than that to the one before "
         "is dropped";
}

int Run(int argc, char** argv) {
  CLI::App app{
      "Writes scene lists for Cutweave: the frame count, then the first frame of every scene, one number a line.",
      "cutweave-scenes"};
  app.require_subcommand(1);
  FollowConventions(app, ToolName);

  DetectCommand detect;
  CLI::App* detectApp = app.add_subcommand("detect", "Detect the scenes of a video.");
  detectApp->add_option("VIDEO", detect.video, "the video file: FILE for its first video stream, FILE#N for its stream N")
      ->required();
  detectApp->add_option("--threshold,-t", detect.threshold, ThresholdHelp())->type_name("T");
  detectApp->add_option("--min-scene-len", detect.minSceneLength, MinSceneLengthHelp())->type_name("N|Ns");
  detectApp
      ->add_option("--pulldown", detect.pulldown,
                   "score telecined or interlaced video on its fields: auto (when one field of some frames "
                   "repeats, as pulldown repeats it), on or off (default auto)")
      ->check(CLI::IsMember({"auto", "on", "off"}))
      ->type_name("MODE");
  detectApp->add_option("--stats", detect.stats, "write every frame's scores and the verdict on it to this CSV file")
      ->type_name("FILE.csv");
  detectApp->add_option("-o,--output", detect.output, "where to write the scene list (default: standard output)");
  if (!VideoSupported()) detectApp->footer("This build has no FFmpeg libraries, so detect is unavailable.");

  ConvertCommand convert;
  CLI::App* convertApp = app.add_subcommand("convert", "Convert another tool's keyframe or scene file.");
  convertApp->add_option("INPUT", convert.input, "the file to convert")->required();
  CLI::Option* frames = convertApp
                            ->add_option("--frames", convert.frames,
                                         "the video's frame count, for formats that do not give it")
                            ->check(CLI::Range(std::int64_t{1}, std::int64_t{std::numeric_limits<std::int32_t>::max()}));
  convertApp->add_option("--video", convert.video, "a video (FILE or FILE#N) whose frames give the frame count")
      ->excludes(frames);
  convertApp->add_option("--fps", convert.fps, "frames per second (24000/1001, 23.976, 25), for scdet dumps");
  convertApp->add_flag("--one-based", convert.oneBased, "a plain list counts frames from 1");
  convertApp->add_option("-o,--output", convert.output, "where to write the scene list (default: standard output)");
  convertApp->footer(FormatTable());

  try {
    app.parse(argc, argv);
    if (detectApp->parsed()) {
      ParseThreshold(detect.threshold);
      ParseMinSceneLength(detect.minSceneLength);
    }
  } catch (const CLI::CallForHelp&) {
    // The help of the subcommand asked about, if any.
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return 0;
  } catch (const CLI::Error& error) {
    return PrintUsageError(stderr, ToolName, UsageErrorMessage(app, error), Synopsis);
  }
  if (detectApp->parsed()) RunDetect(detect);
  if (convertApp->parsed()) RunConvert(convert);
  return 0;
}

}  // namespace
}  // namespace cutweave::scenes

int main(int argc, char** argv) {
  // A file-size limit then fails the write with a message instead of killing the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C or SIGTERM midway leaves no temporary file behind.
  cutweave::RemoveTemporariesOnSignals();
  try {
    return cutweave::scenes::Run(argc, argv);
  } catch (const std::exception& error) {
    cutweave::PrintFailure(stderr, cutweave::scenes::ToolName, cutweave::FailureMessage(error));
    return cutweave::ExitFailure;
  }
}
