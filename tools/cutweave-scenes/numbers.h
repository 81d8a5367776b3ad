// Strict parsing of the numbers that scene files and options hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cutweave::scenes {

// A frame number or count: decimal digits only (no sign, no blanks), within
// 64 bits; nullopt for anything else.
std::optional<std::int64_t> ParseFrameNumber(std::string_view text);

// A frame number written as a decimal that must be whole ("201.000000");
// nullopt when it has a non-zero fraction or is no such number.
std::optional<std::int64_t> ParseWholeDecimal(std::string_view text);

// A frame rate, "24000/1001", "23.976" or "25"; nullopt unless it is finite and
// above zero.
std::optional<double> ParseFrameRate(std::string_view text);

// A time in seconds as ffmpeg prints it ("3.75375", "-0.04"); nullopt unless finite.
std::optional<double> ParseSeconds(std::string_view text);

}  // namespace cutweave::scenes
