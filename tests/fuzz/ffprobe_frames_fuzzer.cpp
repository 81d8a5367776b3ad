// Fuzz target: convert on ffprobe's frame output. Raw bytes must give a sound
// scene list or a ToolError; frames decoded from the bytes, written in each of
// ffprobe's forms, must give one and the same list (or be refused in each
// form), the list that the rules of docs/cutweave-scenes.md give, worked out here.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/cutweave-scenes/convert.h"
#include "tools/cutweave-scenes/tool_error.h"

namespace cutweave::fuzz {
namespace {

using scenes::ConvertResult;
using scenes::TextFile;

std::optional<ConvertResult> TryConvert(std::string content) {
  try {
    ConvertResult result = scenes::Convert(TextFile("frames.txt", std::move(content)), {});
    const scenes::SceneStarts& list = result.scenes;
    Check(!list.starts.empty() && list.starts.front() == 0, "a scene list that does not start at frame 0");
    for (std::size_t i = 1; i < list.starts.size(); ++i) Check(list.starts[i - 1] < list.starts[i], "starts not increasing");
    Check(list.starts.back() < list.frameCount, "a start at or beyond the frame count");
    return result;
  } catch (const scenes::ToolError&) {
    return std::nullopt;
  }
}

struct Frame {
  bool video;
  std::int64_t stream;
  bool key;
  char pictType;
};

// Which entries the output shows, as -show_entries would choose them.
struct Entries {
  bool mediaType, streamIndex, keyFrame, pictType, sideData;
};

struct Entry {
  std::string key, value;
  bool quoted;  // a JSON string
};

std::vector<Entry> EntriesOf(const Frame& frame, const Entries& shown) {
  std::vector<Entry> entries;
  if (shown.mediaType) entries.push_back({"media_type", frame.video ? "video" : "audio", true});
  if (shown.streamIndex) entries.push_back({"stream_index", std::to_string(frame.stream), false});
  if (shown.keyFrame) entries.push_back({"key_frame", frame.key ? "1" : "0", false});
  if (shown.pictType && frame.video) entries.push_back({"pict_type", std::string(1, frame.pictType), true});
  return entries;
}

std::string DefaultForm(const std::vector<Frame>& frames, const Entries& shown, bool keys) {
  std::string text;
  for (const Frame& frame : frames) {
    text += "[FRAME]\n";
    for (const Entry& entry : EntriesOf(frame, shown)) text += (keys ? entry.key + "=" : "") + entry.value + "\n";
    if (shown.sideData) text += keys ? "[SIDE_DATA]\nside_data_type=x\n[/SIDE_DATA]\n" : "[SIDE_DATA]\nx\n[/SIDE_DATA]\n";
    text += "[/FRAME]\n";
  }
  return text;
}

std::string LineForm(const std::vector<Frame>& frames, const Entries& shown, bool keys, char separator) {
  std::string text;
  for (const Frame& frame : frames) {
    text += "frame";
    for (const Entry& entry : EntriesOf(frame, shown)) text += separator + (keys ? entry.key + "=" : "") + entry.value;
    if (shown.sideData) text += std::string(1, separator) + "side_data" + separator + (keys ? "side_data_type=" : "") + "x\n";
    text += "\n";
  }
  return text;
}

std::string JsonForm(const std::vector<Frame>& frames, const Entries& shown) {
  std::string text = "{\n    \"frames\": [\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    text += "        {";
    const std::vector<Entry> entries = EntriesOf(frames[i], shown);
    for (std::size_t e = 0; e < entries.size(); ++e) {
      const Entry& entry = entries[e];
      text += (e ? ",\n            \"" : "\n            \"") + entry.key + "\": " +
              (entry.quoted ? "\"" + entry.value + "\"" : entry.value);
    }
    if (shown.sideData) text += std::string(entries.empty() ? "" : ",") + "\"side_data_list\": [{\"side_data_type\": \"x\"}]";
    text += i + 1 < frames.size() ? "\n        },\n" : "\n        }\n";
  }
  return text + "    ]\n}\n";
}

// The scene list the frames make by the rules of docs/cutweave-scenes.md alone, or nullopt where they are to be refused.
std::optional<scenes::SceneStarts> ExpectedList(const std::vector<Frame>& frames, const Entries& shown) {
  // Frames that tell neither their media type nor a picture type cannot be told from audio frames.
  if (!shown.mediaType && !shown.pictType) return std::nullopt;
  // Of the two video streams, the one with more frames; of equals, the lower.
  std::int64_t chosen = 0;
  if (shown.streamIndex) {
    std::int64_t counts[3] = {0, 0, 0};
    for (const Frame& frame : frames) counts[frame.stream] += frame.video ? 1 : 0;
    chosen = counts[2] > counts[0] ? 2 : 0;
  }
  scenes::SceneStarts list;
  for (const Frame& frame : frames) {
    if (!frame.video || (shown.streamIndex && frame.stream != chosen)) continue;
    if (!shown.keyFrame && !shown.pictType) return std::nullopt;
    const bool start = shown.keyFrame ? frame.key : frame.pictType == 'I';
    if (start || list.frameCount == 0) list.starts.push_back(list.frameCount);
    ++list.frameCount;
  }
  if (list.frameCount == 0) return std::nullopt;
  return list;
}

// Whether a bare key_frame can be told from a stream_index, as docs/cutweave-scenes.md says:
// it changes from frame to frame, or the video frames are not both I frames and
// P, B or S frames. Output without keys counts every video frame as one stream.
bool BareKeyFramesReadable(const std::vector<Frame>& frames, const Entries& shown) {
  if (!shown.keyFrame || !shown.pictType) return true;
  std::optional<bool> firstKey;
  bool varies = false, intra = false, predicted = false;
  for (const Frame& frame : frames) {
    if (!frame.video) continue;
    if (!firstKey) firstKey = frame.key;
    varies = varies || frame.key != *firstKey;
    intra = intra || frame.pictType == 'I';
    predicted = predicted || std::string_view("PBSpb").find(frame.pictType) != std::string_view::npos;
  }
  return varies || !intra || !predicted;
}

// Each form without keys of frames whose bare key_frame may be a stream_index is refused.
void CheckBareKeyFramesRefused(const std::vector<Frame>& frames, const Entries& shown) {
  if (shown.streamIndex || BareKeyFramesReadable(frames, shown)) return;
  for (const std::string& form : {DefaultForm(frames, shown, false), LineForm(frames, shown, false, '|'),
                                  LineForm(frames, shown, false, ',')}) {
    Check(!TryConvert(form).has_value(), "a bare key_frame that may be a stream_index is read");
  }
}

void CheckFormsAgree(FuzzInput& input) {
  const std::uint8_t choice = input.Byte();
  const Entries shown{(choice & 1) != 0, (choice & 2) != 0, (choice & 4) != 0, (choice & 8) != 0, (choice & 16) != 0};
  std::vector<Frame> frames;
  constexpr std::string_view kPictureTypes = "IPBSipb?";
  while (!input.Empty() && frames.size() < 300) {
    const std::uint8_t byte = input.Byte();
    // Streams 0 and 2 are video, 1 is audio, whose frames are all keyframes.
    const std::int64_t stream = (byte & 3) == 3 ? 0 : byte & 3;
    const bool video = stream != 1;
    frames.push_back({video, stream, !video || (byte & 4) != 0, kPictureTypes[(byte >> 3) & 7]});
  }

  std::vector<std::string> forms = {DefaultForm(frames, shown, true), LineForm(frames, shown, true, '|'),
                                    LineForm(frames, shown, true, ','), JsonForm(frames, shown)};
  // Values without keys are read only where they tell their entries apart,
  // and a bare key_frame only where it changes or the pictures do not.
  if (!shown.streamIndex && BareKeyFramesReadable(frames, shown)) {
    forms.push_back(DefaultForm(frames, shown, false));
    forms.push_back(LineForm(frames, shown, false, '|'));
    forms.push_back(LineForm(frames, shown, false, ','));
  }
  CheckBareKeyFramesRefused(frames, shown);
  const std::optional<ConvertResult> first = TryConvert(forms.front());
  const std::optional<scenes::SceneStarts> expected = ExpectedList(frames, shown);
  Check(first.has_value() == expected.has_value(), "the frames are converted where they should be refused, or the reverse");
  if (first) {
    Check(first->scenes.frameCount == expected->frameCount && first->scenes.starts == expected->starts,
          "the list differs from the one the rules give");
  }
  for (std::size_t i = 1; i < forms.size(); ++i) {
    const std::optional<ConvertResult> other = TryConvert(forms[i]);
    Check(first.has_value() == other.has_value(), "one form converts and another does not");
    if (!first) continue;
    Check(other->scenes.frameCount == first->scenes.frameCount && other->scenes.starts == first->scenes.starts,
          "two forms of the same frames give different lists");
    Check(other->warnings == first->warnings, "two forms of the same frames give different warnings");
  }
}

}  // namespace
}  // namespace cutweave::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cutweave;
  fuzz::FuzzInput input(std::span<const std::uint8_t>(data, size));
  // The first byte chooses: frames to write in every form, or the bytes themselves as a file.
  if (input.Byte() & 1) {
    fuzz::CheckFormsAgree(input);
  } else {
    const std::span<const std::uint8_t> rest = input.Rest();
    fuzz::TryConvert(std::string(rest.begin(), rest.end()));
  }
  return 0;
}
