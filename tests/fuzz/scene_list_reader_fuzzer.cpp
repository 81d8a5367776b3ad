// Fuzz target: the scene-list reader on arbitrary bytes, against an extractor
// written here from the file format's rules alone.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "align/scene_list_reader.h"
#include "tests/fuzz/fuzz_target.h"

namespace cutweave::fuzz {
namespace {

// Formatted extraction of signed 32-bit integers from text in the classic
// locale: white space skipped, one optional sign, decimal digits up to the
// first non-digit; a failure (no digit, a value out of range, the end) ends
// every later extraction too.
class IntegerExtractor {
 public:
  explicit IntegerExtractor(std::span<const std::uint8_t> bytes) : text_(bytes) {}

  std::optional<std::int32_t> Next() {
    if (failed_) return std::nullopt;
    while (position_ < text_.size() && IsSpace(text_[position_])) ++position_;
    bool negative = false;
    if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-')) {
      negative = text_[position_] == '-';
      ++position_;
    }
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
      anyDigit = true;
      if (magnitude <= kLimit) magnitude = magnitude * 10 + (text_[position_] - '0');
      ++position_;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (!anyDigit || value < INT32_MIN || value > INT32_MAX) {
      failed_ = true;
      return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }

 private:
  static constexpr std::int64_t kLimit = std::int64_t{1} << 32;
  static bool IsSpace(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  std::span<const std::uint8_t> text_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// The list the format's rules give, or nothing when the file does not begin
// with two integers.
std::optional<SceneList> ExpectedList(std::span<const std::uint8_t> text) {
  IntegerExtractor extract(text);
  const std::optional<std::int32_t> total = extract.Next();
  const std::optional<std::int32_t> first = extract.Next();
  if (!total || !first) return std::nullopt;
  SceneList list{Scene{0, 0}};
  std::int32_t previous = *first;
  while (const std::optional<std::int32_t> boundary = extract.Next()) {
    list.push_back({previous, *boundary});
    previous = *boundary;
  }
  list.push_back({previous, *total});
  return list;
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
  const std::span<const std::uint8_t> bytes(data, size);
  {
    std::ofstream file(fuzz::InputFile(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::Check(file.good(), "the input file could not be written");
  }
  const std::optional<SceneList> expected = fuzz::ExpectedList(bytes);
  std::optional<SceneList> read;
  try {
    read = ReadSceneList(fuzz::InputFile());
  } catch (const SceneListError&) {
    fuzz::Check(!expected, "the reader refused a file that begins with two integers");
  }
  if (expected) {
    fuzz::Check(read.has_value() && *read == *expected, "the reader's list differs from the extractor's");
  } else if (read) {
    // Which bounds stand in for numbers that were never read is open; the shape is not.
    fuzz::Check(read->size() == 2 && read->front() == Scene{}, "a file without two integers gave more than one scene");
  }
  std::filesystem::remove(fuzz::InputFile());
  return 0;
}
