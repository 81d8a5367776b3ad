// Every message cutweave-scenes prints, each built in one place so tests can compare against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cutweave::scenes {

// Reading and writing files.
std::string CannotReadMessage(std::string_view path, std::string_view reason);
std::string CannotWriteMessage(std::string_view path, std::string_view reason);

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
std::string OptionIgnoredWarning(std::string_view option, std::string_view path, std::string_view formatName);
std::string CutsDroppedWarning(std::size_t dropped, std::int64_t firstDropped, std::int64_t frameCount);

// Decoding a video.
std::string VideoUnavailableMessage();
std::string VideoFailureMessage(std::string_view path, std::string_view step, std::string_view reason);
std::string NoFramesMessage(std::string_view path);

}  // namespace cutweave::scenes
