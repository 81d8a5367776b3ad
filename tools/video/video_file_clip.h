// Video files as source clips: frame-accurate access to one video stream, in display order, as YV12.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave::video {

// A frame size in pixels.
struct FrameSize {
  int width = 0;
  int height = 0;
};

struct VideoFileOptions {
  // The file's stream number (as FFmpeg lists them, from 0); -1 for its first video stream.
  int stream = -1;
  // Scale every frame to this size (libswscale, Lanczos); nothing keeps the
  // file's own size. Either size is made even, as YV12 needs, by dropping a
  // last odd row or column.
  std::optional<FrameSize> fitTo;
  // Decoder threads; 0 lets FFmpeg choose.
  int decoderThreads = 0;
  // Receives each warning as one sentence; when empty, warnings go to
  // standard error as "warning: SENTENCE".
  std::function<void(const std::string&)> warn;
  // What a variable frame rate means for the caller, told after "variable
  // frame rate; " in the file's warning; empty: that its frame numbers count
  // the stored frames in order, not time.
  std::string variableRateNote;
};

// A video file that cannot be opened, has no usable video stream or gives no
// picture; the message names the file and gives FFmpeg's own reason.
class VideoFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when this build decodes video files (it was built with FFmpeg's libraries).
bool VideoFilesSupported();

// Opens a source clip over a video stream of the file at `path`. Frame n is
// the n-th frame in display order, counted from 0; a number outside the file
// gives the nearest frame that exists, with one warning at the first such
// request. Frames are YV12; the clip has no audio. Opening scans the stream's
// packets and decodes its first frame, so a broken file fails here. Throws
// VideoFileError.
PClip OpenVideoFileClip(const std::string& path, const VideoFileOptions& options = {});

// The shape of one pixel on screen, as a fraction width / height.
struct PixelAspect {
  int numerator = 1;
  int denominator = 1;
};

// The pixel aspect ratio of a clip from OpenVideoFileClip, as its stream or
// codec says (a 720 x 576 broadcast of 16:9 pictures: 64:45); 1:1 for any
// other clip and for a file that says nothing.
PixelAspect PixelAspectOf(const PClip& clip);

// Tells a clip from OpenVideoFileClip the frames it will be asked for, in
// order, so that it decodes them on a thread of its own ahead of the
// requests; frames are served as before, whatever is asked. Does nothing for
// any other clip.
void DecodeAhead(const PClip& clip, std::vector<int> frames);

}  // namespace cutweave::video

namespace cutweave::video {

// When a video file's frames are shown: each frame's presentation timestamp,
// in display order, in units of timeBaseNumerator / timeBaseDenominator seconds.
struct FrameTimestamps {
  std::vector<std::int64_t> pts;
  std::int64_t timeBaseNumerator = 1;
  std::int64_t timeBaseDenominator = 1;
  bool variableRate = false;  // the frames' durations differ by more than timestamp rounding
};

// The timestamps of a clip that OpenVideoFileClip made; nothing for any
// other clip, or for a file whose frames have no distinct timestamps.
std::optional<FrameTimestamps> TimestampsOf(const PClip& clip);

}  // namespace cutweave::video
