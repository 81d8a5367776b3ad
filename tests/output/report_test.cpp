// Tests of the alignment report: byte-exact lines, rewriting whole, and files that cannot be written.
#include "cutweave/report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/failing_file_calls.h"

namespace cutweave {
namespace {

// Checks the text of the alignment report and what happens to cutweave.txt in the current
// directory when it is written. Each pair becomes one line of three fields divided by tabs: the
// first scene, the second scene, and the second scene's end minus the first one's. Scenes are
// half-open, so the last frame printed is end - 1. An absent side leaves its own field and the
// difference empty. The overload with a stream is tested through Report; the one without writes
// the file and lets no failure escape.
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

AlignedPair Both(Scene first, Scene second) { return {true, true, first, second}; }
AlignedPair FirstOnly(Scene first) { return {true, false, first, {}}; }
AlignedPair SecondOnly(Scene second) { return {false, true, {}, second}; }

std::string Report(const std::vector<AlignedPair>& pairs) {
  std::ostringstream out;
  WriteAlignmentReport(pairs, out);
  return out.str();
}

struct LineCase {
  const char* what;
  AlignedPair pair;
  const char* line;
};

TEST(AlignmentReport, WritesEachShapeOfLineExactly) {
  // The third field compares ends, not starts or lengths. For "negative frames" the ends 0 and -5
  // give -5, while the starts differ by -10 and the lengths by 5. At the 32-bit limits both end -
  // 1 and the difference leave the 32-bit range, so they have to be computed in 64 bits.
  const LineCase cases[] = {
      {"match", Both({100, 250}, {120, 270}), "100...249\t120...269\t20\n"},
      {"first only", FirstOnly({100, 130}), "100...129\t\t\n"},
      {"second only", SecondOnly({100, 1100}), "\t100...1099\t\n"},
      {"second shorter", Both({0, 100}, {0, 90}), "0...99\t0...89\t-10\n"},
      {"merged span", Both({100, 200}, {100, 200}), "100...199\t100...199\t0\n"},
      {"empty scene", FirstOnly({100, 100}), "100...99\t\t\n"},
      {"backward scene", SecondOnly({100, 50}), "\t100...49\t\n"},
      {"negative frames", Both({-10, 0}, {-20, -5}), "-10...-1\t-20...-6\t-5\n"},
      {"absent side's bounds ignored", {true, false, {1, 2}, {7, 9}}, "1...1\t\t\n"},
      {"end at the 32-bit minimum", FirstOnly({Min32, Min32}), "-2147483648...-2147483649\t\t\n"},
      {"largest difference", Both({0, Min32}, {0, Max32}), "0...-2147483649\t0...2147483646\t4294967295\n"},
      {"smallest difference", Both({Max32, Max32}, {Min32, Min32}),
       "2147483647...2147483646\t-2147483648...-2147483649\t-4294967295\n"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Report({c.pair}), c.line) << c.what;
  }
}

TEST(AlignmentReport, WritesOneLinePerPairInPathOrder) {
  EXPECT_EQ(Report({Both({0, 100}, {0, 100}), FirstOnly({100, 130}), SecondOnly({100, 270})}),
            "0...99\t0...99\t0\n100...129\t\t\n\t100...269\t\n");
  // No pairs means no text at all: the report has neither a header nor a closing line.
  EXPECT_EQ(Report({}), "");
}

TEST(AlignmentReport, CreatesTheFileInTheCurrentDirectory) {
  testing::ScratchDirectory scratch;
  // The scratch directory must exist before the report is written, since the file goes to the
  // current directory under a fixed name. The second pair covers one frame, so its range starts
  // and ends at 250.
  const std::vector<AlignedPair> pairs = {Both({100, 250}, {120, 270}), FirstOnly({250, 251})};
  WriteAlignmentReport(pairs);
  EXPECT_EQ(testing::ReadWholeFile(scratch.Path() / "cutweave.txt"), "100...249\t120...269\t20\n250...250\t\t\n");
}

TEST(AlignmentReport, RewriteLeavesNothingOfALongerOldReport) {
  testing::ScratchDirectory scratch;
  const auto file = scratch.Path() / "cutweave.txt";
  // The old report has 10001 bytes and the new one 8, so any part not cut off would show.
  testing::WriteWholeFile(file, std::string(10000, 'x') + "\n");
  WriteAlignmentReport(std::vector<AlignedPair>{FirstOnly({0, 5})});
  EXPECT_EQ(testing::ReadWholeFile(file), "0...4\t\t\n");

  // An empty alignment still rewrites the file to zero bytes; skipping the write would leave the
  // previous line in place.
  WriteAlignmentReport(std::vector<AlignedPair>{});
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(AlignmentReport, SkipsAFileThatCannotBeOpenedSilently) {
  testing::ScratchDirectory scratch;
  // A directory in the file's place; permissions would not stop root.
  const auto blocked = scratch.Path() / "cutweave.txt";
  std::filesystem::create_directory(blocked);
  EXPECT_NO_THROW(WriteAlignmentReport(std::vector<AlignedPair>{FirstOnly({0, 5})}));
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  // Nothing may be left inside the directory either, such as a temporary file meant to replace the
  // report.
  EXPECT_TRUE(std::filesystem::is_empty(blocked));
}

// A report that cannot be written whole leaves none of the earlier one
// either, so that no stale report passes for this run's; still nothing is
// thrown, as inside the host.
TEST(AlignmentReport, AFailedWriteLeavesAnEmptyReportAndSaysNothing) {
  // The same four steps at which OutputFile keeps the old content. The report goes further and
  // empties the file, so the old line is expected to be gone.
  const testing::FileCall calls[] = {testing::FileCall::Write, testing::FileCall::Sync, testing::FileCall::Close,
                                     testing::FileCall::Rename};
  for (const testing::FileCall call : calls) {
    SCOPED_TRACE(static_cast<int>(call));
    testing::ScratchDirectory scratch;
    testing::WriteWholeFile("cutweave.txt", "0...9\t0...9\t0\n");
    // Armed after the old report is in place, so the failure meets the rewrite and not this
    // preparation.
    testing::FailNextFileCall(call, ENOSPC, "cutweave.txt");
    EXPECT_NO_THROW(WriteAlignmentReport(std::vector<AlignedPair>{FirstOnly({0, 5}), SecondOnly({0, 7})}));
    // Without this check, a step that was never reached would leave the failure unused and the
    // case would test nothing.
    EXPECT_TRUE(testing::FileCallFailed());
    EXPECT_EQ(testing::ReadWholeFile("cutweave.txt"), "");
    // Counts the entries of the scratch directory, where only cutweave.txt itself may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "a temporary file was left behind";
  }
}

// A /dev/full twin in the report's place: written to, never replaced.
TEST(AlignmentReport, WritesIntoADeviceWithoutReplacingIt) {
  testing::ScratchDirectory scratch;
  if (::mknod("cutweave.txt", S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
  // The device refuses the bytes with ENOSPC, so this covers a failed direct write: it must stay
  // silent and leave the node in place.
  EXPECT_NO_THROW(WriteAlignmentReport(std::vector<AlignedPair>{FirstOnly({0, 5})}));
  EXPECT_TRUE(std::filesystem::is_character_file("cutweave.txt"));
}

}  // namespace
}  // namespace cutweave
