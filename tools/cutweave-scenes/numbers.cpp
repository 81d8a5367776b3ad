// Strict number parsing on std::from_chars: no locale, no blanks, no partial reads.
#include "tools/cutweave-scenes/numbers.h"

#include <charconv>
#include <cmath>

namespace cutweave::scenes {

namespace {

// Guards the integer parser: from_chars would accept "-5" for a signed type, and empty text counts
// as no number.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The fixed format stops at an exponent, so "1e2" fails the check that all text was read. "inf"
// and "nan" are still parsed, which is why isfinite is needed. A leading minus is accepted, a plus
// is not.
std::optional<double> ParseDecimal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// After the digit check only overflow can fail: 9223372036854775808, one above the largest value,
// gives nullopt.
std::optional<std::int64_t> ParseFrameNumber(std::string_view text) {
  if (!AllDigits(text)) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Works on the text, so large numbers lose no precision: "201.000000" becomes "201", while "201.5"
// is refused. A bare "201." passes, but ".0" has no digits before the point and does not.
std::optional<std::int64_t> ParseWholeDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return ParseFrameNumber(text);
  const std::string_view fraction = text.substr(point + 1);
  if (fraction.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
  return ParseFrameNumber(text.substr(0, point));
}

std::optional<double> ParseFrameRate(std::string_view text) {
  std::optional<double> rate;
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const std::optional<std::int64_t> numerator = ParseFrameNumber(text.substr(0, slash));
    const std::optional<std::int64_t> denominator = ParseFrameNumber(text.substr(slash + 1));
    // The zero test has to precede the division. "1/2/3" also ends here, as "2/3" is not all
    // digits.
    if (!numerator || !denominator || *denominator == 0) return std::nullopt;
    rate = static_cast<double>(*numerator) / static_cast<double>(*denominator);
  } else {
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    rate = ParseDecimal(text);
  }
  // Refuses zero from either notation, such as "0/1" or "0.0".
  if (!rate || !(*rate > 0)) return std::nullopt;
  return rate;
}

std::optional<double> ParseSeconds(std::string_view text) {
  // from_chars takes a minus sign but no plus. Negative times stay valid here, unlike in a frame
  // rate.
  if (text.starts_with('+')) text.remove_prefix(1);
  return ParseDecimal(text);
}

}  // namespace cutweave::scenes
