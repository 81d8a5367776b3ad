// Source clips named on the command line: parsing a SOURCE and opening it as a clip.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "host/pattern_clip.h"
#include "host/plugin_interface.h"
#include "tools/video/video_file_clip.h"
#include "tools/video/video_file_name.h"

namespace cutweave {

// A test-pattern clip: "pattern" or "pattern:WIDTHxHEIGHT[:PIXELTYPE][:FPS]".
struct PatternSource {
  PatternFormat format;
};

// A video file: "FILE", or "FILE#N" for its stream N (numbered from 0, as
// FFmpeg lists them) when no file is named "FILE#N" itself.
using VideoFileSource = video::VideoFileName;

// What a SOURCE names. New kinds of source join as further alternatives.
using ClipSource = std::variant<PatternSource, VideoFileSource>;

// The SOURCE both clips get when none is given.
inline constexpr const char* DefaultClipSource = "pattern:640x360:yv12:25";

// A SOURCE that cannot be used; the message is a sentence naming the text at fault.
class ClipSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a SOURCE: a text starting "pattern" is a test pattern, anything else
// a video file (in a build with FFmpeg's libraries). Pixel types are yv12,
// i420, yuy2, rgb24 and rgb32 in any case, FPS is N or N/D; left-out parts
// take the default's values. Throws ClipSourceError for a pattern it cannot
// read, including sizes frames cannot have, and for any video file in a
// build without FFmpeg. Whether a file opens is told by OpenClipSource.
ClipSource ParseClipSource(std::string_view text);

// How a source is opened.
struct SourceOpening {
  int id = 1;  // a pattern's stamp: 1 for the first clip, 2 for the second
  std::optional<video::FrameSize> fitTo;  // a video file's frames are scaled to this size
  std::function<void(const std::string&)> warn;  // a video file's warnings (empty: standard error)
  std::string variableRateNote;  // what a variable frame rate means for the run (empty: the video reader's own words)
};

// The clip a SOURCE names. Throws video::VideoFileError for a video file that
// cannot be used.
PClip OpenClipSource(const ClipSource& source, const SourceOpening& opening);

// As above, with `id` as the pattern's stamp.
PClip OpenClipSource(const ClipSource& source, int id);

}  // namespace cutweave
