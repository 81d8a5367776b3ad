// The Matroska v1 and v2 timestamp file readers.
#include "cutweave/timestamp_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/quoting.h"

namespace cutweave {
namespace {

constexpr std::size_t kMaxDecimals = 9;
// Far above a long film's v2 file (about 2 MiB for two hours), as the tools hold their inputs.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

std::string Trimmed(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative values other than EOF, which a signed
  // char can hold.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Lowered(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The lines that carry data: trimmed, with line numbers, blank lines and comments left out.
struct Line {
  int number = 0;
  std::string text;
};

class TimestampFile {
 public:
  explicit TimestampFile(const std::string& fileName) : name_(fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) throw TimingError("Cannot open the timestamp file " + Quoted(fileName) + ".");
    // Read once and as it comes, so that a pipe reads as the file would, and
    // held to limits far above any clip's file, so that an endless stream
    // fails at once rather than filling the memory.
    std::string text;
    std::size_t total = 0;
    int number = 0;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      const std::string_view piece(chunk, static_cast<std::size_t>(in.gcount()));
      total += piece.size();
      if (total > kMaxFileBytes)
        throw TimingError("The timestamp file " + Quoted(fileName) + " is larger than the " +
                          std::to_string(kMaxFileBytes >> 20) + " MiB that a timestamp file may hold.");
      for (const char c : piece) {
        if (c != '\n') {
          if (text.size() == kMaxLineBytes)
            throw TimingError("Line " + std::to_string(number + 1) + " of the timestamp file " + Quoted(fileName) +
                              " is longer than " + std::to_string(kMaxLineBytes >> 10) +
                              " KiB, which no timestamp file's line is.");
          text += c;
          continue;
        }
        TakeLine(++number, text);
        text.clear();
      }
    }
    if (in.bad()) throw TimingError("Cannot read the timestamp file " + Quoted(fileName) + ".");
    if (!text.empty()) TakeLine(++number, text);
  }

  FrameTiming Read() const {
    if (IsHeader("v1")) return ReadV1();
    if (IsHeader("v2")) return ReadV2();
    throw TimingError("The timestamp file " + Quoted(name_) +
                      " does not begin with \"# timestamp format v1\" or \"# timestamp format v2\".");
  }

 private:
  void TakeLine(int number, std::string& text) {
    if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::string trimmed = Trimmed(text);
    if (trimmed.empty()) return;
    if (header_.empty() && trimmed.front() == '#') {
      header_ = Lowered(trimmed);
      return;
    }
    if (trimmed.front() == '#') return;
    lines_.push_back({number, std::move(trimmed)});
  }

  // The whole header must match, single spaces included; "timecode" is accepted as well as
  // "timestamp".
  bool IsHeader(std::string_view version) const {
    for (const std::string_view word : {"timestamp", "timecode"}) {
      if (header_ == "# " + std::string(word) + " format " + std::string(version)) return true;
    }
    return false;
  }

  // Never returns, so callers may use the parsed values after their check without a further
  // branch.
  [[noreturn]] void Fail(const Line& line, const std::string& what) const {
    throw TimingError("Line " + std::to_string(line.number) + " of the timestamp file " + Quoted(name_) + ", " +
                      Quoted(line.text) + ", " + what);
  }

  ExactSeconds FrameDuration(const Line& line, const std::string& rate) const {
    std::int64_t numerator = 0;
    std::int64_t denominator = 0;
    if (!ParseRate(Trimmed(rate), numerator, denominator))
      Fail(line, "has no frame rate N, N.DDD or N/D above zero.");
    // A frame lasts the inverse of the rate, hence the swapped arguments: 30000/1001 frames a
    // second gives 1001/30000 seconds.
    return MakeSeconds(denominator, numerator);
  }

  FrameTiming ReadV1() const {
    if (lines_.empty() || !Lowered(lines_.front().text).starts_with("assume "))
      throw TimingError("The v1 timestamp file " + Quoted(name_) + " has no \"Assume RATE\" line after its header.");
    // Skips the 7 characters of "assume ", which the test above has just matched.
    const ExactSeconds defaultDuration = FrameDuration(lines_.front(), lines_.front().text.substr(7));
    std::vector<FrameTiming::RateRange> ranges;
    for (std::size_t k = 1; k < lines_.size(); ++k) {
      const Line& line = lines_[k];
      const std::string_view text(line.text);
      const std::size_t firstComma = text.find(',');
      // Without a first comma, npos is passed on as it is; npos + 1 would wrap to 0 and search
      // from the start.
      const std::size_t secondComma = firstComma == std::string_view::npos ? firstComma : text.find(',', firstComma + 1);
      if (secondComma == std::string_view::npos) Fail(line, "is not FIRST,LAST,RATE.");
      FrameTiming::RateRange range;
      if (!Whole(Trimmed(text.substr(0, firstComma)), range.firstFrame) ||
          !Whole(Trimmed(text.substr(firstComma + 1, secondComma - firstComma - 1)), range.lastFrame))
        Fail(line, "does not begin with two frame numbers FIRST,LAST.");
      range.frameDuration = FrameDuration(line, std::string(text.substr(secondComma + 1)));
      ranges.push_back(range);
    }
    // Lines may come in any order; ranges with the same first frame keep their file order.
    std::ranges::stable_sort(ranges, {}, &FrameTiming::RateRange::firstFrame);
    try {
      return FrameTiming::Ranges(defaultDuration, std::move(ranges));
    } catch (const TimingError& error) {
      // Rethrown to put the file's name in front, which the inner error is not given.
      throw TimingError("The timestamp file " + Quoted(name_) + ": " + error.what());
    }
  }

  FrameTiming ReadV2() const {
    // Every time is read as whole milliseconds and decimals, scaled to the
    // finest number of decimals any line has, so that each stays exact.
    std::size_t decimals = 0;
    for (const Line& line : lines_) {
      const std::size_t point = line.text.find('.');
      if (point != std::string::npos) decimals = std::max(decimals, line.text.size() - point - 1);
    }
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    std::int64_t scale = 1;
    for (std::size_t k = 0; k < decimals; ++k) scale *= 10;
    std::vector<std::int64_t> ticks;
    ticks.reserve(lines_.size());
    for (const Line& line : lines_) {
      ticks.push_back(Ticks(line, decimals, scale));
      // Frames follow one another: a time repeated or going back would give a scene no or a negative duration.
      if (ticks.size() > 1 && ticks.back() <= ticks[ticks.size() - 2])
        Fail(line, "is not later than the time before it; the frame starts of a v2 file must increase.");
    }
    try {
      return FrameTiming::Timestamps(std::move(ticks), MakeSeconds(1, std::int64_t{1000} * scale));
    } catch (const TimingError& error) {
      throw TimingError("The timestamp file " + Quoted(name_) + ": " + error.what());
    }
  }

  // One v2 line as a count of 1 / (1000 x scale) seconds.
  std::int64_t Ticks(const Line& line, std::size_t decimals, std::int64_t scale) const {
    const std::string_view text(line.text);
    const std::size_t point = text.find('.');
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    const std::string_view fractionText = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Both sides of a point need digits, so ".5" and "33." fail. Without a point, substr(0, npos)
    // takes the whole line.
    if (!Whole(std::string(text.substr(0, point)), whole) || fractionText.size() > decimals ||
        (!fractionText.empty() && !Whole(std::string(fractionText), fraction)) || (point != std::string_view::npos && fractionText.empty()))
      Fail(line, "is not a time in milliseconds (digits, a point and at most " + std::to_string(kMaxDecimals) +
                     " decimals).");
    // Pads to the common scale: the 73 of "66.73" becomes 730 at 3 decimals, and 66 x 1000 + 730
    // is 66730.
    for (std::size_t k = fractionText.size(); k < decimals; ++k) fraction *= 10;
    std::int64_t result = 0;
    if (__builtin_mul_overflow(whole, scale, &result) || __builtin_add_overflow(result, fraction, &result))
      Fail(line, "is too large a time.");
    return result;
  }

  // Accepts digits alone, because from_chars would also take a minus sign; its error result
  // catches numbers beyond 64 bits.
  static bool Whole(const std::string& text, std::int64_t& value) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
  }

  std::string name_;
  std::string header_;
  std::vector<Line> lines_;
};

}  // namespace

FrameTiming ReadTimestampFile(const std::string& fileName) { return TimestampFile(fileName).Read(); }

}  // namespace cutweave
