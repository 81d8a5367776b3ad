// cutweave-scenes: scene lists for Cutweave, detected in a video or converted from other tools' files.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/cutweave-scenes/convert.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/numbers.h"
#include "tools/cutweave-scenes/output_file.h"
#include "tools/cutweave-scenes/progress_line.h"
#include "tools/cutweave-scenes/scene_starts.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/cutweave-scenes/video.h"

namespace cutweave::scenes {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct DetectCommand {
  std::string video;
  double threshold = DefaultThreshold;
  std::string output{kStandardOutput};
};

struct ConvertCommand {
  std::string input;
  std::optional<std::int64_t> frames;
  std::optional<std::string> fps;
  std::optional<std::string> video;
  bool oneBased = false;
  std::string output{kStandardOutput};
};

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "cutweave-scenes: warning: %s\n", warning.c_str());
}

void RunDetect(const DetectCommand& command) {
  std::vector<std::string> warnings;
  SceneStarts scenes;
  {
    // The progress line is ended before any other text goes to the terminal.
    ProgressLine progress(stderr);
    DetectOptions options;
    options.threshold = command.threshold;
    options.progress = [&progress](std::int64_t decoded, std::int64_t expected) { progress.Update(decoded, expected); };
    Detection detection = DetectScenes(command.video, options);

    std::vector<std::int64_t> cuts;
    cuts.reserve(detection.cuts.size());
    for (const DetectedCut& cut : detection.cuts) cuts.push_back(cut.frame);
    warnings = std::move(detection.warnings);
    scenes = MakeSceneStarts(std::move(cuts), detection.frameCount, warnings);
    progress.Finish(detection.frameCount, scenes.starts.size());
  }
  WriteOutput(command.output, FormatSceneList(scenes));
  PrintWarnings(warnings);
}

void RunConvert(const ConvertCommand& command) {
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

std::string FormatTable() {
  std::string table = "Formats (recognised from the file's header or the shape of its first line):\n";
  for (const InputFormatInfo& info : InputFormats()) {
    table += "  " + std::string(info.name) + ": " + std::string(info.description) + "\n";
  }
  return table;
}

std::string ThresholdHelp() {
  char digits[32];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), DefaultThreshold);
  return "scdet's scene-change threshold, 0 to 100: a frame whose scene score is above it starts a scene "
         "(default " + std::string(digits, written.ptr) + ", chosen on real footage with known cuts; "
         "lower finds more cuts, higher fewer)";
}

int Run(int argc, char** argv) {
  CLI::App app{
      "Writes scene lists for Cutweave: the frame count, then the first frame of every scene, one number a line.",
      "cutweave-scenes"};
  app.require_subcommand(1);

  DetectCommand detect;
  CLI::App* detectApp = app.add_subcommand("detect", "Detect the scenes of a video with FFmpeg's scdet filter.");
  detectApp->add_option("VIDEO", detect.video, "the video file: FILE for its first video stream, FILE#N for its stream N")
      ->required();
  detectApp->add_option("--threshold,-t", detect.threshold, ThresholdHelp())->check(CLI::Range(0.0, 100.0));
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
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kExitUsage;
  }
  if (detectApp->parsed()) RunDetect(detect);
  if (convertApp->parsed()) RunConvert(convert);
  return 0;
}

}  // namespace
}  // namespace cutweave::scenes

int main(int argc, char** argv) {
  try {
    return cutweave::scenes::Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cutweave-scenes: %s\n", error.what());
    return cutweave::scenes::kExitFailure;
  }
}
