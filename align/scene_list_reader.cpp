// The scene-list reader: 32-bit integers taken from the text as a stream's formatted extraction takes them.
#include "align/scene_list_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "support/quoting.h"

namespace cutweave {
namespace {

// Far above the list of any film (a few hundred KiB for ten thousand
// scenes), and the limit the command holds a scene list to before it is read.
constexpr std::size_t MaxListBytes = std::size_t{256} << 20;

// A file's bytes a block at a time, through the file buffer an ifstream
// reads with (text mode, as the lists were always read), without the
// stream's per-number locale work. A read error ends the bytes, as it ended
// the stream's extraction. Past MaxListBytes the list is refused, so that an
// endless stream of white space or digits fails at once rather than keeping
// the call reading for ever.
class FileBytes {
 public:
  FileBytes(std::filebuf& file, const std::string& name) : file_(file), name_(name) {}

  // The next byte, or nothing at the end.
  std::optional<unsigned char> Next() {
    if (position_ == end_ && !Refill()) return std::nullopt;
    return static_cast<unsigned char>(block_[position_++]);
  }

  // Gives back the byte Next just gave.
  void Unread() { --position_; }

 private:
  bool Refill() {
    position_ = 0;
    end_ = static_cast<std::size_t>(std::max<std::streamsize>(file_.sgetn(block_.data(), BlockBytes), 0));
    consumed_ += end_;
    if (consumed_ > MaxListBytes) throw SceneListError(TooLargeSceneListMessage(name_));
    return end_ > 0;
  }

  static constexpr std::streamsize BlockBytes = 16384;

  static std::string TooLargeSceneListMessage(const std::string& name) {
    return "scene list " + Quoted(name) + " is larger than the " + std::to_string(MaxListBytes >> 20) +
           " MiB that a scene list may hold.";
  }

  std::filebuf& file_;
  const std::string& name_;
  std::array<char, BlockBytes> block_{};
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t consumed_ = 0;
};

// Formatted extraction of std::int32_t in a stream's default state: white
// space (the classic locale's: space, \t, \n, \v, \f, \r) skipped, one
// optional sign, then decimal digits up to the first other byte, which
// stays unread. A number without digits or outside 32 bits fails, and so
// does every later one, as with a stream's failbit.
class IntegerReader {
 public:
  explicit IntegerReader(FileBytes& bytes) : bytes_(bytes) {}

  std::optional<std::int32_t> Next() {
    if (failed_) return std::nullopt;
    std::optional<unsigned char> byte = bytes_.Next();
    while (byte && IsSpace(*byte)) byte = bytes_.Next();
    const bool negative = byte == '-';
    if (byte == '-' || byte == '+') byte = bytes_.Next();
    // Past 2^32 the value is out of range whatever digits follow; capping it
    // there keeps the sum within 64 bits for any number of digits.
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    for (; byte && *byte >= '0' && *byte <= '9'; byte = bytes_.Next()) {
      anyDigit = true;
      if (magnitude <= MagnitudeCap) magnitude = magnitude * 10 + (*byte - '0');
    }
    if (byte) bytes_.Unread();
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (!anyDigit || value < INT32_MIN || value > INT32_MAX) {
      failed_ = true;
      return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }

 private:
  static constexpr std::int64_t MagnitudeCap = std::int64_t{1} << 32;
  static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  FileBytes& bytes_;
  bool failed_ = false;
};

// The two numbers every list begins with.
struct ListHeader {
  std::int32_t total;
  std::int32_t firstBoundary;
};

// Scene lists in use rely on exactly the extraction's rules, such as "010"
// reading as ten and "1,000" ending the list after the 1. Only a missing
// total or first boundary is an error: without them the list would be a
// made-up scene that the alignment would treat as real.
template <class Numbers>
ListHeader ReadHeader(Numbers& numbers, const std::string& name) {
  const auto total = numbers.Next();
  const auto firstBoundary = total ? numbers.Next() : std::nullopt;
  if (!firstBoundary) throw SceneListError(MissingSceneListHeaderMessage(name));
  return {*total, *firstBoundary};
}

template <class Numbers>
void AppendScenes(Numbers& numbers, const std::string& name, SceneList& scenes) {
  const auto [total, firstBoundary] = ReadHeader(numbers, name);
  std::int32_t previous = firstBoundary;
  while (const auto boundary = numbers.Next()) {
    scenes.push_back(Scene{previous, *boundary});
    previous = *boundary;
  }
  scenes.push_back(Scene{previous, total});
}

// A caller's stream is read by its own formatted extraction, in whatever
// state the caller left it: in its default state, by the rules above.
class StreamIntegers {
 public:
  explicit StreamIntegers(std::istream& in) : in_(in) {}

  std::optional<std::int32_t> Next() {
    std::int32_t value = 0;
    if (!(in_ >> value)) return std::nullopt;
    return value;
  }

 private:
  std::istream& in_;
};

// Opens `file` for reading as the lists are read, or throws naming it.
void OpenList(std::filebuf& file, const std::string& fileName, const std::string& name) {
  if (file.open(fileName, std::ios::in) == nullptr) throw SceneListError(CannotOpenSceneListMessage(name));
}

SceneList ReadFile(const std::string& fileName, const std::string& name, SceneList scenes) {
  std::filebuf file;
  OpenList(file, fileName, name);
  FileBytes bytes(file, name);
  IntegerReader numbers(bytes);
  AppendScenes(numbers, name, scenes);
  return scenes;
}

}  // namespace

std::string CannotOpenSceneListMessage(const std::string& fileName) {
  return "cannot open scene list " + Quoted(fileName) + ".";
}

std::string MissingSceneListHeaderMessage(const std::string& fileName) {
  return "scene list " + Quoted(fileName) + " does not begin with a frame count and a first scene start.";
}

// Element 0 is the placeholder the alignment expects in front of the scenes.
SceneList ReadSceneList(const std::string& fileName) { return ReadSceneList(fileName, fileName); }

SceneList ReadSceneList(const std::string& fileName, const std::string& name) {
  return ReadFile(fileName, name, SceneList{Scene{0, 0}});
}

std::int32_t ReadSceneListTotal(const std::string& fileName, const std::string& name) {
  std::filebuf file;
  OpenList(file, fileName, name);
  FileBytes bytes(file, name);
  IntegerReader numbers(bytes);
  return ReadHeader(numbers, name).total;
}

std::vector<Scene> ReadScenes(const std::string& fileName) { return ReadFile(fileName, fileName, {}); }

std::vector<Scene> ReadScenes(const std::string& fileName, const std::string& name) {
  return ReadFile(fileName, name, {});
}

std::vector<Scene> ReadScenes(std::istream& in, const std::string& name) {
  std::vector<Scene> scenes;
  StreamIntegers numbers(in);
  AppendScenes(numbers, name, scenes);
  return scenes;
}

}  // namespace cutweave
