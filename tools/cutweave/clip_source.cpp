// Parsing of SOURCE texts and the opening of each kind of source.
#include "tools/cutweave/clip_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "support/quoting.h"
#include "host/video_frames.h"

namespace cutweave {
namespace {

// Turns a SOURCE text into a clip in two steps. ParseClipSource sorts the text into a test pattern
// or a video file and returns a variant; the pattern branch splits the text at its colons, fills a
// PatternFormat field by field and checks the finished format before returning it. OpenClipSource
// then visits the variant and makes the clip, so that a bad pattern text is reported before
// anything is opened.
constexpr std::string_view PatternWord = "pattern";

struct PixelTypeName {
  std::string_view name;
  int pixelType;
};
// The names must be in lower case, because ParsePixelType lowers only the text it compares with
// them. The message in ParsePattern lists them again by hand.
constexpr PixelTypeName PixelTypes[] = {
    {"yv12", VideoInfo::CS_YV12}, {"i420", VideoInfo::CS_I420},  {"yuy2", VideoInfo::CS_YUY2},
    {"rgb24", VideoInfo::CS_BGR24}, {"rgb32", VideoInfo::CS_BGR32},
};

// Keeps empty fields and returns at least one, so fields[0] exists even for an empty text: "a::b"
// gives "a", "" and "b". The fields are views into the text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t next = text.find(separator, at);
    fields.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return fields;
    at = next + 1;
  }
}

// A whole decimal number of digits alone (no sign, no spaces) that fits T.
template <typename T>
std::optional<T> ParseDigits(std::string_view text) {
  // from_chars alone would take "-5" for a signed T. The cast is needed because isdigit is
  // undefined for negative char values.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With digits alone left, this catches numbers too large for T, such as 99999999999 for a 32-bit
  // int.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> ParsePixelType(std::string_view text) {
  for (const auto& type : PixelTypes) {
    if (std::ranges::equal(text, type.name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return type.pixelType;
  }
  return std::nullopt;
}

// Writes to the format only once both numbers have passed. "640x" fails on its empty second field,
// and "640X360" stays one field because the separator is a small x.
void ParseSize(std::string_view source, std::string_view text, PatternFormat& format) {
  const auto fields = SplitFields(text, 'x');
  const auto width = fields.size() == 2 ? ParseDigits<int>(fields[0]) : std::nullopt;
  const auto height = fields.size() == 2 ? ParseDigits<int>(fields[1]) : std::nullopt;
  if (!width || !height || *width < 1 || *height < 1)
    throw ClipSourceError("The size " + Quoted(text) + " of " + Quoted(source) +
                          " is not WIDTHxHEIGHT with two whole numbers from 1 up.");
  format.width = *width;
  format.height = *height;
}

// Returns false instead of throwing, so that ParsePattern can word the message. "25" gives 25/1,
// and "50/2" is kept unreduced.
bool ParseFrameRate(std::string_view text, PatternFormat& format) {
  const auto fields = SplitFields(text, '/');
  if (fields.size() > 2) return false;
  const auto numerator = ParseDigits<unsigned>(fields[0]);
  const auto denominator = fields.size() == 2 ? ParseDigits<unsigned>(fields[1]) : std::optional<unsigned>(1);
  if (!numerator || !denominator || *numerator == 0 || *denominator == 0) return false;
  format.fps_numerator = *numerator;
  format.fps_denominator = *denominator;
  return true;
}

PatternSource ParsePattern(std::string_view text) {
  const auto fields = SplitFields(text, ':');
  PatternFormat format;  // the values of DefaultClipSource
  if (fields.size() >= 2) ParseSize(text, fields[1], format);
  // The first field not yet read; it moves on only past a recognised pixel type, so in
  // "pattern:640x360:25" field 2 is read as the rate.
  std::size_t next = 2;
  const bool hasPixelType = next < fields.size() && ParsePixelType(fields[next]);
  if (hasPixelType) format.pixel_type = *ParsePixelType(fields[next++]);
  if (next < fields.size() && !ParseFrameRate(fields[next], format)) {
    throw ClipSourceError(Quoted(fields[next]) + " in " + Quoted(text) + " is " +
                          (hasPixelType ? "not" : "neither a pixel type (yv12, i420, yuy2, rgb24, rgb32) nor") +
                          " a frame rate N or N/D of positive whole numbers.");
  }
  // A rate does not advance next, hence the + 1: "pattern:640x360:25:yv12" has four fields with
  // next at 2, and 3 < 4 refuses it.
  if (next + 1 < fields.size())
    throw ClipSourceError(Quoted(text) + " has more parts than pattern:WIDTHxHEIGHT[:PIXELTYPE][:FPS].");

  VideoInfo vi;
  vi.width = format.width;
  vi.height = format.height;
  vi.pixel_type = format.pixel_type;
  if (auto problem = FrameFormatProblem(vi, FRAME_ALIGN); !problem.empty())
    throw ClipSourceError(Quoted(text) + " cannot be made: " + problem);
  return PatternSource{format};
}

VideoFileSource ParseVideoFile(std::string_view text) {
  if (text.empty()) throw ClipSourceError("An empty SOURCE names neither a test pattern nor a video file.");
  return video::ParseVideoFileName(text);
}

}  // namespace

ClipSource ParseClipSource(std::string_view text) {
  // The colon matters: "patterns.avi" goes on as a video file, and so does "./pattern".
  if (text == PatternWord || text.starts_with(std::string(PatternWord) + ":")) return ParsePattern(text);
  if (!video::VideoFilesSupported()) {
    throw ClipSourceError(Quoted(text) + " is not a test pattern, and this build reads no video files.");
  }
  return ParseVideoFile(text);
}

// A new alternative of ClipSource does not compile until Opener has an overload for it. The id
// reaches patterns only, the other settings video files only.
PClip OpenClipSource(const ClipSource& source, const SourceOpening& opening) {
  struct Opener {
    const SourceOpening& opening;
    PClip operator()(const PatternSource& pattern) const { return MakePatternClip(pattern.format, opening.id); }
    PClip operator()(const VideoFileSource& file) const {
      video::VideoFileOptions options;
      options.stream = file.stream;
      options.fitTo = opening.fitTo;
      options.warn = opening.warn;
      options.variableRateNote = opening.variableRateNote;
      return video::OpenVideoFileClip(file.path, options);
    }
  };
  return std::visit(Opener{opening}, source);
}

PClip OpenClipSource(const ClipSource& source, int id) {
  SourceOpening opening;
  opening.id = id;
  return OpenClipSource(source, opening);
}

}  // namespace cutweave
