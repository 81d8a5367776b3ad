// Tests of the scene-list reader: the stream's extraction rules and the two errors.
#include "align/scene_list_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/align/scene_printing.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using ::testing::ElementsAreArray;

struct ReaderCase {
  const char* name;
  std::string text;
  SceneList expected;
};

const std::vector<ReaderCase>& ReaderCases() {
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

TEST(SceneListReaderTest, ReadsEachFileAsTheStreamExtractsIt) {
  const testing::ScratchDirectory scratch;
  for (const ReaderCase& readerCase : ReaderCases()) {
    testing::WriteWholeFile("scenes.txt", readerCase.text);
    EXPECT_THAT(ReadSceneList("scenes.txt"), ElementsAreArray(readerCase.expected)) << readerCase.name;
  }
}

TEST(SceneListReaderTest, AFileWithoutTotalAndFirstBoundaryIsAnErrorNamingIt) {
  const testing::ScratchDirectory scratch;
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
  }
}

TEST(SceneListReaderTest, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
  const testing::ScratchDirectory scratch;
  try {
    ReadSceneList("missing/tv.txt");
    ADD_FAILURE() << "nothing thrown";
  } catch (const SceneListError& error) {
    EXPECT_EQ(error.what(), CannotOpenSceneListMessage("missing/tv.txt"));
  }
}

// The messages follow a program's own prefix, such as the plug-in's "Cutweave: ".
TEST(SceneListReaderTest, MessagesNameTheFileAsGiven) {
  EXPECT_EQ(CannotOpenSceneListMessage("tv.txt"), "cannot open scene list \"tv.txt\".");
  EXPECT_EQ(MissingSceneListHeaderMessage("tv.txt"),
            "scene list \"tv.txt\" does not begin with a frame count and a first scene start.");
}

}  // namespace
}  // namespace cutweave
