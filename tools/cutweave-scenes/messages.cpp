// The texts of cutweave-scenes' errors and warnings: sentences, each naming the file or value at fault.
#include "tools/cutweave-scenes/messages.h"

#include "support/quoting.h"
#include "tools/cutweave-scenes/input_format.h"

namespace cutweave::scenes {

namespace {

// At most this many characters of a faulty line are quoted back.
constexpr std::size_t kExcerptLength = 40;

// A short excerpt of input text, quoted for a message.
std::string Excerpt(std::string_view text) {
  // substr stops at the end of shorter text, so 40 characters are quoted whole, while 41 give the
  // first 40 with the dots after the closing quote.
  return Quoted(text.substr(0, kExcerptLength)) + (text.size() > kExcerptLength ? "..." : "");
}

// A reason from the system or FFmpeg, ending the sentence it closes.
std::string Ending(std::string_view reason) {
  // Adds a full stop only where one is missing, so "No such file or directory" gains one and a
  // reason that already ends in one is not doubled.
  std::string text(reason);
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

// Joined with semicolons because some names hold commas themselves, such as "ffprobe frames,
// JSON".
std::string KnownFormatList() {
  std::string list;
  for (const InputFormatInfo& info : InputFormats()) {
    if (!list.empty()) list += "; ";
    list += info.name;
  }
  return list;
}

}  // namespace

std::string CannotReadMessage(std::string_view path, std::string_view reason) {
  return "Cannot read " + Quoted(path) + ": " + Ending(reason);
}

std::string UnknownFormatMessage(std::string_view path) {
  return Quoted(path) + " is in none of the formats that cutweave-scenes converts: " + KnownFormatList() + ".";
}

// The expected text is put in mid-sentence as it stands, so callers pass a phrase without a full
// stop, such as "a frame line starting with i, p, b or s". The found text comes from the input and
// is therefore quoted and shortened.
std::string BadLineMessage(std::string_view path, std::size_t lineNumber, std::string_view expected,
                           std::string_view found) {
  return Quoted(path) + ", line " + std::to_string(lineNumber) + ": expected " + std::string(expected) + ", found " +
         Excerpt(found) + ".";
}

std::string MissingColumnMessage(std::string_view path, std::size_t lineNumber, std::string_view column) {
  return Quoted(path) + ", line " + std::to_string(lineNumber) + ": the header row has no " + Quoted(column) +
         " column.";
}

// Offers two remedies of which the command line accepts only one at a time, as --video excludes
// --frames.
std::string MissingFrameCountMessage(std::string_view path, std::string_view formatName) {
  return Quoted(path) + " (" + std::string(formatName) +
         ") does not say how many frames the video has; give --frames N or --video FILE.";
}

// The given count may come from either option, so the text names both.
std::string FrameCountConflictMessage(std::string_view path, std::int64_t inFile, std::int64_t given) {
  return Quoted(path) + " covers " + std::to_string(inFile) + " frames, but the options give " +
         std::to_string(given) + "; leave out --frames and --video or check that they belong to this file.";
}

// The upper bound is the largest 32-bit signed integer, the same one that the check on --frames
// uses.
std::string FrameCountRangeMessage(std::int64_t frameCount) {
  return "The frame count " + std::to_string(frameCount) + " is outside 1 to 2147483647.";
}

// The rate decides which frame a time falls on: 3.75375 s is frame 90 at 24000/1001, but lies
// between frames 93 and 94 at 25.
std::string NeedsFpsMessage(std::string_view path) {
  return Quoted(path) +
         " is an ffmpeg scdet dump, which gives cut times in seconds; give the video's frame rate with --fps R "
         "(for example --fps 24000/1001).";
}

// Names the option itself, because it is thrown as a ToolError that adds no option name.
std::string InvalidFpsMessage(std::string_view text) {
  return "--fps " + Excerpt(text) + " is not a frame rate above 0; write it as 24000/1001, 23.976 or 25.";
}

// Leaves out the option's name: the ValidationError that carries this text is given "--threshold"
// separately and puts it in front.
std::string InvalidThresholdMessage(std::string_view text) {
  return Excerpt(text) + " is not a number from 0 to 100.";
}

std::string InvalidMinSceneLengthMessage(std::string_view text) {
  return "--min-scene-len " + Excerpt(text) + " is neither frames (a whole number from 1) nor seconds (a number above 0 "
         "followed by s, as in 0.5s).";
}

std::string CutBurstWarning(std::size_t cuts, std::int64_t gap, std::int64_t first, std::int64_t last) {
  return std::to_string(cuts) + " cuts less than " + std::to_string(gap) + " frames apart between frames " +
         std::to_string(first) + " and " + std::to_string(last) + ": pulldown or motion taken for cuts?";
}

// The option is printed unquoted, so callers pass it as typed, with its dashes.
std::string OptionIgnoredWarning(std::string_view option, std::string_view path, std::string_view formatName) {
  return std::string(option) + " is ignored: " + Quoted(path) + " is " + std::string(formatName) +
         ", whose frame numbers need no such help.";
}

// Frames count from 0, so with a frame count of 100 the last frame is 99 and a cut at 100 is
// already beyond the end. Cuts at 100 and 120 give "Dropped 2 cuts at or beyond the frame count
// 100 (the first at frame 100)."
std::string CutsDroppedWarning(std::size_t dropped, std::int64_t firstDropped, std::int64_t frameCount) {
  return "Dropped " + std::to_string(dropped) + (dropped == 1 ? " cut" : " cuts") + " at or beyond the frame count " +
         std::to_string(frameCount) + " (the first at frame " + std::to_string(firstDropped) + ").";
}

// For encoder logs, which can be made again with other settings; FfprobeKeyframeIntervalWarning
// covers finished videos, where that advice would not help.
std::string KeyframeIntervalWarning(std::string_view path, std::int64_t interval) {
  return "The keyframes of " + Quoted(path) + " come every " + std::to_string(interval) +
         " frames, as a fixed keyframe interval makes them, not as cuts do; make the log without forced keyframes "
         "(x264: --keyint infinite, or a large --keyint with --scenecut; XviD or MPEG-2 encoders: a large maximum "
         "keyframe interval).";
}

// The suggested command asks for pict_type as well as key_frame, so following it also avoids the
// case that UntypedFfprobeFramesMessage reports.
std::string NoFfprobeVideoFramesMessage(std::string_view path) {
  return Quoted(path) + " holds no video frames; make it with ffprobe -show_frames, for example "
         "ffprobe -select_streams v:0 -show_entries frame=key_frame,pict_type -of csv VIDEO.";
}

std::string UntypedFfprobeFramesMessage(std::string_view path) {
  return "The frames of " + Quoted(path) +
         " show neither pict_type nor media_type, so its video frames cannot be told from audio frames; "
         "add pict_type: -show_entries frame=key_frame,pict_type.";
}

// Without keys, a column is known only by its position. A column of 0 on every I, P and B frame
// could be the stream's number as well as key_frame, so the text asks for output that names its
// values.
std::string AmbiguousFfprobeKeyFramesMessage(std::string_view path) {
  return "The values without keys that " + Quoted(path) +
         " gives as key_frame are the same for every video frame although its picture types differ, so they may "
         "be a stream_index; keep the keys: -of compact, -of csv=nk=0 or -of json.";
}

// The brackets are added here, so the section is passed as a bare name such as FRAME.
std::string CutShortMessage(std::string_view path, std::size_t lineNumber, std::string_view section) {
  return Quoted(path) + " ends inside the [" + std::string(section) + "] section of line " +
         std::to_string(lineNumber) + ": the output is cut short.";
}

// JSON can stand on a single very long line, so the excerpt keeps the message readable.
std::string DamagedJsonMessage(std::string_view path, std::size_t lineNumber, std::string_view line) {
  return Quoted(path) + ", line " + std::to_string(lineNumber) + ": the JSON is damaged or cut short here, in " +
         Excerpt(line) + ".";
}

// A negative number stands for the frames that carry no stream_index. The test is for below zero
// because 0 is an ordinary stream number.
std::string OtherVideoStreamsWarning(std::string_view path, std::size_t streams, std::int64_t chosen) {
  return Quoted(path) + " holds the frames of " + std::to_string(streams) + " video streams; only those of " +
         (chosen < 0 ? std::string("the frames without a stream_index") : "stream " + std::to_string(chosen)) +
         ", which has the most, are read (choose one with ffprobe -select_streams N).";
}

std::string DetectedIntervalWarning(std::string_view path, std::int64_t interval) {
  return "Most cuts of " + Quoted(path) + " come every " + std::to_string(interval) +
         " frames, as a strobe, flashes or a fade scored frame by frame make them, not as shot changes do; check "
         "those frames, and detect again with a higher threshold if they are not cuts.";
}

std::string FfprobeKeyframeIntervalWarning(std::string_view path, std::int64_t interval) {
  return "The keyframes of " + Quoted(path) + " come every " + std::to_string(interval) +
         " frames, as a fixed keyframe interval makes them, not as cuts do; a video's keyframes are cuts only "
         "where its encoder placed them at cuts, so find the cuts with cutweave-scenes detect instead.";
}

std::string VideoUnavailableMessage() {
  return "This cutweave-scenes was built without FFmpeg's libraries, so it cannot read videos "
         "(detect and --video are unavailable).";
}

// The step is the subject of "failed", so it has to be a noun phrase; the reason needs no full
// stop of its own.
std::string VideoFailureMessage(std::string_view path, std::string_view step, std::string_view reason) {
  return Quoted(path) + ": " + std::string(step) + " failed: " + Ending(reason);
}

std::string NoFramesMessage(std::string_view path) {
  return Quoted(path) + " holds no video frame that could be decoded.";
}

// Begins with the tool's name because RunDetect prints it directly with fprintf, not through
// PrintWarning, which is handed the name.
std::string DetectionSummary(std::int64_t frames, std::size_t scenes) {
  return "cutweave-scenes: " + std::to_string(frames) + " frames, " + std::to_string(scenes) + " scenes";
}

}  // namespace cutweave::scenes
