// Writes the alignment report line by line through one buffered stream.
#include "output/report.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <ostream>

namespace cutweave {
namespace {

// Longest line: two fields of "-2147483648...-2147483649", a difference of up
// to eleven characters, two tabs and the line end.
constexpr std::size_t MaxLineLength = 2 * 25 + 11 + 3;

class LineBuilder {
 public:
  void Append(char c) { line[length++] = c; }

  void Append(const char* text) {
    while (*text != '\0') Append(*text++);
  }

  void Append(std::int64_t value) {
    auto result = std::to_chars(line.data() + length, line.data() + line.size(), value);
    length = static_cast<std::size_t>(result.ptr - line.data());
  }

  // The file gives scenes half-open; users read the last frame, so a scene
  // prints as its first and last frame. end - 1 is taken in 64 bits so that
  // a scene ending at the smallest 32-bit value prints its true last frame.
  void AppendScene(const Scene& scene) {
    Append(std::int64_t{scene.start});
    Append("...");
    Append(std::int64_t{scene.end} - 1);
  }

  void WriteTo(std::ostream& out) const { out.write(line.data(), static_cast<std::streamsize>(length)); }

 private:
  std::array<char, MaxLineLength> line{};
  std::size_t length = 0;
};

}  // namespace

void WriteAlignmentReport(std::span<const AlignedPair> pairs, std::ostream& out) {
  for (const AlignedPair& pair : pairs) {
    LineBuilder line;
    if (pair.hasFirst) line.AppendScene(pair.first);
    line.Append('\t');
    if (pair.hasSecond) line.AppendScene(pair.second);
    line.Append('\t');
    if (pair.hasFirst && pair.hasSecond) line.Append(std::int64_t{pair.second.end} - pair.first.end);
    line.Append('\n');
    line.WriteTo(out);
  }
}

void WriteAlignmentReport(std::span<const AlignedPair> pairs) {
  // Text mode, so that a Windows build ends its lines with CR LF.
  std::ofstream file(ReportFileName, std::ios::out | std::ios::trunc);
  if (!file.is_open()) return;
  WriteAlignmentReport(pairs, file);
}

}  // namespace cutweave
