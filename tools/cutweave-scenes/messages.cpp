// The texts of cutweave-scenes' errors and warnings.
#include "tools/cutweave-scenes/messages.h"

#include "tools/cutweave-scenes/input_format.h"

namespace cutweave::scenes {

namespace {

// At most this many characters of a faulty line are quoted back.
constexpr std::size_t kExcerptLength = 40;

// A short, printable excerpt of input text for quoting in a message.
std::string Excerpt(std::string_view text) {
  std::string excerpt;
  for (const char c : text.substr(0, kExcerptLength)) {
    const auto byte = static_cast<unsigned char>(c);
    excerpt += (byte >= 0x20 && byte != 0x7F) ? c : '?';
  }
  if (text.size() > kExcerptLength) excerpt += "...";
  return excerpt;
}

std::string KnownFormatList() {
  std::string list;
  for (const InputFormatInfo& info : InputFormats()) {
    list += "\n  ";
    list += info.name;
  }
  return list;
}

}  // namespace

std::string CannotReadMessage(std::string_view path, std::string_view reason) {
  return "cannot read " + std::string(path) + ": " + std::string(reason);
}

std::string CannotWriteMessage(std::string_view path, std::string_view reason) {
  return "cannot write " + std::string(path) + ": " + std::string(reason);
}

std::string UnknownFormatMessage(std::string_view path) {
  return std::string(path) + " is in none of the formats cutweave-scenes converts, which are:" +
         KnownFormatList();
}

std::string BadLineMessage(std::string_view path, std::size_t lineNumber, std::string_view expected,
                           std::string_view found) {
  return std::string(path) + ", line " + std::to_string(lineNumber) + ": expected " + std::string(expected) +
         ", found \"" + Excerpt(found) + "\"";
}

std::string MissingColumnMessage(std::string_view path, std::size_t lineNumber, std::string_view column) {
  return std::string(path) + ", line " + std::to_string(lineNumber) + ": the header row has no \"" +
         std::string(column) + "\" column";
}

std::string MissingFrameCountMessage(std::string_view path, std::string_view formatName) {
  return std::string(path) + " (" + std::string(formatName) +
         ") does not say how many frames the video has; give --frames N or --video FILE";
}

std::string FrameCountConflictMessage(std::string_view path, std::int64_t inFile, std::int64_t given) {
  return std::string(path) + " covers " + std::to_string(inFile) + " frames, but the options give " +
         std::to_string(given) + "; leave out --frames and --video or check that they belong to this file";
}

std::string FrameCountRangeMessage(std::int64_t frameCount) {
  return "the frame count " + std::to_string(frameCount) + " is outside 1 to 2147483647";
}

std::string NeedsFpsMessage(std::string_view path) {
  return std::string(path) +
         " is an ffmpeg scdet dump, which gives cut times in seconds; give the video's frame rate with --fps R "
         "(for example --fps 24000/1001)";
}

std::string InvalidFpsMessage(std::string_view text) {
  return "--fps \"" + Excerpt(text) + "\" is not a frame rate above 0; write it as 24000/1001, 23.976 or 25";
}

std::string OptionIgnoredWarning(std::string_view option, std::string_view path, std::string_view formatName) {
  return std::string(option) + " is ignored: " + std::string(path) + " is " + std::string(formatName) +
         ", whose frame numbers need no such help";
}

std::string CutsDroppedWarning(std::size_t dropped, std::int64_t firstDropped, std::int64_t frameCount) {
  return "dropped " + std::to_string(dropped) + (dropped == 1 ? " cut" : " cuts") +
         " at or beyond the frame count " + std::to_string(frameCount) + " (the first at frame " +
         std::to_string(firstDropped) + ")";
}

std::string VideoUnavailableMessage() {
  return "this cutweave-scenes was built without FFmpeg's libraries, so it cannot read videos "
         "(detect and --video are unavailable)";
}

std::string VideoFailureMessage(std::string_view path, std::string_view step, std::string_view reason) {
  return std::string(path) + ": " + std::string(step) + " failed: " + std::string(reason);
}

std::string NoFramesMessage(std::string_view path) {
  return std::string(path) + " holds no video frame that could be decoded";
}

}  // namespace cutweave::scenes
