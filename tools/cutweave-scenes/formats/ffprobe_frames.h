// What ffprobe's -show_frames output says of one frame, whatever its form, and how a video's frames become cuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/cutweave-scenes/cut_list.h"
#include "tools/cutweave-scenes/text_file.h"

namespace cutweave::scenes {

// The entries of one frame section that tell its stream and whether it starts a GOP.
struct FfprobeFrame {
  std::optional<bool> video;               // media_type is "video"
  std::optional<std::int64_t> streamIndex;  // stream_index
  std::optional<bool> keyFrame;             // key_frame
  std::optional<char> pictType;             // pict_type: I, P, B, S, i, p, b or ?
  bool keyFrameWithoutKey = false;          // key_frame was a bare 0 or 1, which stream_index can look like
};

// The name of a section that opens a line of compact or CSV output (frame,
// packet, stream, ...), which tells such output from other files.
bool IsFfprobeCompactSection(std::string_view name);

// A line "[NAME]" or "[/NAME]" of the default output.
struct FfprobeSectionTag {
  std::string_view name;
  bool closing;
};
std::optional<FfprobeSectionTag> FfprobeSectionTagOf(std::string_view line);

// Stores entry `key` of a frame when it is one of those above, read from line
// `index`; throws ToolError naming the line when its value is malformed. Other
// entries are ignored.
void SetFfprobeEntry(const TextFile& file, std::size_t index, std::string_view key, std::string_view value,
                     FfprobeFrame& frame);

enum class FrameValue {
  Taken,       // the value was the frame's next entry, or empty
  EndOfFrame,  // the name of a section inside the frame (side_data): the frame's own values are over
  Unreadable,  // no value of the entries that output without keys is read with
};

// Takes the next value of a frame printed without keys (-of csv, nk=1). Only
// the values of -show_entries frame=media_type,key_frame,pict_type (any of them,
// in ffprobe's order) tell by themselves which entry they are: a media type
// word, 0 or 1, a picture type letter. Any other entry, stream_index above all,
// would be a number taken for another, so it is Unreadable.
FrameValue TakeFfprobeValue(std::string_view value, FfprobeFrame& frame);

// What a line without keys was expected to hold, for messages.
inline constexpr std::string_view kFfprobeValuesExpected =
    "the values of -show_entries frame=media_type,key_frame,pict_type (output without keys is read only "
    "with these entries; for others keep the keys: -of compact, -of csv=nk=0 or -of json)";

// Turns the frame sections of an output, in output order, into the cuts of
// one video stream. ffprobe prints a video stream's frames as the decoder
// returns them, in presentation order, so the n-th video frame is frame n.
class FfprobeFrameCollector {
 public:
  explicit FfprobeFrameCollector(const TextFile& file) : file_(file) {}

  // The frame whose section starts on line `index`.
  void Add(const FfprobeFrame& frame, std::size_t index);

  // The cuts and frame count of the video stream with the most frames (a
  // cover picture is a video stream of one frame), with a warning when other
  // video streams were left out. Throws ToolError when the output holds no
  // video frames or does not tell them from audio frames.
  CutList Finish();

 private:
  struct StreamFrames {
    std::vector<std::int64_t> starts;
    std::int64_t count = 0;
    // What tells a bare key_frame from a bare stream_index in its place.
    bool bareKeyFrames = false;
    std::optional<bool> firstKeyFrame;
    bool keyFrameVaries = false;
    bool intraPictures = false;      // pict_type I
    bool predictedPictures = false;  // pict_type P, B, S, p or b
  };

  // Throws ToolError when the stream's bare key_frame values may be a stream_index.
  void CheckBareKeyFrames(const StreamFrames& stream) const;

  const TextFile& file_;
  // By stream_index; -1 for frames that do not give it.
  std::map<std::int64_t, StreamFrames> streams_;
  bool typedFrames_ = false;                    // a frame told its media type or picture type
  std::optional<std::size_t> firstUntypedLine_;  // the first frame that told neither
};

}  // namespace cutweave::scenes
