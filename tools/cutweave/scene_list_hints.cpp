// Telling a byte-order mark or a video file from a scene list by the file's first bytes.
#include "tools/cutweave/scene_list_hints.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace cutweave {
namespace {

// Enough for the MPEG transport stream's second sync byte.
constexpr std::size_t HeadSize = 512;

bool LooksLikeVideo(std::string_view head) {
  const auto at = [&](std::size_t offset, std::string_view magic) {
    return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
  };
  const bool transportStream = head.size() > 188 && head[0] == 0x47 && head[188] == 0x47;
  return at(0, "\x1A\x45\xDF\xA3") ||       // Matroska, WebM
         at(4, "ftyp") ||                   // MP4, MOV
         at(0, "RIFF") ||                   // AVI
         at(0, std::string_view("\0\0\1\xBA", 4)) ||  // MPEG program stream
         at(0, "FLV") || at(0, "OggS") || transportStream ||
         std::find(head.begin(), head.end(), '\0') != head.end();  // no text at all
}

}  // namespace

std::string NotASceneListHint(const std::string& readable) {
  std::ifstream file(readable, std::ios::binary);
  std::string head(HeadSize, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
  if (head.starts_with("\xEF\xBB\xBF"))
    return "It begins with a UTF-8 byte-order mark, which a scene list may not have: save it as plain text without "
           "one.";
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
    return "It is UTF-16 text: save it as plain ASCII or UTF-8 text.";
  if (LooksLikeVideo(head))
    return "It looks like a video file: make its scene list with cutweave-scenes detect VIDEO -o LIST.txt and "
           "give the list here, the video with --first-clip or --second-clip.";
  return "";
}

}  // namespace cutweave
