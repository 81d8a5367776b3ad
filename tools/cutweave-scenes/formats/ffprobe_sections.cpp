// ffprobe's default output: [FRAME] ... [/FRAME] sections of key=value lines (or values alone, nk=1).
#include "tools/cutweave-scenes/formats/format_readers.h"
#include "tools/cutweave-scenes/formats/ffprobe_frames.h"
#include "tools/cutweave-scenes/formats/line_parsing.h"

#include <string>
#include <vector>

#include "tools/cutweave-scenes/messages.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::scenes {

namespace {

// ffprobe nests a few sections deep (a frame's side data and its parts); a
// deeper nesting is damage, and refusing it keeps the stack small.
constexpr std::size_t kMaximumDepth = 16;

struct OpenSection {
  std::string_view name;
  std::size_t index;  // the line of its opening tag
};

// One frame's lines, all key=value or all values alone.
class FrameLines {
 public:
  FrameLines(const TextFile& file, std::size_t index) : file_(file), index_(index) {}

  void Read(std::size_t index, std::string_view line) {
    const std::size_t equals = line.find('=');
    const bool keyed = equals != std::string_view::npos;
    if (lines_++ > 0 && keyed != keyed_) ThrowBadLine(file_, index, "the frame's lines all as key=value or all without keys");
    keyed_ = keyed;
    if (keyed) return SetFfprobeEntry(file_, index, line.substr(0, equals), line.substr(equals + 1), frame_);
    if (TakeFfprobeValue(line, frame_) != FrameValue::Taken) ThrowBadLine(file_, index, kFfprobeValuesExpected);
  }

  const FfprobeFrame& frame() const { return frame_; }
  std::size_t index() const { return index_; }

 private:
  const TextFile& file_;
  std::size_t index_;
  FfprobeFrame frame_;
  std::size_t lines_ = 0;
  bool keyed_ = false;
};

}  // namespace

CutList ReadFfprobeSections(const TextFile& file) {
  FfprobeFrameCollector collector(file);
  std::vector<OpenSection> open;
  std::optional<FrameLines> frame;
  for (std::size_t index = 0; index < file.LineCount(); ++index) {
    const std::string_view line = TrimBlanks(file.Line(index));
    if (line.empty()) continue;
    if (const std::optional<FfprobeSectionTag> tag = FfprobeSectionTagOf(line)) {
      if (tag->closing) {
        if (open.empty() || open.back().name != tag->name) {
          ThrowBadLine(file, index,
                       open.empty() ? std::string("a section's opening tag")
                                    : "[/" + std::string(open.back().name) + "], the end of the section of line " +
                                          std::to_string(open.back().index + 1));
        }
        open.pop_back();
        if (open.empty() && frame) {
          collector.Add(frame->frame(), frame->index());
          frame.reset();
        }
        continue;
      }
      if (open.size() == kMaximumDepth) ThrowBadLine(file, index, "sections nested at most 16 deep");
      if (open.empty() && tag->name == "FRAME") frame.emplace(file, index);
      open.push_back({tag->name, index});
      continue;
    }
    if (open.empty()) {
      ThrowBadLine(file, index, "a line inside a [FRAME] section (make the output without -of default=nw=1)");
    }
    // The frame's own entries; those of the sections within it and of other sections say nothing of keyframes.
    if (frame && open.size() == 1) frame->Read(index, line);
  }
  if (!open.empty()) throw ToolError(CutShortMessage(file.Path(), open.back().index + 1, open.back().name));
  return collector.Finish();
}

}  // namespace cutweave::scenes
