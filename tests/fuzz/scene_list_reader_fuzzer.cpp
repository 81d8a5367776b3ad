// Fuzz target: the scene-list reader on arbitrary bytes, against the format's
// rules restated here with tokens and std::from_chars, and those rules
// against the standard library's formatted extraction.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "align/scene_list_reader.h"
#include "tests/fuzz/fuzz_target.h"

namespace cutweave::fuzz {
namespace {

// The numbers of a scene list by the format's rules, found another way than
// the reader's byte loop: the text is cut into tokens at the classic
// locale's white space, and each token into numbers, each an optional sign
// and the longest run of digits after it, parsed by std::from_chars into 64
// bits and checked against the 32-bit range. The first piece that is not
// such a number ends the list ("12-5" is 12 and -5; "1,000" is 1).
std::vector<std::int32_t> ListNumbers(std::string_view text) {
  constexpr std::string_view Blanks = " \t\n\v\f\r";
  std::vector<std::int32_t> numbers;
  for (std::size_t start = text.find_first_not_of(Blanks); start != std::string_view::npos;
       start = text.find_first_not_of(Blanks, start)) {
    const std::size_t end = std::min(text.find_first_of(Blanks, start), text.size());
    std::string_view token = text.substr(start, end - start);
    start = end;
    while (!token.empty()) {
      // from_chars takes a minus but no plus, and never a sign after a sign.
      const bool plus = token.front() == '+';
      const std::string_view number = plus ? token.substr(1) : token;
      const std::size_t digitsAt = !plus && number.front() == '-' ? 1 : 0;
      if (number.size() <= digitsAt || number[digitsAt] < '0' || number[digitsAt] > '9') return numbers;
      std::int64_t value = 0;
      const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
      const bool fits = error == std::errc() && value >= std::numeric_limits<std::int32_t>::min() &&
                        value <= std::numeric_limits<std::int32_t>::max();
      if (!fits) return numbers;
      numbers.push_back(static_cast<std::int32_t>(value));
      token.remove_prefix(static_cast<std::size_t>(stop - token.data()));
    }
  }
  return numbers;
}

// The same numbers as the standard library's own formatted extraction takes
// them, which the rules above restate; a difference is a fault of the rules.
std::vector<std::int32_t> ExtractedNumbers(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::int32_t> numbers;
  for (std::int32_t value = 0; in >> value;) numbers.push_back(value);
  return numbers;
}

// The scenes the numbers give, or nothing when there are not the two a list
// begins with: each boundary ends the scene before it and starts the next,
// and the first number, the total, ends the last.
std::optional<std::vector<Scene>> ExpectedScenes(const std::vector<std::int32_t>& numbers) {
  if (numbers.size() < 2) return std::nullopt;
  std::vector<Scene> scenes;
  for (std::size_t k = 1; k + 1 < numbers.size(); ++k) scenes.push_back({numbers[k], numbers[k + 1]});
  scenes.push_back({numbers.back(), numbers.front()});
  return scenes;
}

const std::string& InputFile() {
  static const std::string name =
      (std::filesystem::temp_directory_path() / ("cutweave-reader-fuzz-" + std::to_string(getpid()) + ".txt"))
          .string();
  return name;
}

}  // namespace
}  // namespace cutweave::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cutweave;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(fuzz::InputFile(), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    fuzz::Check(file.good(), "the input file could not be written");
  }
  const std::vector<std::int32_t> numbers = fuzz::ListNumbers(text);
  fuzz::Check(numbers == fuzz::ExtractedNumbers(text), "the format's rules and the stream's extraction differ");
  const std::optional<std::vector<Scene>> expected = fuzz::ExpectedScenes(numbers);
  std::optional<SceneList> read;
  std::optional<std::int32_t> total;
  try {
    read = ReadSceneList(fuzz::InputFile());
  } catch (const SceneListError&) {
    fuzz::Check(!expected, "the reader refused a file that begins with two integers");
  }
  try {
    total = ReadSceneListTotal(fuzz::InputFile(), "list");
  } catch (const SceneListError&) {
    fuzz::Check(!expected, "the total's reader refused a file that begins with two integers");
  }
  if (expected) {
    SceneList withPlaceholder{Scene{0, 0}};
    withPlaceholder.insert(withPlaceholder.end(), expected->begin(), expected->end());
    fuzz::Check(read.has_value() && *read == withPlaceholder, "the reader's list differs from the format's rules");
    fuzz::Check(total == numbers.front(), "the total's reader differs from the list's first number");
  } else {
    fuzz::Check(!read && !total, "a file without two integers was read as a list");
  }
  std::filesystem::remove(fuzz::InputFile());
  return 0;
}
