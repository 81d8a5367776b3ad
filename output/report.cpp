// Writes the alignment report line by line, and the report file whole or not at all.
#include "cutweave/report.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "support/output_file.h"

namespace cutweave {
namespace {

// Longest line: two fields of "-2147483648...-2147483649", a difference of up
// to eleven characters, two tabs and the line end.
constexpr std::size_t MaxLineLength = 2 * 25 + 11 + 3;

class LineBuilder {
 public:
  void Append(char c) { line_[length_++] = c; }

  void Append(const char* text) {
    while (*text != '\0') Append(*text++);
  }

  void Append(std::int64_t value) {
    auto result = std::to_chars(line_.data() + length_, line_.data() + line_.size(), value);
    length_ = static_cast<std::size_t>(result.ptr - line_.data());
  }

  // The file gives scenes half-open; users read the last frame, so a scene
  // prints as its first and last frame.
  void AppendScene(const Scene& scene) {
    Append(std::int64_t{scene.start});
    Append("...");
    Append(LastFrame(scene));
  }

  void WriteTo(std::ostream& out) const { out.write(line_.data(), static_cast<std::streamsize>(length_)); }
  void AppendTo(std::string& text) const { text.append(line_.data(), length_); }
  std::string_view Text() const { return {line_.data(), length_}; }

 private:
  std::array<char, MaxLineLength> line_{};
  std::size_t length_ = 0;
};

LineBuilder LineOf(const AlignedPair& pair) {
  LineBuilder line;
  if (pair.hasFirst) line.AppendScene(pair.first);
  line.Append('\t');
  if (pair.hasSecond) line.AppendScene(pair.second);
  line.Append('\t');
  if (pair.hasFirst && pair.hasSecond) line.Append(std::int64_t{pair.second.end} - pair.first.end);
  line.Append('\n');
  return line;
}

}  // namespace

std::string InclusiveRange(const Scene& scene) {
  LineBuilder text;
  text.AppendScene(scene);
  return std::string(text.Text());
}

std::string ReportLine(const AlignedPair& pair) { return std::string(LineOf(pair).Text()); }

// The report's bytes. A string rather than a string stream, which would
// swallow a failed allocation and leave the text cut short.
std::string AlignmentReportText(std::span<const AlignedPair> pairs) {
  std::string text;
  // Room for the longest lines at once: growing by doubling would copy the
  // text and touch fresh pages again at every step. Only a hint: were the
  // product ever to wrap, the appends would still grow the text as needed.
  text.reserve(pairs.size() * (MaxLineLength + 1));
  for (const AlignedPair& pair : pairs) {
    LineOf(pair).AppendTo(text);
#ifdef _WIN32
    // A text file's lines end with CR LF on Windows.
    text.insert(text.size() - 1, 1, '\r');
#endif
  }
  return text;
}

void WriteAlignmentReport(std::span<const AlignedPair> pairs, std::ostream& out) {
  for (const AlignedPair& pair : pairs) LineOf(pair).WriteTo(out);
}

void WriteAlignmentReport(std::span<const AlignedPair> pairs) {
  // The whole text first: running out of memory here leaves every file as it was.
  const std::string bytes = AlignmentReportText(pairs);
  // A report that could not be written whole must not pass for this run's:
  // the old one goes too, and nothing is said.
  try {
    WriteWholeFile(ReportFileName, bytes);
  } catch (const OutputFileError&) {
    DiscardOldContent(ReportFileName);
  } catch (const std::bad_alloc&) {
    DiscardOldContent(ReportFileName);
    throw;
  }
}

}  // namespace cutweave
