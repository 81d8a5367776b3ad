// The table of input formats and the recognition of a file's format.
#include "tools/cutweave-scenes/input_format.h"

#include <array>
#include <optional>

#include "tools/cutweave-scenes/formats/ffprobe_frames.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

constexpr std::array kFormats = {
    InputFormatInfo{InputFormat::AegisubKeyframes, "Aegisub keyframes v1",
                    "\"# keyframe format v1\", an fps line, then one keyframe per line"},
    InputFormatInfo{InputFormat::XvidPassLog, "XviD/SCXvid 2-pass log",
                    "\"# XviD 2pass stat file\" or \"# ffmpeg 2-pass log file, using xvid codec\"; "
                    "one line per frame, i marks a keyframe"},
    InputFormatInfo{InputFormat::X264Stats, "x264 2-pass stats",
                    "\"#options:\", then one line per frame; type:I marks a keyframe"},
    InputFormatInfo{InputFormat::QpFile, "x264/x265 QP file",
                    "\"FRAME TYPE [QP]\" per line; types I and K mark keyframes"},
    InputFormatInfo{InputFormat::PySceneDetectCsv, "PySceneDetect scene CSV",
                    "optional \"Timecode List:\" line, a header row, one row per scene from frame 1"},
    InputFormatInfo{InputFormat::TransNetScenes, "TransNetV2 scenes.txt",
                    "\"START END\" per line, from frame 0, END inclusive"},
    InputFormatInfo{InputFormat::ScdetDump, "ffmpeg scdet metadata dump",
                    "lavfi.scd.time=SECONDS on cut frames, by the frame:N before it or else with --fps"},
    InputFormatInfo{InputFormat::FfprobeSections, "ffprobe frames, default output",
                    "-show_frames: [FRAME] sections of key=value lines; key_frame=1 (without it pict_type=I) "
                    "marks a keyframe"},
    InputFormatInfo{InputFormat::FfprobeCompact, "ffprobe frames, compact or CSV",
                    "-show_frames -of compact or -of csv: a \"frame|...\" or \"frame,...\" line per frame"},
    InputFormatInfo{InputFormat::FfprobeJson, "ffprobe frames, JSON",
                    "-show_frames -of json: a \"frames\" array of objects"},
    InputFormatInfo{InputFormat::PlainCuts, "plain list of cut frames",
                    "one frame number per line, from 0 (or from 1 with --one-based)"},
};

// Headers that name their format on the first line.
struct HeaderRule {
  std::string_view prefix;
  InputFormat format;
};

constexpr std::array kHeaderRules = {
    HeaderRule{"# keyframe format v1", InputFormat::AegisubKeyframes},
    HeaderRule{"# XviD 2pass stat file", InputFormat::XvidPassLog},
    HeaderRule{"# ffmpeg 2-pass log file, using xvid codec", InputFormat::XvidPassLog},
    HeaderRule{"#options:", InputFormat::X264Stats},
    HeaderRule{"Timecode List:", InputFormat::PySceneDetectCsv},
    HeaderRule{"Scene Number,", InputFormat::PySceneDetectCsv},
    // The layout of PySceneDetect before 0.5, with 0-based frames and no end column.
    HeaderRule{"scene,timecode,frame", InputFormat::PySceneDetectCsv},
};

// scdet's metadata keys; a dump holds them on every frame (score) or on cut
// frames only (time), as the metadata filter, ffprobe or ffmpeg's log print them.
constexpr std::string_view kScdetKeyPrefix = "lavfi.scd.";

// Digits only: the shape of a frame number, whether or not it fits the
// readers' range, so that a number too large is reported by its reader.
bool LooksLikeFrameNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<InputFormat> FormatFromShape(std::string_view line) {
  const std::vector<std::string_view> fields = SplitBlanks(line);
  if (fields.empty() || !LooksLikeFrameNumber(fields[0])) return std::nullopt;
  if (fields.size() == 1) return InputFormat::PlainCuts;
  if (fields.size() == 2 && LooksLikeFrameNumber(fields[1])) return InputFormat::TransNetScenes;
  const bool typeLetter = fields[1].size() == 1 && std::string_view("IiKPpBb").find(fields[1][0]) != std::string_view::npos;
  if (typeLetter && fields.size() <= 3) return InputFormat::QpFile;
  return std::nullopt;
}

// ffprobe's outputs, by their first line: a section tag ("[FRAME]", "[STREAM]",
// ...) or, printed without section tags (nw=1), a frame's first entry, which
// the reader then refuses with its reason; "{"; a compact or CSV line opened
// by a section name. None of the other formats starts so.
std::optional<InputFormat> FfprobeFormatOf(std::string_view line) {
  if (FfprobeSectionTagOf(line)) return InputFormat::FfprobeSections;
  for (const std::string_view key : {"media_type=", "stream_index=", "key_frame=", "pict_type="}) {
    if (line.starts_with(key)) return InputFormat::FfprobeSections;
  }
  if (line.starts_with('{')) return InputFormat::FfprobeJson;
  const std::size_t end = line.find_first_of("|,");
  if (end != std::string_view::npos && IsFfprobeCompactSection(line.substr(0, end))) return InputFormat::FfprobeCompact;
  if (line == "frame") return InputFormat::FfprobeCompact;
  return std::nullopt;
}

}  // namespace

std::span<const InputFormatInfo> InputFormats() { return kFormats; }

std::string_view InputFormatName(InputFormat format) {
  for (const InputFormatInfo& info : kFormats) {
    if (info.format == format) return info.name;
  }
  return "unknown format";
}

InputFormat DetectInputFormat(const TextFile& file) {
  std::size_t first = 0;
  while (first < file.LineCount() && TrimBlanks(file.Line(first)).empty()) ++first;
  if (first == file.LineCount()) return InputFormat::PlainCuts;

  const std::string_view header = TrimBlanks(file.Line(first));
  for (const HeaderRule& rule : kHeaderRules) {
    if (header.starts_with(rule.prefix)) return rule.format;
  }
  for (std::size_t index = first; index < file.LineCount(); ++index) {
    if (file.Line(index).find(kScdetKeyPrefix) != std::string_view::npos) return InputFormat::ScdetDump;
  }
  if (const std::optional<InputFormat> format = FfprobeFormatOf(header)) return *format;
  if (const std::optional<InputFormat> format = FormatFromShape(header)) return *format;
  throw ToolError(UnknownFormatMessage(file.Path()));
}

}  // namespace cutweave::scenes
