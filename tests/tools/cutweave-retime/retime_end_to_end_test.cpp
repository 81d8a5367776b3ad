// A disc's subtitles moved onto a broadcast that opens with an ident and lacks one of the disc's scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// The exit status of the build's `program` run with `arguments`, and its standard error in `err` when asked.
int RunTool(const std::string& program, const std::string& arguments, std::string* err = nullptr) {
  const testing::ProgramRun run = testing::RunProgram(program, arguments);
  if (err != nullptr) *err = run.err;
  return run.status;
}

// Both versions run at 24000/1001. The disc's scenes A (240 frames), B (300),
// X (70), C (410) and D (280); the broadcast opens with a 72-frame ident and
// has no X. A and B move by 72 frames (+3.003 s), C and D by 2 (+0.0834 s).
constexpr double FrameSeconds = 1001.0 / 24000.0;
constexpr double EarlyShift = 72 * FrameSeconds;
constexpr double LateShift = 2 * FrameSeconds;

// The map of the disc and the broadcast above, made by the cutweave program
// over test patterns, as map.json; empty, or how it failed.
std::string WriteDiscAndBroadcastMap() {
  WriteWholeFile("disc.txt", "1300 0 240 540 610 1020\n");
  WriteWholeFile("broadcast.txt", "1302 0 72 312 612 1022\n");
  std::string err;
  const int status = RunTool("cutweave", "broadcast.txt disc.txt --quiet --first-clip pattern:64x48:yv12:24000/1001 "
                                         "--second-clip pattern:64x48:yv12:24000/1001 --map map.json",
                             &err);
  return status == 0 ? std::string() : "exit status " + std::to_string(status) + ": " + err;
}

struct Event {
  double start;  // seconds
  double end;
  std::string text;
  bool sign = false;  // a SubStation event in the sign style, on layer 1
};

// Where each event of the disc belongs on the broadcast; empty text marks the
// one that falls in X and is dropped.
struct Placed {
  Event disc;
  double shift;
  bool kept;
};

std::vector<Placed> DiscEvents() {
  return {
      {{2.0, 4.0, "In the first scene"}, EarlyShift, true},
      // Spans the A/B cut at 10.01 s and keeps A's shift.
      {{9.0, 11.5, "Across the cut", true}, EarlyShift, true},
      {{23.0, 24.5, "In the scene the broadcast lacks"}, 0, false},
      // Starts on C's first frame, 25.442083 s, as written to the millisecond
      // or the centisecond, rounded down.
      {{610 * FrameSeconds, 27.0, "On the first frame of C", true}, LateShift, true},
      {{46.0, 48.0, "Near the end"}, LateShift, true},
  };
}

// A subtitle format's file text for these events, each time rounded to the format's unit.
using Writer = std::function<std::string(const std::vector<Event>&)>;

std::string SrtTime(double seconds) {
  const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

std::string AssTime(double seconds) {
  const auto cs = static_cast<std::int64_t>(std::llround(seconds * 100));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(cs / 360000),
                static_cast<long long>(cs / 6000 % 60), static_cast<long long>(cs / 100 % 60),
                static_cast<long long>(cs % 100));
  return text;
}

std::string VttTime(double seconds) {
  std::string text = SrtTime(seconds);
  text[8] = '.';
  return text;
}

std::string Srt(const std::vector<Event>& events) {
  std::string text;
  for (std::size_t k = 0; k < events.size(); ++k) {
    text += std::to_string(k + 1) + "\n" + SrtTime(events[k].start) + " --> " + SrtTime(events[k].end) +
            "\n<i>" + events[k].text + "</i>\nsecond line\n\n";
  }
  return text;
}

std::string Ass(const std::vector<Event>& events) {
  std::string text =
      "[Script Info]\n; made for the test\nTitle: Retime\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
      "[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
      "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
      "MarginR, MarginV, Encoding\n"
      "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n"
      "Style: Sign,Arial,24,&H0000FFFF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,2,2,8,10,10,10,1\n\n"
      "[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  for (std::size_t k = 0; k < events.size(); ++k) {
    text += std::string("Dialogue: ") + (events[k].sign ? "1" : "0") + "," + AssTime(events[k].start) + "," +
            AssTime(events[k].end) + (events[k].sign ? ",Sign,,0,0,0,,{\\pos(320,20)}" : ",Default,Bob,0,0,0,,") +
            events[k].text + "\\Nmore\n";
  }
  return text;
}

std::string Vtt(const std::vector<Event>& events) {
  std::string text = "WEBVTT\n\nSTYLE\n::cue { color: yellow }\n\nNOTE from the disc\n\n";
  for (std::size_t k = 0; k < events.size(); ++k) {
    text += events[k].text + "\n" + VttTime(events[k].start) + " --> " + VttTime(events[k].end) +
            " align:start\n<b>" + events[k].text + "</b>\n\n";
  }
  return text;
}

struct Format {
  const char* extension;
  Writer write;
  double unitsPerSecond;  // the format's time unit
  bool sortedByStart;     // the writer puts events in time order rather than keeping the file's order
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.extension; }

// A time as the format writes it, rounded down to its unit, as subtitle
// editors write the start of a frame.
double Written(double seconds, const Format& format) {
  return std::floor(seconds * format.unitsPerSecond + 1e-9) / format.unitsPerSecond;
}

// The disc's events as written, and where each kept one lands on the
// broadcast: its written times moved by its scene's shift. `unmatchedShift`
// places the event of X, or drops it when empty.
std::pair<std::vector<Event>, std::vector<Event>> DiscAndBroadcast(const Format& format,
                                                                   std::optional<double> unmatchedShift) {
  std::vector<Event> disc, broadcast;
  for (const Placed& placed : DiscEvents()) {
    Event written = placed.disc;
    written.start = Written(written.start, format);
    written.end = Written(written.end, format);
    disc.push_back(written);
    const std::optional<double> shift = placed.kept ? std::optional(placed.shift) : unmatchedShift;
    if (!shift) continue;
    written.start += *shift;
    written.end += *shift;
    broadcast.push_back(written);
  }
  if (format.sortedByStart) {
    std::stable_sort(broadcast.begin(), broadcast.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
  }
  return {disc, broadcast};
}

class RetimeOntoBroadcast : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    ASSERT_EQ(WriteDiscAndBroadcastMap(), "");
  }
  testing::ScratchDirectory scratch_;
};

// The expected file is the same format's text with every kept event at its
// place on the broadcast, so the comparison covers the times (to the format's
// own unit, far inside a frame), the dropped event and every other byte.
TEST_P(RetimeOntoBroadcast, LandsEveryKeptEventAndKeepsEverythingElse) {
  const Format& format = GetParam();
  const auto [disc, broadcast] = DiscAndBroadcast(format, std::nullopt);
  const std::string in = std::string("disc.") + format.extension;
  const std::string out = std::string("broadcast.") + format.extension;
  WriteWholeFile(in, format.write(disc));
  std::string err;
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json " + in + " " + out, &err), 0) << err;
  EXPECT_EQ(ReadWholeFile(out), format.write(broadcast));
  EXPECT_NE(err.find("moved 4 events onto the first version's timing ("), std::string::npos) << err;
  EXPECT_NE(err.find(" by +3.0"), std::string::npos) << err;
  EXPECT_NE(err.find("; dropped 1 in scenes the first version lacks."), std::string::npos) << err;
}

TEST_P(RetimeOntoBroadcast, KeepsTheUnmatchedEventWithTheShiftBeforeIt) {
  const Format& format = GetParam();
  const auto [disc, broadcast] = DiscAndBroadcast(format, EarlyShift);
  const std::string in = std::string("disc.") + format.extension;
  const std::string out = std::string("broadcast.") + format.extension;
  WriteWholeFile(in, format.write(disc));
  std::string err;
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json --keep-unmatched --quiet " + in + " " + out, &err), 0) << err;
  EXPECT_EQ(ReadWholeFile(out), format.write(broadcast));
  EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, RetimeOntoBroadcast,
                         ::testing::Values(Format{"srt", Srt, 1000, true}, Format{"ass", Ass, 100, false},
                                           Format{"ssa", Ass, 100, false}, Format{"vtt", Vtt, 1000, false}),
                         [](const auto& instance) { return std::string(instance.param.extension); });

// The other way: the broadcast's subtitles onto the disc; the ident's are dropped.
TEST(RetimeOntoDisc, DropsTheIdentsEventsAndMovesTheRestBack) {
  testing::ScratchDirectory scratch;
  ASSERT_EQ(WriteDiscAndBroadcastMap(), "");
  WriteWholeFile("broadcast.srt", Srt({{1.0, 2.0, "Channel ident"}, {5.003, 7.003, "First scene"}}));
  std::string err;
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json --from first broadcast.srt disc.srt", &err), 0) << err;
  EXPECT_EQ(ReadWholeFile("disc.srt"), Srt({{2.0, 4.0, "First scene"}}));
  EXPECT_EQ(err,
            "cutweave-retime: moved 1 event onto the second version's timing (1 by -3.003 s); dropped 1 in scenes "
            "the second version lacks.\n");
}

// Subtitles timed for the broadcast, given as the disc's (--from second, the
// default): three of five run across the disc's cuts at 10.01 and 22.52 s,
// none across the broadcast's, so the run warns and names --from first; said
// the right way round, it does not.
TEST(RetimeWrongSide, WarnsWhenEventsFitTheOtherVersionsCuts) {
  testing::ScratchDirectory scratch;
  ASSERT_EQ(WriteDiscAndBroadcastMap(), "");
  WriteWholeFile("broadcast.srt", Srt({{9.0, 12.0, "a"}, {9.5, 10.5, "b"}, {15.0, 16.0, "c"}, {21.0, 24.0, "d"},
                                       {30.0, 31.0, "e"}}));
  std::string err;
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json broadcast.srt out.srt", &err), 0) << err;
  EXPECT_EQ(err.rfind("cutweave-retime: warning: Of 5 events, 3 run across a cut of the second version (0 across "
                      "one of the first): the input may be timed for the first version, not the second as --from "
                      "second says; if so, give --from first.\n", 0), 0u) << err;
  ASSERT_EQ(RunTool("cutweave-retime", "--map map.json --from first broadcast.srt out.srt", &err), 0) << err;
  EXPECT_EQ(err.find("warning"), std::string::npos) << err;
}

// Chapter files by their extension or, for .txt, their content; OUT may be
// any name that does not give another format.
TEST(RetimeChapters, MovesMatroskaAndOgmChaptersKnownByExtensionOrContent) {
  testing::ScratchDirectory scratch;
  ASSERT_EQ(WriteDiscAndBroadcastMap(), "");
  const auto xml = [](const std::string& first, const std::string& second) {
    std::string text = "<?xml version=\"1.0\"?>\n<Chapters>\n  <EditionEntry>\n";
    for (const std::string& start : {first, second}) {
      if (!start.empty())
        text += "    <ChapterAtom>\n      <ChapterTimeStart>" + start + "</ChapterTimeStart>\n    </ChapterAtom>\n";
    }
    return text + "  </EditionEntry>\n</Chapters>\n";
  };
  struct Case {
    std::string in, out, content, expected;
  };
  const Case cases[] = {
      {"disc.xml", "broadcast.xml", xml("00:00:02.000000000", "00:00:23.000000000"), xml("00:00:05.003000000", "")},
      {"disc-chapters.txt", "broadcast-chapters.xml.txt", xml("00:00:02.000000000", "00:00:23.000000000"),
       xml("00:00:05.003000000", "")},
      {"ogm.txt", "ogm-broadcast", "CHAPTER01=00:00:02.000\nCHAPTER01NAME=One\nCHAPTER02=00:00:23.000\n",
       "CHAPTER01=00:00:05.003\nCHAPTER01NAME=One\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    WriteWholeFile(c.in, c.content);
    std::string err;
    ASSERT_EQ(RunTool("cutweave-retime", "--map map.json " + c.in + " " + c.out, &err), 0) << err;
    EXPECT_EQ(ReadWholeFile(c.out), c.expected);
    EXPECT_EQ(err, "cutweave-retime: moved 1 chapter onto the first version's timing (1 by +3.003 s); dropped 1 in "
                   "scenes the first version lacks.\n");
  }
  std::string err;
  EXPECT_EQ(RunTool("cutweave-retime", "--map map.json ogm.txt ogm.srt", &err), 2);
  EXPECT_EQ(err.rfind("cutweave-retime: OUT: \"ogm.srt\" must be in the format of \"ogm.txt\"", 0), 0u) << err;
}

TEST(RetimeCommand, RefusesWhatItCannotDoWithAClearSentence) {
  testing::ScratchDirectory scratch;
  WriteWholeFile("a.srt", Srt({{1.0, 2.0, "x"}}));
  WriteWholeFile("map.json", "{}");
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  for (const Case& c : {
           Case{"--map map.json a.srt b.txt", 2, "cutweave-retime: OUT: \"b.txt\" must be in the format of"},
           Case{"--map map.json a.txt b.txt", 2, "cutweave-retime: IN: \"a.txt\" does not end in .srt"},
           Case{"--map map.json --from third a.srt b.srt", 2, "cutweave-retime: --from: \"third\" is neither"},
           Case{"a.srt b.srt", 2, "cutweave-retime: --map is required."},
           Case{"--map map.json a.srt b.srt", 1, "cutweave-retime: The map \"map.json\" has no first_clip"},
           Case{"--map missing.json a.srt b.srt", 1,
                "cutweave-retime: Cannot read \"missing.json\": No such file or directory."},
       }) {
    std::string err;
    EXPECT_EQ(RunTool("cutweave-retime", c.arguments, &err), c.status) << c.arguments;
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.arguments << ": " << err;
    EXPECT_FALSE(std::filesystem::exists("b.srt")) << c.arguments;
  }
}

TEST(RetimeCommand, NamesASubtitleFileItCannotRead) {
  testing::ScratchDirectory scratch;
  WriteWholeFile("disc.txt", "100 0\n");
  ASSERT_EQ(RunTool("cutweave", "disc.txt disc.txt --quiet --map map.json"), 0);
  std::string err;
  EXPECT_EQ(RunTool("cutweave-retime", "--map map.json missing.srt out.srt", &err), 1);
  EXPECT_EQ(err.rfind("cutweave-retime: Cannot read \"missing.srt\": ", 0), 0u) << err;
  EXPECT_FALSE(std::filesystem::exists("out.srt"));
}

}  // namespace
}  // namespace cutweave
