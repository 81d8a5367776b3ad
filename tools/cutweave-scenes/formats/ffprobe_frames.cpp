// Reading the entries of ffprobe's frame sections and choosing the scene starts of one video stream.
#include "tools/cutweave-scenes/formats/ffprobe_frames.h"

#include <algorithm>
#include <array>

#include "tools/cutweave-scenes/formats/line_parsing.h"
#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/numbers.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

// av_get_picture_type_char's letters; SI, SP and BI print as i, p and b.
constexpr std::string_view kPictureTypes = "IPBSipb?";

// The media types ffprobe names.
constexpr std::array<std::string_view, 6> kMediaTypes = {"video", "audio", "subtitle", "data", "attachment", "unknown"};

bool IsMediaType(std::string_view text) {
  return std::find(kMediaTypes.begin(), kMediaTypes.end(), text) != kMediaTypes.end();
}

std::optional<char> PictureType(std::string_view text) {
  if (text.size() != 1 || kPictureTypes.find(text[0]) == std::string_view::npos) return std::nullopt;
  return text[0];
}

std::optional<bool> KeyFrameFlag(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

// A section name as ffprobe prints it without keys: side_data, logs, ...
bool IsSectionName(std::string_view text) {
  return text.size() > 1 && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos;
}

// The sections that ffprobe prints at the top level, as compact and CSV name them.
constexpr std::array<std::string_view, 12> kTopSections = {
    "frame",  "packet",  "subtitle", "stream",          "stream_group",    "format",
    "program", "chapter", "error",   "program_version", "library_version", "pixel_format"};

}  // namespace

bool IsFfprobeCompactSection(std::string_view name) {
  return std::find(kTopSections.begin(), kTopSections.end(), name) != kTopSections.end();
}

std::optional<FfprobeSectionTag> FfprobeSectionTagOf(std::string_view line) {
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return std::nullopt;
  std::string_view name = line.substr(1, line.size() - 2);
  const bool closing = name.starts_with('/');
  if (closing) name.remove_prefix(1);
  if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string_view::npos) {
    return std::nullopt;
  }
  return FfprobeSectionTag{name, closing};
}

void SetFfprobeEntry(const TextFile& file, std::size_t index, std::string_view key, std::string_view value,
                     FfprobeFrame& frame) {
  if (key == "media_type") {
    frame.video = value == "video";
  } else if (key == "stream_index") {
    frame.streamIndex = FrameNumberOrThrow(file, index, value, "a stream number after stream_index=");
  } else if (key == "key_frame") {
    frame.keyFrame = KeyFrameFlag(value);
    if (!frame.keyFrame) ThrowBadLine(file, index, "key_frame=0 or key_frame=1");
  } else if (key == "pict_type") {
    frame.pictType = PictureType(value);
    if (!frame.pictType) ThrowBadLine(file, index, "a picture type (I, P, B, S, i, p, b or ?) after pict_type=");
  }
}

FrameValue TakeFfprobeValue(std::string_view value, FfprobeFrame& frame) {
  if (value.empty()) return FrameValue::Taken;
  // Each entry may follow only those before it in ffprobe's order.
  if (!frame.video && !frame.keyFrame && !frame.pictType && IsMediaType(value)) {
    frame.video = value == "video";
    return FrameValue::Taken;
  }
  if (!frame.keyFrame && !frame.pictType) {
    if (const std::optional<bool> key = KeyFrameFlag(value)) {
      frame.keyFrame = key;
      frame.keyFrameWithoutKey = true;
      return FrameValue::Taken;
    }
  }
  if (!frame.pictType) {
    if (const std::optional<char> type = PictureType(value)) {
      frame.pictType = type;
      return FrameValue::Taken;
    }
  }
  if (IsSectionName(value) && !IsMediaType(value)) return FrameValue::EndOfFrame;
  return FrameValue::Unreadable;
}

void FfprobeFrameCollector::Add(const FfprobeFrame& frame, std::size_t index) {
  // ffprobe prints pict_type for video frames only, so a frame with one is
  // video; a frame that tells neither is an audio frame when others tell.
  if (!frame.video && !frame.pictType) {
    if (!firstUntypedLine_) firstUntypedLine_ = index;
    return;
  }
  typedFrames_ = true;
  if (!frame.video.value_or(true)) return;
  if (!frame.keyFrame && !frame.pictType) {
    ThrowBadLine(file_, index, "a video frame with key_frame or pict_type (-show_entries frame=key_frame,pict_type)");
  }
  StreamFrames& stream = streams_[frame.streamIndex.value_or(-1)];
  // key_frame is the decoder's own word that a GOP starts here (an IDR or a
  // recovery point); pict_type=I also marks I frames within a GOP, such as
  // x264's non-IDR i frames, which are no more cuts than any other frame.
  const bool start = frame.keyFrame ? *frame.keyFrame : *frame.pictType == 'I';
  if (start) stream.starts.push_back(stream.count);
  ++stream.count;
  if (frame.keyFrame) {
    stream.bareKeyFrames = stream.bareKeyFrames || frame.keyFrameWithoutKey;
    if (!stream.firstKeyFrame) stream.firstKeyFrame = frame.keyFrame;
    stream.keyFrameVaries = stream.keyFrameVaries || *stream.firstKeyFrame != *frame.keyFrame;
  }
  if (frame.pictType) {
    stream.intraPictures = stream.intraPictures || *frame.pictType == 'I';
    stream.predictedPictures =
        stream.predictedPictures || std::string_view("PBSpb").find(*frame.pictType) != std::string_view::npos;
  }
}

void FfprobeFrameCollector::CheckBareKeyFrames(const StreamFrames& stream) const {
  // Without keys, -show_entries frame=media_type,stream_index,pict_type prints
  // just what frame=media_type,key_frame,pict_type does. A stream's real
  // key_frame changes where its I frames give way to P and B frames; a
  // stream_index never does.
  if (stream.bareKeyFrames && !stream.keyFrameVaries && stream.intraPictures && stream.predictedPictures) {
    throw ToolError(AmbiguousFfprobeKeyFramesMessage(file_.Path()));
  }
}

CutList FfprobeFrameCollector::Finish() {
  if (!typedFrames_ && firstUntypedLine_) throw ToolError(UntypedFfprobeFramesMessage(file_.Path()));
  if (streams_.empty()) throw ToolError(NoFfprobeVideoFramesMessage(file_.Path()));
  // The most frames wins; of equals, the lowest stream number.
  const auto chosen = std::max_element(streams_.begin(), streams_.end(), [](const auto& a, const auto& b) {
    return a.second.count < b.second.count;
  });
  CheckBareKeyFrames(chosen->second);
  CutList list;
  if (streams_.size() > 1) {
    list.warnings.push_back(OtherVideoStreamsWarning(file_.Path(), streams_.size(), chosen->first));
  }
  list.cuts = std::move(chosen->second.starts);
  list.frameCount = chosen->second.count;
  return list;
}

}  // namespace cutweave::scenes
