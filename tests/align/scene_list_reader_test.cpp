// Tests of the scene-list reader: the stream's extraction rules and the two errors, for whole lists and totals.
#include "align/scene_list_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/align/scene_printing.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using ::testing::ElementsAreArray;

// Each case pairs a file's text with the scenes it must give, and the tests pass such text to the
// file reader, the total reader and the stream reader. The first number is the total, the numbers
// after it are boundaries, and neighbouring boundaries make a scene, the last one ending at the
// total. ReadSceneList puts an empty {0, 0} placeholder in front, which ReadScenes leaves out.
// Later tests stretch the input past the reader's blocks, then check that a missing header or an
// unopenable file throws SceneListError with the right name.
struct ReaderCase {
  const char* name;
  std::string text;
  SceneList expected;
};

const std::vector<ReaderCase>& ReaderCases() {
  // Once the total and first boundary are read, the list ends without an error at the first text
  // that is no 32-bit number, and what came before it counts. "1000 0 12.5 600" gives boundaries 0
  // and 12, then ".5" stops it, so the last scene is {12, 1000} and 600 plays no part. Boundaries
  // are neither sorted nor held below the total: "100 50 20" yields {50, 20} and {20, 100}.
  static const std::vector<ReaderCase> cases = {
      {"one number a line", "1000\n0\n100\n250\n600\n", {{0, 0}, {0, 100}, {100, 250}, {250, 600}, {600, 1000}}},
      {"all on one line", "1000 0 100 250 600", {{0, 0}, {0, 100}, {100, 250}, {250, 600}, {600, 1000}}},
      {"carriage returns", "1000\r\n0\r\n100\r\n250\r\n600\r\n", {{0, 0}, {0, 100}, {100, 250}, {250, 600}, {600, 1000}}},
      {"tabs, form and line feeds", "\t1000\v0\f100\r250  \n\n600", {{0, 0}, {0, 100}, {100, 250}, {250, 600}, {600, 1000}}},
      {"total and first boundary only", "500 0", {{0, 0}, {0, 500}}},
      {"a word ends the list", "1000 0 400 cut 700", {{0, 0}, {0, 400}, {400, 1000}}},
      {"an out-of-range number ends the list", "1000 0 400 99999999999 700", {{0, 0}, {0, 400}, {400, 1000}}},
      {"a sign without digits ends the list", "1000 0 400 - 700", {{0, 0}, {0, 400}, {400, 1000}}},
      {"a repeated boundary gives an empty scene", "300 0 100 100", {{0, 0}, {0, 100}, {100, 100}, {100, 300}}},
      {"decreasing boundaries stay as given", "100 50 20", {{0, 0}, {50, 20}, {20, 100}}},
      {"a total below the last boundary", "50 0 100", {{0, 0}, {0, 100}, {100, 50}}},
      {"signs", "+300 -10 0", {{0, 0}, {-10, 0}, {0, 300}}},
      {"leading zeros are decimal", "030 000 010", {{0, 0}, {0, 10}, {10, 30}}},
      {"0x reads as zero and ends the list", "1000 0 0x64 200", {{0, 0}, {0, 0}, {0, 1000}}},
      {"a comma ends the list", "1000 0 100,200", {{0, 0}, {0, 100}, {100, 1000}}},
      {"the 32-bit limits read as they are", "2147483647 -2147483648", {{0, 0}, {-2147483648, 2147483647}}},
      {"just past the upper limit ends the list", "1000 0 2147483648 5", {{0, 0}, {0, 1000}}},
      {"just past the lower limit ends the list", "1000 0 -2147483649 5", {{0, 0}, {0, 1000}}},
      {"a decimal point ends the list", "1000 0 12.5 600", {{0, 0}, {0, 12}, {12, 1000}}},
  };
  return cases;
}

// A file is read a block at a time, a stream by its own extraction: both
// give the same scenes. The total read alone is the last scene's end.
TEST(SceneListReaderTest, ReadsEachFileAsTheStreamExtractsIt) {
  const testing::ScratchDirectory scratch;
  for (const ReaderCase& readerCase : ReaderCases()) {
    testing::WriteWholeFile("scenes.txt", readerCase.text);
    EXPECT_THAT(ReadSceneList("scenes.txt"), ElementsAreArray(readerCase.expected)) << readerCase.name;
    EXPECT_EQ(ReadSceneListTotal("scenes.txt", "scenes.txt"), readerCase.expected.back().end) << readerCase.name;
    std::istringstream stream(readerCase.text);
    // Skipping one element needs a non-empty list, which holds because every expected list starts
    // with the placeholder.
    const SceneList withoutPlaceholder(readerCase.expected.begin() + 1, readerCase.expected.end());
    EXPECT_THAT(ReadScenes(stream, "scenes.txt"), ElementsAreArray(withoutPlaceholder)) << readerCase.name;
  }
}

// Files far longer than any block the reader takes at once: numbers, signs,
// runs of digits and white space cut at every place a block may end.
TEST(SceneListReaderTest, NumbersAcrossTheReadersBlocksReadWhole) {
  const testing::ScratchDirectory scratch;
  std::string text = "1000000 0";
  SceneList expected{{0, 0}};
  std::int32_t previous = 0;
  // The boundaries are the multiples of 7 up to 999999. 14 is written as " 000014", since 14 % 5
  // gives four zeros, and 21 as a line feed and "+021".
  for (std::int32_t boundary = 7; boundary < 1000000; boundary += 7) {
    // Leading zeros and plus signs of varying length shift every later number by a byte or more.
    text += (boundary % 3 == 0 ? "\n+" : " ") + std::string(static_cast<std::size_t>(boundary % 5), '0') +
            std::to_string(boundary);
    expected.push_back({previous, boundary});
    previous = boundary;
  }
  // The last boundary, 999999, leaves a final scene of one frame before the total.
  expected.push_back({previous, 1000000});
  testing::WriteWholeFile("long.txt", text);
  EXPECT_THAT(ReadSceneList("long.txt"), ElementsAreArray(expected));

  // A run of digits must be judged by its value, not its length: 100000 zeros before a 7 still
  // read as 7, while a 1 followed by as many zeros is out of range and ends the list at boundary
  // 5.
  const std::vector<ReaderCase> longRuns = {
      {"digits longer than a block", "1000 0 " + std::string(100000, '0') + "7 9", {{0, 0}, {0, 7}, {7, 9}, {9, 1000}}},
      {"out of range after a long run of digits", "1000 0 5 1" + std::string(100000, '0'), {{0, 0}, {0, 5}, {5, 1000}}},
      {"white space longer than a block", "1000" + std::string(100000, ' ') + "0\t\t-3", {{0, 0}, {0, -3}, {-3, 1000}}},
  };
  for (const ReaderCase& longRun : longRuns) {
    testing::WriteWholeFile("long.txt", longRun.text);
    EXPECT_THAT(ReadSceneList("long.txt"), ElementsAreArray(longRun.expected)) << longRun.name;
  }
}

// A list read from a copy (of a pipe, say) names the list as the user gave it.
TEST(SceneListReaderTest, AListReadUnderAnotherNameGivesThatNameInItsErrors) {
  const testing::ScratchDirectory scratch;
  testing::WriteWholeFile("copy.txt", "1000 word");
  // The first file opens but lacks a second number, the other is never created, so both kinds of
  // error must carry the second argument's name and not the file's own.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"copy.txt", MissingSceneListHeaderMessage("/dev/fd/63")},
      {"missing.txt", CannotOpenSceneListMessage("/dev/fd/63")},
  };
  for (const auto& [file, message] : cases) {
    try {
      ReadSceneList(file, "/dev/fd/63");
      ADD_FAILURE() << file << ": nothing thrown";
    } catch (const SceneListError& error) {
      // The expected message is a std::string, so this compares text and not pointers.
      EXPECT_EQ(error.what(), message) << file;
    }
  }
}

TEST(SceneListReaderTest, AFileWithoutTotalAndFirstBoundaryIsAnErrorNamingIt) {
  const testing::ScratchDirectory scratch;
  // The byte-order mark is a string literal of its own because a hex escape takes in every hex
  // digit that follows it and would swallow the 1000.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"white space only", " \r\n\t"},
      {"one number", "1000\n"},
      {"a word first", "total 1000 0"},
      {"a word second", "1000 first 0"},
      {"a byte-order mark first", "\xEF\xBB\xBF" "1000 0 100"},
      {"an out-of-range total", "99999999999 0 100"},
  };
  for (const auto& [name, text] : cases) {
    testing::WriteWholeFile("tv.txt", text);
    try {
      ReadSceneList("tv.txt");
      ADD_FAILURE() << name << ": nothing thrown";
    } catch (const SceneListError& error) {
      EXPECT_EQ(error.what(), MissingSceneListHeaderMessage("tv.txt")) << name;
    }
    try {
      // A readable total alone is not enough here: "1000 first 0" has one, yet the missing first
      // boundary must still throw.
      ReadSceneListTotal("tv.txt", "shown.txt");
      ADD_FAILURE() << name << ": nothing thrown for the total";
    } catch (const SceneListError& error) {
      EXPECT_EQ(error.what(), MissingSceneListHeaderMessage("shown.txt")) << name;
    }
  }
}

TEST(SceneListReaderTest, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
  const testing::ScratchDirectory scratch;
  try {
    // The test never creates the folder "missing", so the open itself fails.
    ReadSceneList("missing/tv.txt");
    ADD_FAILURE() << "nothing thrown";
  } catch (const SceneListError& error) {
    EXPECT_EQ(error.what(), CannotOpenSceneListMessage("missing/tv.txt"));
  }
  try {
    ReadSceneListTotal("missing/tv.txt", "shown.txt");
    ADD_FAILURE() << "nothing thrown for the total";
  } catch (const SceneListError& error) {
    EXPECT_EQ(error.what(), CannotOpenSceneListMessage("shown.txt"));
  }
}

// The messages follow a program's own prefix, such as the plug-in's "Cutweave: ".
TEST(SceneListReaderTest, MessagesNameTheFileAsGiven) {
  // The tests above build their expected text with these same functions, so in this file only
  // these literals pin the wording.
  EXPECT_EQ(CannotOpenSceneListMessage("tv.txt"), "cannot open scene list \"tv.txt\".");
  EXPECT_EQ(MissingSceneListHeaderMessage("tv.txt"),
            "scene list \"tv.txt\" does not begin with a frame count and a first scene start.");
}

constexpr std::size_t ListLimitBytes = std::size_t{256} << 20;

// Writes "1000 0 7" and then white space into the FIFO `path`: `length`
// bytes in all, or for ever, until the reader closes its end.
void FeedFifo(const std::string& path, std::optional<std::size_t> length) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  const std::string head = "1000 0 7";
  const std::string spaces(std::size_t{1} << 16, ' ');
  std::size_t written = std::fwrite(head.data(), 1, head.size(), out);
  while (!length || written < *length) {
    const std::size_t piece = length ? std::min(spaces.size(), *length - written) : spaces.size();
    const std::size_t wrote = std::fwrite(spaces.data(), 1, piece, out);
    written += wrote;
    if (wrote < piece) break;  // the reader has gone
  }
  std::fclose(out);
}

// A stream that never ends fails once it passes the limit the command holds a
// scene list to, and a list of just that size is still read.
TEST(SceneListReaderTest, AListPastItsLimitIsAnErrorNamingItAsItIsRead) {
  const testing::ScratchDirectory scratch;
  std::signal(SIGPIPE, SIG_IGN);  // the feeder learns of the closed end from its write
  ASSERT_EQ(::mkfifo("endless.txt", 0600), 0);
  std::thread endless(FeedFifo, "endless.txt", std::nullopt);
  try {
    ReadSceneList("endless.txt", "shown.txt");
    ADD_FAILURE() << "an endless list was read";
  } catch (const SceneListError& error) {
    EXPECT_STREQ(error.what(), "scene list \"shown.txt\" is larger than the 256 MiB that a scene list may hold.");
  }
  endless.join();

  ASSERT_EQ(::mkfifo("largest.txt", 0600), 0);
  std::thread largest(FeedFifo, "largest.txt", ListLimitBytes);
  EXPECT_THAT(ReadSceneList("largest.txt"), ElementsAreArray(SceneList{{0, 0}, {0, 7}, {7, 1000}}));
  largest.join();
}

}  // namespace
}  // namespace cutweave
