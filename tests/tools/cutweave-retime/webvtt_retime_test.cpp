// WebVTT cues moved in place: timing lines rewritten, every other byte kept, a dropped cue's block left out.
#include "tools/cutweave-retime/webvtt_retime.h"

#include <gtest/gtest.h>

#include <string>

namespace cutweave::retime {
namespace {

// At 25 fps: frames 0-250 move by 25 frames (1 s), 250-500 have no
// counterpart, 500 on move by 90000 frames (an hour).
RetimeMap TestMap() { return RetimeMap({{0, 250, 25}, {250, 500, std::nullopt}, {500, 100000, 90500}}, {25, 1}, {25, 1}); }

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
  EXPECT_EQ(RetimeWebVtt(input, "in.vtt", mover),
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

TEST(RetimeWebVtt, KeepsAnUnmatchedCueWhenAskedAndLeavesBlocksWithoutAnArrowAlone) {
  const RetimeMap map = TestMap();
  EventMover mover(map, true);
  const std::string input =
      "WEBVTT\n\n"
      "00:11.000 --> 00:12.000\nkept\n\n"
      "00:11.000 -> 00:12.000\nno cue, to a player either\n";
  EXPECT_EQ(RetimeWebVtt(input, "in.vtt", mover),
            "WEBVTT\n\n"
            "00:12.000 --> 00:13.000\nkept\n\n"
            "00:11.000 -> 00:12.000\nno cue, to a player either\n");
  EXPECT_EQ(mover.Counts().keptUnmatched, 1);
  EXPECT_EQ(mover.Counts().moved, 0);
  EXPECT_EQ(mover.Counts().dropped, 0);
}

// A cue whose timing cannot be read would keep the old times unnoticed; it is
// an error naming the line, as is a time past what any subtitle reaches.
TEST(RetimeWebVtt, RefusesATimingItCannotReadNamingItsLine) {
  const RetimeMap map = TestMap();
  struct Case {
    std::string input;
    std::string message;
  };
  for (const Case& c : {
           Case{"WEBVTT\n\n00:01.000 --> 00:02.000\nfine\n\nid\n0:11.000 --> 00:12.000\nbad minutes\n",
                "\"in.vtt\", line 7: the cue timing \"0:11.000 --> 00:12.000\" cannot be read; WebVTT writes "
                "[HH:]MM:SS.mmm --> [HH:]MM:SS.mmm."},
           Case{"WEBVTT\n\n99999999:00:00.000 --> 99999999:00:01.000\nfar\n",
                "\"in.vtt\", line 3: the cue timing \"99999999:00:00.000 --> 99999999:00:01.000\" is later than "
                "100000 hours, which no subtitle time can be."},
           Case{"1\n00:00:01,000 --> 00:00:02,000\nSubRip\n",
                "\"in.vtt\" is not a WebVTT file: it does not begin with \"WEBVTT\"."},
       }) {
    EventMover mover(map, false);
    try {
      RetimeWebVtt(c.input, "in.vtt", mover);
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace cutweave::retime
