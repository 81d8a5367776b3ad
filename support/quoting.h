// Quoting a name or a piece of text from outside for a message.
#pragma once

#include <string>
#include <string_view>

namespace cutweave {

// `text` in double quotes, with every control character shown as an escape
// (\n, \r, \t or \xNN), so that a name given on the command line or read
// from a file can neither end a message's line nor move the terminal's cursor.
std::string Quoted(std::string_view text);

}  // namespace cutweave
