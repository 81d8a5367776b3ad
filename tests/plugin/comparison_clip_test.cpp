// The comparison clip as a script gets it: its frames, its blank frame, its format rule and what it forwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/video_frames.h"
#include "plugin/messages.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/plugin/recording_clip.h"
#include "tests/plugin/test_environment.h"

namespace cutweave::testing {
namespace {

// Two pairs: {120,220} with {40,142} (a match, 4, and then skipping {220,221}
// for 20 beats merging it in for 26), then {220,221} alone.
void WriteTwoPairLists() {
  // The leading number is the frame count, which closes the last scene; the others are scene
  // starts. Matching costs 2 squared = 4 for 100 against 102 frames, plus 20 for the skip, 24 in
  // all. Merging compares 101 with 102 and costs 1 + 25 = 26.
  WriteWholeFile("first.txt", "221 120 220\n");
  WriteWholeFile("second.txt", "142 40\n");
}
// The last column is the second scene's last frame minus the first's, 141 - 219 = -78. A one-sided
// row leaves the missing scene and the difference empty but keeps both tabs.
constexpr const char* TwoPairReport = "120...219\t40...141\t-78\n220...220\t\t\n";

// Output frame n of the two-pair clip: the stamp it must carry (a blank
// frame reads as {0, 0}).
const std::vector<FrameStamp> TwoPairFrames = {
    {120, 1}, {153, 1}, {186, 1}, {219, 1}, {40, 2}, {73, 2}, {107, 2}, {141, 2},
    {220, 1}, {220, 1}, {220, 1}, {220, 1}, {0, 0},  {0, 0},  {0, 0},  {0, 0},
};
constexpr int FirstBlank = 12;

// Writes the two lists after the base has loaded the module, so each test can call Cutweave on
// them at once.
class CutweaveClip : public CutweaveTest {
 protected:
  void SetUp() override {
    CutweaveTest::SetUp();
    WriteTwoPairLists();
  }
};

TEST_F(CutweaveClip, ServesTheFramePlanForYV12AndI420) {
  for (const int pixelType : {int{VideoInfo::CS_YV12}, int{VideoInfo::CS_I420}}) {
    SCOPED_TRACE(PixelTypeName(pixelType));
    const PClip first = Pattern(1, 64, 48, pixelType);
    const PClip clip = Cutweave("first.txt", "second.txt", first, Pattern(2));
    ASSERT_TRUE(clip);
    EXPECT_EQ(ReadReport(), TwoPairReport);

    const VideoInfo& vi = clip->GetVideoInfo();
    const VideoInfo& source = first->GetVideoInfo();
    // Two pairs of eight frames. The frame count is the plan's own; the other properties checked
    // here come from the first clip.
    EXPECT_EQ(vi.num_frames, 16);
    EXPECT_EQ(vi.width, source.width);
    EXPECT_EQ(vi.height, source.height);
    EXPECT_EQ(vi.pixel_type, pixelType);
    EXPECT_EQ(vi.fps_numerator, source.fps_numerator);
    EXPECT_EQ(vi.fps_denominator, source.fps_denominator);

    // Asked back to front: requests may come in any order.
    const PVideoFrame blank = clip->GetFrame(FirstBlank, &env_);
    for (int n = vi.num_frames - 1; n >= 0; --n) {
      const PVideoFrame frame = clip->GetFrame(n, &env_);
      EXPECT_EQ(StampOf(frame), TwoPairFrames[static_cast<std::size_t>(n)]) << "output frame " << n;
      // Compares the frame objects, not their pixels: the blank numbers share one frame, and no
      // source frame may be that object.
      EXPECT_EQ(frame.get() == blank.get(), n >= FirstBlank) << "output frame " << n;
    }
  }
}

TEST_F(CutweaveClip, OtherFormatsAreBuiltAndRefusedAtEveryRequest) {
  for (const int pixelType : {int{VideoInfo::CS_YUY2}, int{VideoInfo::CS_BGR24}, int{VideoInfo::CS_BGR32}}) {
    SCOPED_TRACE(PixelTypeName(pixelType));
    // Emptied for each format, so that the report read below must come from this call and not from
    // the previous round.
    WriteWholeFile(ReportFileName, "");
    const PClip clip = Cutweave("first.txt", "second.txt", Pattern(1, 64, 48, pixelType), Pattern(2));
    ASSERT_TRUE(clip);
    EXPECT_EQ(ReadReport(), TwoPairReport);
    EXPECT_EQ(clip->GetVideoInfo().pixel_type, pixelType);
    EXPECT_EQ(clip->GetVideoInfo().num_frames, 16);
    // Frame 0 is asked for twice to show that the refusal repeats, and a blank number is included
    // because it is refused too, although no source picture is needed for it.
    for (const int n : {0, 0, 5, FirstBlank}) {
      EXPECT_EQ(MessageOf<AvisynthError>([&] { clip->GetFrame(n, &env_); }), RequiresYV12Message) << "output frame " << n;
    }
  }
}

TEST_F(CutweaveClip, ForwardsParityAndAudioWithTheOutputFrameNumber) {
  // The raw pointer is for reading the records only; the PClip on the next line owns the clip and
  // must stay alive as long as the pointer is used.
  auto* recorder = new RecordingClip(Pattern(1));
  const PClip first(recorder);
  const PClip second(new RecordingClip(Pattern(2)));
  const PClip clip = Cutweave("first.txt", "second.txt", first, second);
  ASSERT_TRUE(clip);

  // Output frame 5 shows second-clip frame 73; its parity is still the first
  // clip's of frame 5.
  for (const int n : {5, 6, 9}) EXPECT_EQ(clip->GetParity(n), RecordingClip::ParityOf(n)) << "output frame " << n;
  // Exactly one request per call, with the number unchanged. Output frames 6 and 9 show source
  // frames 107 and 220, which are not divisible by 3, so forwarding those numbers would turn the
  // expected true into false.
  EXPECT_EQ(recorder->parityRequests, (std::vector<int>{5, 6, 9}));

  // 64 samples of two 16-bit channels take 4 bytes each, 256 bytes in all.
  std::vector<BYTE> samples(64 * 4, 0);
  clip->GetAudio(samples.data(), 1000, 64, &env_);
  EXPECT_EQ(recorder->audioRequests, (std::vector<RecordingClip::AudioRequest>{{1000, 64}}));
  // The first byte is 1000 & 0xFF = 232, and the values wrap to 0 at byte 24, so a shifted start
  // would show at once.
  for (std::size_t k = 0; k < samples.size(); ++k) ASSERT_EQ(samples[k], (1000 + k) & 0xFF) << "byte " << k;

  // The cast holds because second was built from a RecordingClip above.
  const auto* untouched = static_cast<const RecordingClip*>(second.get());
  EXPECT_TRUE(untouched->parityRequests.empty());
  EXPECT_TRUE(untouched->audioRequests.empty());

  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.audio_samples_per_second, 48000);
  EXPECT_EQ(vi.sample_type, VideoInfo::SAMPLE_INT16);
  EXPECT_EQ(vi.nchannels, 2);
  EXPECT_EQ(vi.num_audio_samples, 4'800'000);
}

TEST_F(CutweaveClip, PassesFramesOfASecondClipOfAnotherSizeThroughUnchanged) {
  // YUY2 packs two bytes per pixel, so a row is 64 bytes, as wide as the first clip's luma; the
  // height of 18 and the missing chroma planes tell the two formats apart.
  const PClip second = Pattern(2, 32, 18, VideoInfo::CS_YUY2);
  const PClip clip = Cutweave("first.txt", "second.txt", Pattern(1, 64, 48), second);
  ASSERT_TRUE(clip);
  // Output frames 4 to 7 are the second clip's four in the first pair.
  for (int n = 4; n < 8; ++n) {
    const PVideoFrame got = clip->GetFrame(n, &env_);
    const PVideoFrame direct = second->GetFrame(TwoPairFrames[static_cast<std::size_t>(n)].frame, &env_);
    // The sizes must agree before the rows are compared, since the spans below take their length
    // from got alone.
    ASSERT_EQ(got->GetRowSize(), direct->GetRowSize());
    ASSERT_EQ(got->GetHeight(), direct->GetHeight());
    EXPECT_EQ(got->GetRowSize(PLANAR_U), 0);
    for (int y = 0; y < got->GetHeight(); ++y) {
      // Rows are compared one at a time, each frame stepping by its own pitch, because pitches may
      // differ and padding is not picture content.
      const std::span<const BYTE> gotRow(got->GetReadPtr() + y * got->GetPitch(), static_cast<std::size_t>(got->GetRowSize()));
      const std::span<const BYTE> directRow(direct->GetReadPtr() + y * direct->GetPitch(), gotRow.size());
      ASSERT_TRUE(std::equal(gotRow.begin(), gotRow.end(), directRow.begin())) << "output frame " << n << ", row " << y;
    }
    EXPECT_EQ(StampOf(got), TwoPairFrames[static_cast<std::size_t>(n)]);
  }
}

TEST_F(CutweaveClip, ReleasesSourcesAndTableWithItsLastReference) {
  // Declared outside the block so that it outlasts the clip that handed it out.
  PVideoFrame keptBlank;
  {
    const PClip clip = Cutweave("first.txt", "second.txt", Pattern(1), Pattern(2));
    ASSERT_TRUE(clip);
    keptBlank = clip->GetFrame(FirstBlank, &env_);
    // The two pattern clips were temporaries, so by now only the comparison clip keeps them alive.
    EXPECT_EQ(LiveClipCount(), 2);
  }
  // The sources went with the clip; the blank frame lives on while held.
  EXPECT_EQ(LiveClipCount(), 0);
  EXPECT_EQ(LiveFrameCount(), 1);
  EXPECT_EQ(StampOf(keptBlank), (FrameStamp{0, 0}));
  keptBlank = PVideoFrame();
}

// The blank frame with every new frame pre-filled, so that padding the clip
// must leave alone shows.
class CutweaveBlankFrame : public ::testing::Test {
 protected:
  // Runs after the test body's own clips and frames are gone but while env_ still exists, so
  // whatever is counted here was leaked.
  void TearDown() override {
    EXPECT_EQ(LiveClipCount(), 0);
    EXPECT_EQ(LiveFrameCount(), 0);
  }
  // Declared before env_ and so destroyed after it: the environment goes while the directory is
  // still there.
  ScratchDirectory scratch_;
  TestEnvironment env_;
};

// Rows of `rowSize` bytes of `value`, each followed by padding bytes of
// `marker` up to the pitch.
void ExpectPlane(const PVideoFrame& frame, int plane, int rowSize, int height, BYTE value, BYTE marker) {
  // A wrong size ends the check here, before any byte is read by it. The loops below then cover
  // the whole pitch of every row, the last one included.
  ASSERT_EQ(frame->GetRowSize(plane), rowSize);
  ASSERT_EQ(frame->GetHeight(plane), height);
  const BYTE* row = frame->GetReadPtr(plane);
  for (int y = 0; y < height; ++y, row += frame->GetPitch(plane)) {
    for (int x = 0; x < frame->GetPitch(plane); ++x) {
      ASSERT_EQ(row[x], x < rowSize ? value : marker) << "plane " << plane << ", row " << y << ", byte " << x;
    }
  }
}

TEST_F(CutweaveBlankFrame, IsBlackWithNeutralChromaAndUntouchedPadding) {
  // Differs from both 0 and 128, so bytes left unwritten cannot pass for black or neutral chroma.
  constexpr BYTE Marker = 0xA5;
  ASSERT_STREQ(env_.LoadModule(CUTWEAVE_MODULE_PATH), "Cutweave plugin");
  // Must come before the Cutweave call, because the blank frame is made during construction.
  env_.PrefillNewFrames(Marker);
  WriteTwoPairLists();
  // 720 is a multiple of 16 but its half, 360, is not, so chroma rows aligned to 16 bytes end in
  // padding.
  const PClip first = Pattern(1, 720, 576);
  {
    const PClip clip = Call(env_, "Cutweave", {"first.txt", "second.txt", first, Pattern(2)}).AsClip();
    ASSERT_TRUE(clip);
    ASSERT_EQ(env_.FrameRequests().size(), 1u);
    const FrameRequest& request = env_.FrameRequests().front();
    EXPECT_EQ(request.align, 16);
    EXPECT_EQ(request.vi.width, 720);
    EXPECT_EQ(request.vi.height, 576);
    EXPECT_EQ(request.vi.pixel_type, VideoInfo::CS_YV12);
    EXPECT_EQ(request.vi.num_frames, first->GetVideoInfo().num_frames) << "the frame count was changed first";

    const PVideoFrame blank = clip->GetFrame(FirstBlank, &env_);
    ASSERT_GT(blank->GetPitch(PLANAR_U), 360) << "no chroma padding to watch";
    ExpectPlane(blank, PLANAR_Y, 720, 576, 0, Marker);
    ExpectPlane(blank, PLANAR_U, 360, 288, 128, Marker);
    ExpectPlane(blank, PLANAR_V, 360, 288, 128, Marker);
    for (int n = FirstBlank; n < 16; ++n) EXPECT_EQ(clip->GetFrame(n, &env_).get(), blank.get());
    // Only blank numbers were asked for, so the count must still be the one frame made at
    // construction.
    EXPECT_EQ(env_.FrameRequests().size(), 1u) << "a frame request made a frame";
  }
}

}  // namespace
}  // namespace cutweave::testing
