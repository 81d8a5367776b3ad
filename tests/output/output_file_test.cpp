// Tests of the output file: whole or untouched targets, links followed, devices and FIFOs written directly.
#include "support/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/exception_message.h"
#include "tests/support/failing_file_calls.h"

namespace cutweave {
namespace {

namespace fs = std::filesystem;
using testing::FileCall;
using testing::MessageOf;
using testing::ReadWholeFile;
using testing::ScratchDirectory;

// The test's own way to put a file in place, not the writer under test.
void Put(const std::string& file, const std::string& content) { testing::WriteWholeFile(file, content); }

constexpr const char* OldContent = "the earlier file\n";

// The names in the scratch directory, to see that no temporary file is left.
std::vector<std::string> Entries() {
  // Lists the current directory, so a ScratchDirectory must be alive in the calling test. The sort
  // is needed because directory iteration has no defined order.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::current_path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Takes the error text from strerror instead of spelling it out, so the comparison holds whatever
// wording the C library uses.
std::string CannotWrite(const std::string& name, int error) {
  return "Cannot write \"" + name + "\": " + std::strerror(error) + ".";
}

TEST(OutputFile, CreatesOrReplacesARegularFileWhole) {
  ScratchDirectory scratch;
  // The mask is set because the result depends on it: 0666 without the bits of 022 gives the 0644
  // expected below. It belongs to the whole process, so the old one is put back right after the
  // write.
  const mode_t mask = ::umask(022);
  WriteWholeFile("new.txt", "one\n");
  ::umask(mask);
  EXPECT_EQ(ReadWholeFile("new.txt"), "one\n");
  EXPECT_EQ(fs::status("new.txt").permissions(), fs::perms(0644)) << "a new file gets the usual permissions";

  // Longer than the new content, so leftover bytes would show. The mode 0640 set next differs from
  // the default 0644, so a replacement file that did not take it over would show too.
  Put("old.txt", std::string(5000, 'x'));
  ::chmod("old.txt", 0640);
  WriteWholeFile("old.txt", "two\n");
  EXPECT_EQ(ReadWholeFile("old.txt"), "two\n");
  EXPECT_EQ(fs::status("old.txt").permissions(), fs::perms(0640)) << "an existing file keeps its permissions";
  EXPECT_EQ(Entries(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST(OutputFile, WritesLargeContentInPieces) {
  ScratchDirectory scratch;
  std::string content;
  // Counting numbers make each stretch of the content different, so a piece lost, repeated or
  // written out of order changes the result.
  for (int i = 0; content.size() < 3'000'000; ++i) content += std::to_string(i) + "\n";
  {
    OutputFile file("large.txt");
    // The odd step keeps the pieces from lining up with a power-of-two buffer size; substr
    // shortens the last piece to what is left.
    for (std::size_t at = 0; at < content.size(); at += 777) file.Write(std::string_view(content).substr(at, 777));
    // One call with 2 MB follows the many small ones, so both sizes of write have to keep their
    // order within one file.
    file.Write(std::string(2'000'000, 'y'));
    // Without this call the content would be dropped at the closing brace, as the next test shows.
    file.Commit();
  }
  EXPECT_EQ(ReadWholeFile("large.txt"), content + std::string(2'000'000, 'y'));
}

TEST(OutputFile, LeavesTheTargetUntouchedUntilCommitted) {
  ScratchDirectory scratch;
  Put("kept.txt", OldContent);
  {
    OutputFile file("kept.txt");
    file.Write("never committed");
    EXPECT_EQ(ReadWholeFile("kept.txt"), OldContent) << "written beside the target, not into it";
  }
  // The file object was destroyed uncommitted at the brace above, which must discard the text and
  // also remove the temporary file.
  EXPECT_EQ(ReadWholeFile("kept.txt"), OldContent);
  EXPECT_EQ(Entries(), std::vector<std::string>{"kept.txt"});
}

TEST(OutputFile, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  ScratchDirectory scratch;
  fs::create_directory("elsewhere");
  Put("elsewhere/real.txt", OldContent);
  fs::create_symlink("elsewhere/real.txt", "link.txt");
  fs::create_symlink("link.txt", "link-to-link.txt");
  fs::create_symlink("missing.txt", "elsewhere/dangling.txt");

  // The name leads over link.txt to elsewhere/real.txt. Renaming a new file onto the given name
  // would turn the link into a regular file, so the writer has to find the final target first.
  WriteWholeFile("link-to-link.txt", "through two links\n");
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_TRUE(fs::is_symlink("link-to-link.txt"));
  EXPECT_EQ(ReadWholeFile("elsewhere/real.txt"), "through two links\n");

  // A relative link is resolved from its own directory.
  WriteWholeFile("elsewhere/dangling.txt", "made\n");
  EXPECT_TRUE(fs::is_symlink("elsewhere/dangling.txt"));
  // The link says only "missing.txt", which means elsewhere/missing.txt and not a file in the
  // current directory. The target did not exist before, so writing through the link creates it.
  EXPECT_EQ(ReadWholeFile("elsewhere/missing.txt"), "made\n");
}

// Twins of /dev/null and /dev/full made in the scratch directory: a writer
// that renamed would replace them with regular files.
TEST(OutputFile, WritesToADeviceDirectlyAndNeverReplacesIt) {
  ScratchDirectory scratch;
  if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0 || ::mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);

  WriteWholeFile("null", "into nothing\n");
  EXPECT_TRUE(fs::is_character_file("null"));

  // This device can be opened but refuses every byte with ENOSPC, so a failure of the direct write
  // must be reported as well.
  EXPECT_EQ(MessageOf<OutputFileError>([] { WriteWholeFile("full", "no room\n"); }),
            CannotWrite("full", ENOSPC));
  EXPECT_TRUE(fs::is_character_file("full"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"full", "null"}));
}

TEST(OutputFile, WritesIntoAFifoAndLeavesItAFifo) {
  ScratchDirectory scratch;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until a reader has opened it, so the reader needs a thread of
  // its own; in one thread the test would hang. The join must come before received is read.
  std::thread reader([&] { received = ReadWholeFile("pipe"); });
  WriteWholeFile("pipe", "through the pipe\n");
  reader.join();
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST(OutputFile, RefusesTargetsItCannotWrite) {
  ScratchDirectory scratch;
  fs::create_directory("folder");
  // The constructor already throws, so a caller learns of an unusable target before producing any
  // content.
  EXPECT_EQ(MessageOf<OutputFileError>([] { OutputFile("folder"); }), CannotWrite("folder", EISDIR));
  EXPECT_EQ(MessageOf<OutputFileError>([] { OutputFile("no-such-folder/file.txt"); }),
            CannotWrite("no-such-folder/file.txt", ENOENT));
  EXPECT_EQ(MessageOf<OutputFileError>([] { OutputFile(""); }), "An output file needs a name.");
  EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
}

TEST(OutputFile, AFailureAtAnyStepLeavesTheOldFileByteForByte) {
  struct Case {
    const char* what;
    FileCall call;
    int error;
  };
  const Case cases[] = {
      {"write", FileCall::Write, ENOSPC},
      {"fsync", FileCall::Sync, EIO},
      {"close", FileCall::Close, EIO},
      {"rename", FileCall::Rename, EXDEV},
  };
  // Each case gets a fresh directory, so a file left behind by one cannot affect the listing of
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    Put("target.txt", OldContent);
    // Armed after Put, so that the failure hits the writer under test and not the preparation of
    // the old file.
    testing::FailNextFileCall(c.call, c.error, "target.txt");
    EXPECT_EQ(MessageOf<OutputFileError>([] { WriteWholeFile("target.txt", "the new content\n"); }),
              CannotWrite("target.txt", c.error));
    // Proves that the planned failure took place; otherwise a step that is never carried out could
    // go unnoticed.
    EXPECT_TRUE(testing::FileCallFailed());
    EXPECT_EQ(ReadWholeFile("target.txt"), OldContent);
    EXPECT_EQ(Entries(), std::vector<std::string>{"target.txt"});
  }
}

// A file already durable takes the temporary's place by a hard link, and is
// not synced again; the rename is made durable by the directory's sync.
TEST(OutputFile, TakesADurableFileByALinkAndSyncsOnlyTheDirectory) {
  ScratchDirectory scratch;
  Put("durable.txt", "the plug-in's report\n");
  testing::FailNextFileCall(FileCall::Sync, EIO, "target.txt");
  {
    OutputFile file("target.txt");
    file.WriteLinkedTo("durable.txt", "the plug-in's report\n");
    file.CommitWithDirectory();
  }
  EXPECT_FALSE(testing::FileCallFailed()) << "the linked file was synced a second time";
  EXPECT_EQ(ReadWholeFile("target.txt"), "the plug-in's report\n");
  EXPECT_EQ(fs::hard_link_count("target.txt"), 2u) << "the report is the durable file itself";
  EXPECT_EQ(Entries(), (std::vector<std::string>{"durable.txt", "target.txt"}));

  Put("kept-mode.txt", OldContent);
  ::chmod("kept-mode.txt", 0604);
  ::chmod("durable.txt", 0644);
  OutputFile kept("kept-mode.txt");
  kept.WriteLinkedTo("durable.txt", "the plug-in's report\n");
  kept.CommitWithDirectory();
  EXPECT_EQ(ReadWholeFile("kept-mode.txt"), "the plug-in's report\n");
  EXPECT_EQ(fs::status("kept-mode.txt").permissions(), fs::perms(0604)) << "an existing file keeps its permissions";

  Put("another.txt", "another report\n");
  testing::FailNextFileCall(FileCall::Sync, EIO);
  OutputFile synced("third.txt");
  synced.WriteLinkedTo("another.txt", "another report\n");
  EXPECT_EQ(MessageOf<OutputFileError>([&] { synced.CommitWithDirectory(); }), CannotWrite("third.txt", EIO))
      << "the directory's sync failed unseen";
}

TEST(OutputFile, CopiesADurableFileFromAnotherFileSystemAndSyncsTheCopy) {
  ScratchDirectory scratch;
  struct stat here {}, there {};
  if (::stat(".", &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string durable = "/dev/shm/cutweave-durable-" + std::to_string(::getpid());
  Put(durable, "copied\n");
  testing::FailNextFileCall(FileCall::Sync, EIO, "target.txt");
  OutputFile file("target.txt");
  file.WriteLinkedTo(durable, "copied\n");
  EXPECT_EQ(MessageOf<OutputFileError>([&] { file.CommitWithDirectory(); }), CannotWrite("target.txt", EIO))
      << "the copy was not synced";
  OutputFile again("target.txt");
  again.WriteLinkedTo(durable, "copied\n");
  again.CommitWithDirectory();
  fs::remove(durable);
  EXPECT_EQ(ReadWholeFile("target.txt"), "copied\n");
  EXPECT_EQ(fs::hard_link_count("target.txt"), 1u);
}

}  // namespace
}  // namespace cutweave
