// WebVTT cues moved in place: timing lines rewritten, every other byte kept, a dropped cue's block left out.
#include "tools/cutweave-retime/webvtt_retime.h"

#include <gtest/gtest.h>

#include <string>

namespace cutweave::retime {
namespace {

// At 25 fps: frames 0-250 move by 25 frames (1 s), 250-500 have no
// counterpart, 500 on move by 90000 frames (an hour).
RetimeMap TestMap() { return RetimeMap({{0, 250, 25}, {250, 500, std::nullopt}, {500, 100000, 90500}}, {25, 1}, {25, 1}); }

// At 25 fps a cue at 1 s is frame 25 and moves by 25 frames, one at 11 s is frame 275 in the
// unmatched 250-500 and goes, and one at 25 s is frame 625 and moves by 90000.
TEST(RetimeWebVtt, RewritesOnlyTheTimingsAndKeepsEveryOtherByte) {
  const RetimeMap map = TestMap();
  EventMover mover(map, false);
  const std::string input =
      "WEBVTT - with a header text\r\n"
      "Kind: captions\r\n"
      "\r\n"
      "STYLE\r\n"
      "::cue { color: yellow }\r\n"
      "\r\n"
      "NOTE the times below are the disc's\r\n"
      "\r\n"
      "intro\r\n"
      "00:01.000 --> 00:02.500 align:start line:0\r\n"
      "<v Bob>Hello</v>\r\n"
      "\r\n"
      "\r\n"
      "00:00:11.000 --> 00:00:12.000\r\n"
      "in a scene the other version lacks\r\n"
      "\r\n"
      "00:25.000\t-->\t00:26.000\r\n"
      "an hour later, now\r\n";
  // The dropped cue takes its text and the one blank line after it along, so the two blank lines
  // before it remain. The last cue's times had no hours field and gain one, as they now need it.
  EXPECT_EQ(RetimeWebVtt(input, mover),
            "WEBVTT - with a header text\r\n"
            "Kind: captions\r\n"
            "\r\n"
            "STYLE\r\n"
            "::cue { color: yellow }\r\n"
            "\r\n"
            "NOTE the times below are the disc's\r\n"
            "\r\n"
            "intro\r\n"
            "00:02.000 --> 00:03.500 align:start line:0\r\n"
            "<v Bob>Hello</v>\r\n"
            "\r\n"
            "\r\n"
            "01:00:25.000\t-->\t01:00:26.000\r\n"
            "an hour later, now\r\n");
  EXPECT_EQ(mover.Counts().moved, 2);
  EXPECT_EQ(mover.Counts().dropped, 1);
}

TEST(RetimeWebVtt, KeepsAnUnmatchedCueWhenAskedAndLeavesMalformedTimingsAlone) {
  const RetimeMap map = TestMap();
  // With true an unmatched cue moves by the shift of the matched scene before it, 25 frames here,
  // so 11 s becomes 12 s.
  EventMover mover(map, true);
  // A single digit for the minutes, or a single hyphen in the arrow, makes a line plain text that
  // passes through unchanged.
  const std::string input =
      "WEBVTT\n\n"
      "00:11.000 --> 00:12.000\nkept\n\n"
      "0:11.000 --> 00:12.000\nnot a timing line, so not a cue\n\n"
      "00:11.000 -> 00:12.000\nnor this\n";
  EXPECT_EQ(RetimeWebVtt(input, mover),
            "WEBVTT\n\n"
            "00:12.000 --> 00:13.000\nkept\n\n"
            "0:11.000 --> 00:12.000\nnot a timing line, so not a cue\n\n"
            "00:11.000 -> 00:12.000\nnor this\n");
  EXPECT_EQ(mover.Counts().keptUnmatched, 1);
  EXPECT_EQ(mover.Counts().dropped, 0);
}

}  // namespace
}  // namespace cutweave::retime
