// ffprobe's JSON output: a "frames" (or "packets_and_frames") array of objects, read as a stream of events.
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/ffprobe_frames.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

using Json = nlohmann::json;

// The file's characters, its lines joined by "\n", for the parser; it
// records the line of the character last read, so that events and errors
// can name their line without the file being copied into one string.
class FileCharacters {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  FileCharacters() = default;
  FileCharacters(const TextFile& file, std::size_t index, std::size_t* lastLine)
      : file_(&file), index_(index), lastLine_(lastLine) {
    if (index_ < file_->LineCount()) line_ = file_->Line(index_);
  }

  char operator*() const {
    *lastLine_ = index_;
    return offset_ < line_.size() ? line_[offset_] : '\n';
  }
  FileCharacters& operator++() {
    if (offset_ < line_.size()) {
      ++offset_;
    } else {
      offset_ = 0;
      ++index_;
      line_ = index_ < file_->LineCount() ? file_->Line(index_) : std::string_view();
    }
    return *this;
  }
  FileCharacters operator++(int) {
    FileCharacters before = *this;
    ++*this;
    return before;
  }
  bool operator==(const FileCharacters& other) const { return index_ == other.index_ && offset_ == other.offset_; }

 private:
  const TextFile* file_ = nullptr;
  std::size_t index_ = 0;
  std::size_t offset_ = 0;
  std::string_view line_;
  std::size_t* lastLine_ = nullptr;
};

// The frame arrays' names: "frames" for -show_frames, "packets_and_frames"
// when -show_packets is given too, whose objects tell their "type".
bool IsFrameArray(std::string_view key) { return key == "frames" || key == "packets_and_frames"; }

// Collects the entries of the objects in the frame array; everything else,
// the other arrays and the sections within a frame, passes by.
class FrameEvents {
 public:
  FrameEvents(const TextFile& file, const std::size_t& line) : file_(file), line_(line), collector_(file) {}

  bool null() { return Scalar("null"); }
  bool boolean(bool value) { return Scalar(value ? "true" : "false"); }
  bool number_integer(Json::number_integer_t value) { return Scalar(std::to_string(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Scalar(std::to_string(value)); }
  bool number_float(Json::number_float_t, const Json::string_t& text) { return Scalar(text); }
  bool string(Json::string_t& value) { return Scalar(value); }
  bool binary(Json::binary_t&) { return Scalar("binary"); }

  bool start_object(std::size_t) {
    if (depth_ == framesDepth_ && framesDepth_ > 0) {
      frame_ = {};
      packet_ = false;
      frameLine_ = line_;
    }
    arrayNext_ = false;
    ++depth_;
    return true;
  }
  bool end_object() {
    --depth_;
    if (depth_ == framesDepth_ && framesDepth_ > 0 && !packet_) collector_.Add(frame_, frameLine_);
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 1 && arrayNext_) framesDepth_ = depth_ + 1;
    arrayNext_ = false;
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    if (depth_ + 1 == framesDepth_) framesDepth_ = 0;
    return true;
  }
  bool key(Json::string_t& name) {
    arrayNext_ = depth_ == 1 && IsFrameArray(name);
    if (depth_ == 1 && IsFrameArray(name)) sawFrameArray_ = true;
    key_ = name;
    return true;
  }
  // The parser's own account of the fault names byte offsets and tokens; the line says more to a user.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    throw ToolError(DamagedJsonMessage(file_.Path(), line_ + 1, line_ < file_.LineCount() ? file_.Line(line_) : ""));
  }

  CutList Finish() {
    if (!sawFrameArray_) throw ToolError(NoFfprobeVideoFramesMessage(file_.Path()));
    return collector_.Finish();
  }

 private:
  // A value: an entry of a frame when it sits right inside one.
  bool Scalar(std::string_view text) {
    arrayNext_ = false;
    if (framesDepth_ == 0 || depth_ != framesDepth_ + 1) return true;
    if (key_ == "type") {
      packet_ = text != "frame";
    } else {
      SetFfprobeEntry(file_, line_, key_, text, frame_);
    }
    return true;
  }

  const TextFile& file_;
  const std::size_t& line_;  // the line being read
  FfprobeFrameCollector collector_;
  std::size_t depth_ = 0;        // objects and arrays open
  std::size_t framesDepth_ = 0;  // the depth inside the frame array, 0 outside it
  bool arrayNext_ = false;       // the key just read names a frame array
  bool sawFrameArray_ = false;
  std::string key_;
  FfprobeFrame frame_;
  bool packet_ = false;  // the object in packets_and_frames is no frame
  std::size_t frameLine_ = 0;
};

}  // namespace

CutList ReadFfprobeJson(const TextFile& file) {
  std::size_t line = 0;
  FrameEvents events(file, line);
  Json::sax_parse(FileCharacters(file, 0, &line), FileCharacters(file, file.LineCount(), &line), &events);
  return events.Finish();
}

}  // namespace cutweave::scenes
