// Reading an input in its format, settling the frame count and making the scene starts.
#include "tools/cutweave-scenes/convert.h"

#include <algorithm>
#include <map>

#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"
#include "tools/cutweave-scenes/video.h"

namespace cutweave::scenes {

namespace {

CutList ReadCuts(const TextFile& file, InputFormat format, const ConvertOptions& options) {
  switch (format) {
    case InputFormat::AegisubKeyframes: return ReadAegisubKeyframes(file);
    case InputFormat::XvidPassLog: return ReadXvidPassLog(file);
    case InputFormat::X264Stats: return ReadX264Stats(file);
    case InputFormat::QpFile: return ReadQpFile(file);
    case InputFormat::PySceneDetectCsv: return ReadPySceneDetectCsv(file);
    case InputFormat::TransNetScenes: return ReadTransNetScenes(file);
    case InputFormat::ScdetDump: return ReadScdetDump(file, options.fps);
    case InputFormat::FfprobeSections: return ReadFfprobeSections(file);
    case InputFormat::FfprobeCompact: return ReadFfprobeCompact(file);
    case InputFormat::FfprobeJson: return ReadFfprobeJson(file);
    case InputFormat::PlainCuts: return ReadPlainCuts(file, options.oneBased);
  }
  throw ToolError(UnknownFormatMessage(file.Path()));
}

// The count the options give, or nullopt; --video is decoded only when asked for.
std::optional<std::int64_t> FrameCountFromOptions(const ConvertOptions& options) {
  if (options.frames) return options.frames;
  if (options.video) return CountVideoFrames(*options.video);
  return std::nullopt;
}

// The gap that most gaps between consecutive starts share, when the starts look like
// a fixed keyframe interval rather than cuts: at least kMinimumGaps gaps, and more
// than half of them equal. An encoder that also places keyframes at cuts restarts
// its interval there, which leaves a few shorter gaps among the equal ones; real
// cuts hardly ever repeat one distance for most of a list.
constexpr std::size_t kMinimumGaps = 3;

std::optional<std::int64_t> RegularInterval(const std::vector<std::int32_t>& starts) {
  if (starts.size() < kMinimumGaps + 1) return std::nullopt;
  std::map<std::int64_t, std::size_t> gapCounts;
  for (std::size_t i = 1; i < starts.size(); ++i) ++gapCounts[std::int64_t{starts[i]} - starts[i - 1]];
  const auto most = std::max_element(gapCounts.begin(), gapCounts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const std::size_t gaps = starts.size() - 1;
  if (most->second * 2 <= gaps) return std::nullopt;
  return most->first;
}

// ffprobe reads a finished video, whose encoding the user may not control.
bool IsFfprobeOutput(InputFormat format) {
  return format == InputFormat::FfprobeSections || format == InputFormat::FfprobeCompact ||
         format == InputFormat::FfprobeJson;
}

// A scene detector's cuts: no encoder's keyframe interval can be behind them.
bool IsDetectorOutput(InputFormat format) {
  return format == InputFormat::ScdetDump || format == InputFormat::PySceneDetectCsv ||
         format == InputFormat::TransNetScenes;
}

}  // namespace

ConvertResult Convert(const TextFile& file, const ConvertOptions& options) {
  ConvertResult result{DetectInputFormat(file), {}, {}};
  const std::string_view formatName = InputFormatName(result.format);
  if (options.fps && result.format != InputFormat::ScdetDump) {
    result.warnings.push_back(OptionIgnoredWarning("--fps", file.Path(), formatName));
  }
  if (options.oneBased && result.format != InputFormat::PlainCuts) {
    result.warnings.push_back(OptionIgnoredWarning("--one-based", file.Path(), formatName));
  }

  CutList cuts = ReadCuts(file, result.format, options);
  for (std::string& warning : cuts.warnings) result.warnings.push_back(std::move(warning));
  const std::optional<std::int64_t> given = FrameCountFromOptions(options);
  if (cuts.frameCount && given && *cuts.frameCount != *given) {
    throw ToolError(FrameCountConflictMessage(file.Path(), *cuts.frameCount, *given));
  }
  const std::optional<std::int64_t> frameCount = cuts.frameCount ? cuts.frameCount : given;
  if (!frameCount) throw ToolError(MissingFrameCountMessage(file.Path(), formatName));

  result.scenes = MakeSceneStarts(std::move(cuts.cuts), *frameCount, result.warnings);
  if (const std::optional<std::int64_t> interval = RegularInterval(result.scenes.starts)) {
    result.warnings.push_back(IsFfprobeOutput(result.format)    ? FfprobeKeyframeIntervalWarning(file.Path(), *interval)
                              : IsDetectorOutput(result.format) ? DetectedIntervalWarning(file.Path(), *interval)
                                                                : KeyframeIntervalWarning(file.Path(), *interval));
  }
  return result;
}

}  // namespace cutweave::scenes
