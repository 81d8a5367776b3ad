// Source clips named on the command line: parsing a SOURCE and opening it as a clip.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "host/pattern_clip.h"
#include "host/plugin_interface.h"

namespace cutweave {

// A test-pattern clip: "pattern" or "pattern:WIDTHxHEIGHT[:PIXELTYPE][:FPS]".
struct PatternSource {
  PatternFormat format;
};

// What a SOURCE names. New kinds of source join as further alternatives.
using SourceSpec = std::variant<PatternSource>;

// The SOURCE both clips get when none is given.
inline constexpr const char* kDefaultSource = "pattern:640x360:yv12:25";

// A SOURCE that cannot be used; the message is a sentence naming the text at fault.
class SourceSpecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a SOURCE. Pixel types are yv12, i420, yuy2, rgb24 and rgb32 in any
// case, FPS is N or N/D; left-out parts take the default's values. Throws
// SourceSpecError for anything else, including sizes frames cannot have.
SourceSpec ParseSourceSpec(std::string_view text);

// The clip a SOURCE names, with `id` (1 for the first clip, 2 for the second)
// as the pattern's stamp.
PClip OpenSource(const SourceSpec& spec, int id);

}  // namespace cutweave
