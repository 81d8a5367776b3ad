// Failures and warnings in the tools' one style.
#include "tools/common/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cutweave {
namespace {

// Captures what the diagnostics functions print by handing a temporary file to a callable, then
// compares the text with the exact lines expected.
template <class Print>
std::string Printed(Print print) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  print(file);
  std::rewind(file);
  // At most 1000 bytes are read back; resizing to the count fread returns strips the unused zero
  // bytes.
  std::string text(1000, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

TEST(Diagnostics, PrintsOneSentencePerLineWithTheToolInFront) {
  EXPECT_EQ(Printed([](std::FILE* f) { PrintFailure(f, "cutweave", "Cannot read \"a.txt\": No such file."); }),
            "cutweave: Cannot read \"a.txt\": No such file.\n");
  // A library's message becomes a sentence too.
  EXPECT_EQ(Printed([](std::FILE* f) { PrintFailure(f, "cutweave", "cannot open video file \"v.mkv\": EOF"); }),
            "cutweave: Cannot open video file \"v.mkv\": EOF.\n");
  EXPECT_EQ(Printed([](std::FILE* f) { PrintWarning(f, "cutweave-scenes", "dropped 2 cuts"); }),
            "cutweave-scenes: warning: Dropped 2 cuts.\n");
  // The nested check tests the return value in the same call whose output is captured; the usage
  // text follows unchanged, without the tool's name.
  EXPECT_EQ(Printed([](std::FILE* f) { EXPECT_EQ(PrintUsageError(f, "cutweave", "--map: Bad.", "usage: x\n"), 2); }),
            "cutweave: --map: Bad.\nusage: x\n");
}

}  // namespace
}  // namespace cutweave
