// Every message cutweave-scenes prints, each built in one place so tests can compare against it. Errors and
// warnings are sentences that name the file or value at fault; the tool puts "cutweave-scenes: " in front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cutweave::scenes {

// Reading files (the limits are told by ReadBoundedInput). Writing is told by OutputFileError.
std::string CannotReadMessage(std::string_view path, std::string_view reason);

// Recognising and reading an input file; `lineNumber` counts from 1.
std::string UnknownFormatMessage(std::string_view path);
std::string BadLineMessage(std::string_view path, std::size_t lineNumber, std::string_view expected,
                           std::string_view found);
std::string MissingColumnMessage(std::string_view path, std::size_t lineNumber, std::string_view column);

// The frame count and the options that complete an input.
std::string MissingFrameCountMessage(std::string_view path, std::string_view formatName);
std::string FrameCountConflictMessage(std::string_view path, std::int64_t inFile, std::int64_t given);
std::string FrameCountRangeMessage(std::int64_t frameCount);
std::string NeedsFpsMessage(std::string_view path);
std::string InvalidFpsMessage(std::string_view text);
std::string InvalidThresholdMessage(std::string_view text);
std::string InvalidMinSceneLengthMessage(std::string_view text);
std::string CutBurstWarning(std::size_t cuts, std::int64_t gap, std::int64_t first, std::int64_t last);
std::string OptionIgnoredWarning(std::string_view option, std::string_view path, std::string_view formatName);
std::string CutsDroppedWarning(std::size_t dropped, std::int64_t firstDropped, std::int64_t frameCount);
std::string KeyframeIntervalWarning(std::string_view path, std::int64_t interval);

// ffprobe's frame output.
std::string NoFfprobeVideoFramesMessage(std::string_view path);
std::string UntypedFfprobeFramesMessage(std::string_view path);
std::string AmbiguousFfprobeKeyFramesMessage(std::string_view path);
std::string CutShortMessage(std::string_view path, std::size_t lineNumber, std::string_view section);
std::string DamagedJsonMessage(std::string_view path, std::size_t lineNumber, std::string_view line);
std::string OtherVideoStreamsWarning(std::string_view path, std::size_t streams, std::int64_t chosen);
// Cuts of a scene detector's output (scdet, PySceneDetect, TransNetV2) that
// mostly repeat one gap: a burst, not an encoder's keyframe interval.
std::string DetectedIntervalWarning(std::string_view path, std::int64_t interval);
std::string FfprobeKeyframeIntervalWarning(std::string_view path, std::int64_t interval);

// Decoding a video.
std::string VideoUnavailableMessage();
std::string VideoFailureMessage(std::string_view path, std::string_view step, std::string_view reason);
std::string NoFramesMessage(std::string_view path);

// The line a terminal keeps after detect: "cutweave-scenes: N frames, M scenes".
std::string DetectionSummary(std::int64_t frames, std::size_t scenes);

}  // namespace cutweave::scenes
