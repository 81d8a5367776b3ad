// Matroska XML and OGM chapter files moved through a map: times rewritten in place, chapters of removed scenes dropped.
#include "tools/cutweave-retime/matroska_chapters.h"
#include "tools/cutweave-retime/ogm_chapters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace cutweave::retime {
namespace {

// The disc against a broadcast with a 72-frame ident, both at 24000/1001:
// scenes before 22.5225 s move by +3.003 s, the scene from there to
// 25.442083 s is missing, the rest moves by +0.083417 s.
RetimeMap DiscOntoBroadcast() {
  constexpr FrameRate Film{24000, 1001};
  // Each row gives a disc scene's first frame, the frame after its last, and the broadcast frame
  // it starts on, or nullopt when it has no counterpart. Frames 0 and 240 land on 72 and 312, a
  // shift of 72 frames or 72 * 1001 / 24000 = 3.003 s; frame 610 lands on 612, a shift of 2.
  return RetimeMap({{0, 240, 72}, {240, 540, 312}, {540, 610, std::nullopt}, {610, 1020, 612}}, Film, Film);
}

using Retimer = std::function<std::string(std::string_view, const std::string&, EventMover&)>;

// One input with its two expected outputs. The counts belong to the dropping run; the keeping run
// must report the same number of dropped chapters as kept unmatched.
struct Case {
  const char* name;
  Retimer retime;
  std::string in;
  std::string expected;          // dropping chapters of the missing scene
  std::string expectedKeeping;   // keeping them, moved as the scene before
  int moved, dropped;
};

// The DOCTYPE sits inside a comment, so it declares nothing and must come through as plain text.
const std::string XmlHead = "<?xml version=\"1.0\"?>\n<!-- <!DOCTYPE Chapters SYSTEM \"matroskachapters.dtd\"> -->\n"
                            "<Chapters>\n  <EditionEntry>\n    <EditionUID>1234</EditionUID>\n";
const std::string XmlTail = "  </EditionEntry>\n</Chapters>\n";

// Text passed as `inside` follows the start time and must bring its own indentation and line end,
// because outputs are compared byte for byte.
std::string XmlAtom(const std::string& start, const std::string& inside = "") {
  return "    <ChapterAtom>\n      <ChapterTimeStart>" + start + "</ChapterTimeStart>\n" + inside +
         "    </ChapterAtom>\n";
}

// The escaped ampersand must stay escaped in the output, which shows that text other than times is
// copied as written.
const std::string Title = "      <ChapterDisplay>\n        <ChapterString>Opening &amp; titles</ChapterString>\n"
                          "        <ChapterLanguage>eng</ChapterLanguage>\n      </ChapterDisplay>\n";

// A child chapter inside another one; it counts as a chapter of its own and goes when its parent
// is dropped.
std::string Nested(const std::string& start) {
  return "      <ChapterAtom><ChapterTimeStart>" + start + "</ChapterTimeStart></ChapterAtom>\n";
}

std::string Ending(const std::string& end) { return "      <ChapterTimeEnd>" + end + "</ChapterTimeEnd>\n"; }

// Keep this below XmlHead, XmlTail and Title: globals in one file are initialised in order of
// definition, and these entries read those strings. In the first case 23 s and its nested 24 s lie
// in the missing scene, hence two dropped; 25.442 s plus 0.083417 s is 25.525417 s, written as
// 25.525. End times move but are not counted. In the OGM case, dropping chapter 02 renumbers 03 to
// 02, while the byte order mark and CRLF line ends stay.
const Case Cases[] = {
    // Written to the millisecond, so 25.442 s is C's first frame (25.4420833 s) rounded down.
    {"Matroska XML to the millisecond", RetimeMatroskaChapters,
     XmlHead + XmlAtom("00:00:02.000000000", Title) + XmlAtom("00:00:23.000000000", Nested("00:00:24.000000000")) +
         XmlAtom("00:00:25.442000000", Ending("00:00:30.000000000")) + XmlTail,
     XmlHead + XmlAtom("00:00:05.003000000", Title) + XmlAtom("00:00:25.525000000", Ending("00:00:30.083000000")) +
         XmlTail,
     XmlHead + XmlAtom("00:00:05.003000000", Title) + XmlAtom("00:00:26.003000000", Nested("00:00:27.003000000")) +
         XmlAtom("00:00:25.525000000", Ending("00:00:30.083000000")) + XmlTail,
     2, 2},
    // Finer times move in microseconds, the digits beyond kept.
    {"Matroska XML to the nanosecond", RetimeMatroskaChapters, XmlHead + XmlAtom("0:00:25.442083333") + XmlTail,
     XmlHead + XmlAtom("0:00:25.525500333") + XmlTail, XmlHead + XmlAtom("0:00:25.525500333") + XmlTail, 1, 0},
    {"OGM", RetimeOgmChapters,
     "\xEF\xBB\xBF" "CHAPTER01=00:00:02.000\r\nCHAPTER01NAME=Opening\r\nCHAPTER02=00:00:23.000\r\nCHAPTER02NAME=Gone\r\n"
     "CHAPTER03=00:00:25.442\r\nCHAPTER03NAME=Late\r\n",
     "\xEF\xBB\xBF" "CHAPTER01=00:00:05.003\r\nCHAPTER01NAME=Opening\r\nCHAPTER02=00:00:25.525\r\nCHAPTER02NAME=Late\r\n",
     "\xEF\xBB\xBF" "CHAPTER01=00:00:05.003\r\nCHAPTER01NAME=Opening\r\nCHAPTER02=00:00:26.003\r\nCHAPTER02NAME=Gone\r\n"
     "CHAPTER03=00:00:25.525\r\nCHAPTER03NAME=Late\r\n",
     2, 1},
};

TEST(ChapterFiles, MoveEachChapterAndDropOrKeepThoseOfTheMissingScene) {
  const RetimeMap map = DiscOntoBroadcast();
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    // Counts add up inside a mover, so each run gets a fresh one; the second argument chooses
    // between dropping and keeping unmatched chapters.
    EventMover dropping(map, false);
    EXPECT_EQ(c.retime(c.in, "chapters", dropping), c.expected);
    EXPECT_EQ(dropping.Counts().moved, c.moved);
    EXPECT_EQ(dropping.Counts().dropped, c.dropped);
    EventMover keeping(map, true);
    EXPECT_EQ(c.retime(c.in, "chapters", keeping), c.expectedKeeping);
    EXPECT_EQ(keeping.Counts().keptUnmatched, c.dropped);
    // Searching backwards from position 0 matches only at the start, so this is a prefix test.
    // Ending it at "chapter" lets it fit both one chapter and several.
    EXPECT_EQ(CountsSummary(dropping.Counts(), FromSide::Second, "chapter").rfind("moved " + std::to_string(c.moved) +
                                                                                     " chapter", 0),
              0u);
  }
}

// An edition must hold a chapter: one whose chapters all lie in the missing
// scene goes whole, its chapters counted as dropped; when no edition would
// keep one, the file is refused, unless the chapters are kept.
TEST(ChapterFiles, DropAnEditionLeftEmptyAndRefuseAFileLeftWithNone) {
  const RetimeMap map = DiscOntoBroadcast();
  // One parent and one child, both in the missing scene, so removing this atom counts as two
  // dropped.
  const std::string gone = XmlAtom("00:00:23.000000000", Nested("00:00:24.000000000"));
  const std::string second = "  <EditionEntry>\n    <EditionUID>5678</EditionUID>\n";
  EventMover dropping(map, false);
  // The first 18 characters of XmlTail are the line that closes an edition, newline included, so a
  // second edition can follow before the full tail closes the file. The expected text lacks the
  // whole first edition, its EditionUID included.
  EXPECT_EQ(RetimeMatroskaChapters(XmlHead + gone + XmlTail.substr(0, 18) + second + XmlAtom("00:00:02.000000000") +
                                       XmlTail,
                                   "chapters", dropping),
            "<?xml version=\"1.0\"?>\n<!-- <!DOCTYPE Chapters SYSTEM \"matroskachapters.dtd\"> -->\n<Chapters>\n" +
                second + XmlAtom("00:00:05.003000000") + XmlTail);
  EXPECT_EQ(dropping.Counts().moved, 1);
  EXPECT_EQ(dropping.Counts().dropped, 2);

  // On one line, with every edition emptied.
  for (const std::string& in : {XmlHead + gone + XmlTail,
                                std::string("<Chapters><EditionEntry><ChapterAtom><ChapterTimeStart>00:00:23.0"
                                            "</ChapterTimeStart></ChapterAtom></EditionEntry></Chapters>")}) {
    EventMover refusing(map, false);
    try {
      RetimeMatroskaChapters(in, "tv chapters.xml", refusing);
      // This records the failure without leaving the test, so the keeping run and the next input
      // are still checked.
      ADD_FAILURE() << "no error for " << in;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "Every chapter of \"tv chapters.xml\" lies in a scene the other version lacks, and a chapter file "
                "without an edition that holds a chapter is no chapter file; --keep-unmatched keeps them.");
    }
    // The same input is accepted once its chapters are kept, since the edition then still holds
    // one.
    EventMover keeping(map, true);
    EXPECT_NE(RetimeMatroskaChapters(in, "tv chapters.xml", keeping).find("<ChapterAtom>"), std::string::npos);
    EXPECT_EQ(keeping.Counts().dropped, 0);
  }
}

TEST(ChapterFiles, NameTheFileAndWhatCannotBeRead) {
  const RetimeMap map = DiscOntoBroadcast();
  struct Failure {
    Retimer retime;
    std::string in;
    std::string message;
  };
  const Failure failures[] = {
      {RetimeMatroskaChapters, "<Chapters><EditionEntry></Chapters>",
       "Cannot read the chapters \"c\": mismatched tag at line 1."},
      {RetimeMatroskaChapters,
       "<Chapters>\n<EditionEntry>\n<ChapterAtom><ChapterUID>1</ChapterUID></ChapterAtom>\n</EditionEntry></Chapters>\n",
       "The chapter at line 3 of \"c\" has no ChapterTimeStart of the form HH:MM:SS.nnnnnnnnn."},
      {RetimeMatroskaChapters, "<Chapters><ChapterAtom><ChapterTimeStart>00:00:01</ChapterTimeStart>"
                               "<ChapterTimeEnd>soon</ChapterTimeEnd></ChapterAtom></Chapters>",
       "The chapter at line 1 of \"c\" has a ChapterTimeEnd not of the form HH:MM:SS.nnnnnnnnn."},
      {RetimeOgmChapters, "CHAPTER01=00:00:00.000\nCHAPTER02=00:61:00.000\n",
       "Line 2 of \"c\" gives chapter 02 no time of the form HH:MM:SS.mmm."},
  };
  for (const Failure& failure : failures) {
    EventMover mover(map, false);
    try {
      failure.retime(failure.in, "c", mover);
      ADD_FAILURE() << "no error for " << failure.in;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), failure.message);
    }
  }
}

TEST(ChapterFiles, OgmChaptersAreKnownByTheirFirstLine) {
  // A byte order mark and blank lines may come before the first chapter line.
  EXPECT_TRUE(LooksLikeOgmChapters("\xEF\xBB\xBF\n\nCHAPTER01=00:00:00.000\n"));
  // A name line alone is not enough; the first line with text must give a chapter's time.
  EXPECT_FALSE(LooksLikeOgmChapters("CHAPTER01NAME=x\n"));
  EXPECT_FALSE(LooksLikeOgmChapters("1\n00:00:01,000 --> 00:00:02,000\n"));
  EXPECT_FALSE(LooksLikeOgmChapters(""));
}

}  // namespace
}  // namespace cutweave::retime
