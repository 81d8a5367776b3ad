// The test-pattern clip: its properties, the frame stamps for any frame number, and its refusals.
#include <gtest/gtest.h>

#include <climits>
#include <span>
#include <stdexcept>
#include <string>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "host/video_frames.h"

namespace cutweave {
namespace {

// Asks pattern clips for frames and reads back what identifies them: a stamp at the start of the
// first row, holding the frame number in four bytes and the clip's id in a fifth. Frames are
// checked through that stamp, or compared with each other byte by byte where the visible picture
// matters. Other tests cover rows too short for a stamp, blank rows, and formats or ids that are
// refused before a clip exists. The span made here covers one row without its padding, so a stamp
// can be found only in real picture bytes.
std::span<const BYTE> FirstRow(const PVideoFrame& frame) {
  return {frame->GetReadPtr(), static_cast<std::size_t>(frame->GetRowSize())};
}

// Bytes of a plane that differ between two frames of one format.
int DifferingBytes(const PVideoFrame& a, const PVideoFrame& b, int plane) {
  int differing = 0;
  // Both frames are walked by the first one's height and row size, so the second must have the
  // same format. Each uses its own pitch to find its rows, and padding is not compared.
  for (int y = 0; y < a->GetHeight(plane); ++y) {
    const BYTE* rowA = a->GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * a->GetPitch(plane);
    const BYTE* rowB = b->GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * b->GetPitch(plane);
    for (int x = 0; x < a->GetRowSize(plane); ++x) differing += rowA[x] != rowB[x];
  }
  return differing;
}

TEST(PatternClip, AdvertisesItsFormatWithoutAudio) {
  const PClip clip = MakePatternClip({320, 240, VideoInfo::CS_I420, 30000, 1001, 500}, 2);
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, 320);
  EXPECT_EQ(vi.height, 240);
  EXPECT_EQ(vi.pixel_type, VideoInfo::CS_I420);
  EXPECT_EQ(vi.fps_numerator, 30000u);
  EXPECT_EQ(vi.fps_denominator, 1001u);
  EXPECT_EQ(vi.num_frames, 500);
  EXPECT_FALSE(vi.HasAudio());
  EXPECT_EQ(clip->GetVersion(), 2);
}

TEST(PatternClip, StampsEveryFrameNumberAndTheIdInEveryPixelType) {
  ScriptEnvironment env;
  for (const int pixelType : {VideoInfo::CS_YV12, VideoInfo::CS_I420, VideoInfo::CS_YUY2, VideoInfo::CS_BGR24,
                              VideoInfo::CS_BGR32}) {
    const PClip clip = MakePatternClip({64, 36, pixelType, 25, 1, 10}, 7);
    // The clip has only 10 frames, yet numbers outside 0 to 9 must be stamped as asked, not
    // clamped. 256 and 65537 need the second and third bytes, and the negative numbers check that
    // the sign survives.
    for (const int n : {0, 1, 9, 10, 256, 65537, -1, -300, INT_MAX, INT_MIN}) {
      const PVideoFrame frame = clip->GetFrame(n, &env);
      EXPECT_EQ(ReadFrameStamp(FirstRow(frame)), (FrameStamp{n, 7})) << PixelTypeName(pixelType) << " frame " << n;
    }
  }
}

TEST(PatternClip, WritesTheStampLittleEndian) {
  ScriptEnvironment env;
  // The lowest byte comes first: 0x01020304 is stored as 04 03 02 01, followed by the id 3.
  const PVideoFrame frame = MakePatternClip({}, 3)->GetFrame(0x01020304, &env);
  const BYTE* row = frame->GetReadPtr(PLANAR_Y);
  EXPECT_EQ(std::string(row, row + 5), std::string("\x04\x03\x02\x01\x03", 5));
}

TEST(PatternClip, ShowsTheNumberAndTheIdInThePicture) {
  ScriptEnvironment env;
  // The two clips differ in their id alone, so any difference between their frames of equal number
  // comes from it.
  const PClip one = MakePatternClip({160, 90, VideoInfo::CS_YV12, 25, 1, 100}, 1);
  const PClip two = MakePatternClip({160, 90, VideoInfo::CS_YV12, 25, 1, 100}, 2);
  // Beyond the five stamp bytes, "1:1" and "1:8" differ in their digits alone.
  EXPECT_GT(DifferingBytes(one->GetFrame(1, &env), one->GetFrame(8, &env), PLANAR_Y), 5 + 20);
  // Another id changes the digits and the background colour.
  EXPECT_GT(DifferingBytes(one->GetFrame(1, &env), two->GetFrame(1, &env), PLANAR_U), 80 * 45 / 2);
  // The same frame of the same clip is the same picture.
  EXPECT_EQ(DifferingBytes(one->GetFrame(5, &env), one->GetFrame(5, &env), PLANAR_Y), 0);
}

TEST(PatternClip, FramesTooNarrowForTheStampKeepWhatFits) {
  ScriptEnvironment env;
  // Two YV12 pixels hold the first two stamp bytes; two RGB32 pixels hold it all.
  const PVideoFrame narrow = MakePatternClip({2, 2, VideoInfo::CS_YV12, 25, 1, 10}, 1)->GetFrame(0x0201, &env);
  // 0x0201 has the low byte 0x01 and then 0x02; the rest of the stamp is cut off.
  EXPECT_EQ(narrow->GetReadPtr()[0], 0x01);
  EXPECT_EQ(narrow->GetReadPtr()[1], 0x02);
  // Two bytes are fewer than the five of a stamp, so the reader returns nothing instead of a
  // partial number.
  EXPECT_FALSE(ReadFrameStamp(FirstRow(narrow)));
  const PVideoFrame packed = MakePatternClip({2, 1, VideoInfo::CS_BGR32, 25, 1, 10}, 4)->GetFrame(-2, &env);
  EXPECT_EQ(ReadFrameStamp(FirstRow(packed)), (FrameStamp{-2, 4}));
}

TEST(PatternClip, ReadFrameStampTellsABlankRowByItsZeroId) {
  // Zeros decode as frame 0 with id 0. Since MakePatternClip refuses the id 0, such a stamp cannot
  // come from a pattern clip.
  const BYTE blank[8] = {};
  EXPECT_EQ(ReadFrameStamp(blank), (FrameStamp{0, 0}));
  EXPECT_FALSE(ReadFrameStamp(std::span(blank, 4)));
}

TEST(PatternClip, RefusesWhatNoClipCanBe) {
  struct Refusal {
    PatternFormat format;
    int id;
    const char* message;
  };
  // Each entry has one fault. The empty braces take the default format, which leaves the id as the
  // only reason to refuse; 0 and 256 lie just outside the range that fits the single id byte.
  const Refusal refusals[] = {
      {{0, 360, VideoInfo::CS_YV12, 25, 1, 10}, 1, "A frame of 0 x 360 pixels has no picture."},
      {{640, 360, 0, 25, 1, 10}, 1, "Frames of pixel type 0x00000000 are not supported."},
      {{640, 360, VideoInfo::CS_YV12, 0, 1, 10}, 1, "A frame rate of 0/1 has a zero term."},
      {{640, 360, VideoInfo::CS_YV12, 25, 0, 10}, 1, "A frame rate of 25/0 has a zero term."},
      {{640, 360, VideoInfo::CS_YV12, 25, 1, -1}, 1, "A frame count of -1 is negative."},
      {{}, 0, "A pattern clip id of 0 lies outside 1 to 255."},
      {{}, 256, "A pattern clip id of 256 lies outside 1 to 255."},
  };
  for (const auto& r : refusals) {
    try {
      MakePatternClip(r.format, r.id);
      ADD_FAILURE() << "made a clip: " << r.message;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), r.message);
    }
  }
}

}  // namespace
}  // namespace cutweave
