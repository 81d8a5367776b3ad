// Reading an input in its format, settling the frame count and making the scene starts.
#include "tools/cutweave-scenes/convert.h"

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
    case InputFormat::PlainCuts: return ReadPlainCuts(file, options.oneBased);
  }
  throw ToolError(UnknownFormatMessage(file.path()));
}

// The count the options give, or nullopt; --video is decoded only when asked for.
std::optional<std::int64_t> FrameCountFromOptions(const ConvertOptions& options) {
  if (options.frames) return options.frames;
  if (options.video) return CountVideoFrames(*options.video);
  return std::nullopt;
}

}  // namespace

ConvertResult Convert(const TextFile& file, const ConvertOptions& options) {
  ConvertResult result{DetectInputFormat(file), {}, {}};
  const std::string_view formatName = InputFormatName(result.format);
  if (options.fps && result.format != InputFormat::ScdetDump) {
    result.warnings.push_back(OptionIgnoredWarning("--fps", file.path(), formatName));
  }
  if (options.oneBased && result.format != InputFormat::PlainCuts) {
    result.warnings.push_back(OptionIgnoredWarning("--one-based", file.path(), formatName));
  }

  CutList cuts = ReadCuts(file, result.format, options);
  const std::optional<std::int64_t> given = FrameCountFromOptions(options);
  if (cuts.frameCount && given && *cuts.frameCount != *given) {
    throw ToolError(FrameCountConflictMessage(file.path(), *cuts.frameCount, *given));
  }
  const std::optional<std::int64_t> frameCount = cuts.frameCount ? cuts.frameCount : given;
  if (!frameCount) throw ToolError(MissingFrameCountMessage(file.path(), formatName));

  result.scenes = MakeSceneStarts(std::move(cuts.cuts), *frameCount, result.warnings);
  return result;
}

}  // namespace cutweave::scenes
