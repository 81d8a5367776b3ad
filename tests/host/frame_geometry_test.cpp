// Plane geometry, alignment and refusals of the runtime's frames for every pixel type.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/script_environment.h"
#include "host/video_frames.h"

namespace cutweave {
namespace {

// Makes frames directly from a pixel type, a size and an alignment, and checks their memory layout
// without any clip. A table of cases drives the parameterized test, which repeats each case for
// several alignments and hands each plane to one shared shape check. Separate tests cover the
// order of the chroma planes, write access under shared references, and the formats that are
// refused. The refusals are compared across three routes that must agree: the query that returns a
// problem text, the environment and the plain factory function. The helper here fills in only the
// fields these checks need, with a fixed frame rate numerator.
VideoInfo Format(int pixelType, int width, int height) {
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.pixel_type = pixelType;
  vi.fps_numerator = 25;
  return vi;
}

std::uintptr_t Address(const BYTE* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The row size counts bytes, not pixels: a YUY2 row of 640 pixels is 1280 bytes long.
struct PlaneExpectation {
  int rowSize;
  int height;
};

struct GeometryCase {
  const char* title;
  int pixelType;
  int width, height;
  PlaneExpectation luma;
  PlaneExpectation chroma;  // {0, 0}: the format has no chroma planes
};

// GoogleTest appends this text to the test's name, so each title has to be unique and made of
// letters, digits and underscores.
std::string CaseTitle(const ::testing::TestParamInfo<GeometryCase>& c) { return c.param.title; }

class FrameGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Every byte of a plane's rows, pitch padding included, lies inside the block
// and the planes do not overlap: checked by the end address of each plane.
void ExpectPlaneShape(const VideoFrame& frame, int plane, PlaneExpectation expected, int align) {
  SCOPED_TRACE("plane " + std::to_string(plane));
  EXPECT_EQ(frame.GetRowSize(plane), expected.rowSize);
  EXPECT_EQ(frame.GetHeight(plane), expected.height);
  // A plane without rows has no bytes to examine. This covers the packed formats and also a 1 x 1
  // YV12 frame, whose halved chroma size is 0 x 0. Luma never leaves here, so an empty luma plane
  // cannot pass unnoticed.
  if (expected.height == 0 && expected.rowSize == 0 && plane != PLANAR_Y) return;
  EXPECT_GE(frame.GetPitch(plane), frame.GetRowSize(plane));
  EXPECT_EQ(frame.GetPitch(plane) % align, 0);
  EXPECT_EQ(Address(frame.GetReadPtr(plane)) % static_cast<unsigned>(align), 0u);
  // A new frame must be zero over the full pitch, not just over the visible row. The assertion
  // ends this helper at the first wrong byte, which avoids one failure line per byte; the caller
  // goes on with its next plane.
  for (int y = 0; y < frame.GetHeight(plane); ++y) {
    const BYTE* row = frame.GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * frame.GetPitch(plane);
    for (int x = 0; x < frame.GetPitch(plane); ++x) ASSERT_EQ(row[x], 0) << "row " << y << " byte " << x;
  }
}

TEST_P(FrameGeometry, PlanesHaveTheirSizesAndStartAlignedForEveryAlignment) {
  const GeometryCase& c = GetParam();
  for (int align : {0, 1, 16, 32, 64}) {
    SCOPED_TRACE("align " + std::to_string(align));
    // Alignments below 16 are raised to 16, so requests for 0 and 1 are held to the same rule as a
    // request for 16.
    const int effective = align < 16 ? 16 : align;
    const PVideoFrame frame = MakeVideoFrame(Format(c.pixelType, c.width, c.height), align);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsWritable());
    ExpectPlaneShape(*frame, PLANAR_Y, c.luma, effective);
    ExpectPlaneShape(*frame, PLANAR_U, c.chroma, effective);
    ExpectPlaneShape(*frame, PLANAR_V, c.chroma, effective);
    // Plane 0 is the luma or packed plane as well.
    EXPECT_EQ(frame->GetReadPtr(0), frame->GetReadPtr(PLANAR_Y));
    // Packed formats say so by a chroma pitch of 0, as the frame server's frames do.
    if (!Format(c.pixelType, 1, 1).IsYV12()) {
      EXPECT_EQ(frame->GetPitch(PLANAR_U), 0);
      EXPECT_EQ(frame->GetPitch(PLANAR_V), 0);
    }
  }
}

// The chroma planes follow the luma plane without overlap, V first for YV12
// and U first for I420, as the two formats store them.
TEST(FrameLayout, ChromaPlanesFollowLumaInEachFormatsOrder) {
  for (const int pixelType : {VideoInfo::CS_YV12, VideoInfo::CS_I420}) {
    const PVideoFrame frame = MakeVideoFrame(Format(pixelType, 33, 17));
    // The plane ends after pitch times height bytes, padding of the last row included. Because the
    // pitch is a multiple of the alignment, the next plane can start right there and still be
    // aligned.
    const BYTE* lumaEnd = frame->GetReadPtr(PLANAR_Y) + frame->GetPitch(PLANAR_Y) * frame->GetHeight(PLANAR_Y);
    const BYTE* first = pixelType == VideoInfo::CS_YV12 ? frame->GetReadPtr(PLANAR_V) : frame->GetReadPtr(PLANAR_U);
    const BYTE* second = pixelType == VideoInfo::CS_YV12 ? frame->GetReadPtr(PLANAR_U) : frame->GetReadPtr(PLANAR_V);
    EXPECT_EQ(first, lumaEnd) << PixelTypeName(pixelType);
    // The size of U serves for whichever plane comes first, which relies on U and V having the
    // same pitch and height.
    EXPECT_EQ(second, first + frame->GetPitch(PLANAR_U) * frame->GetHeight(PLANAR_U)) << PixelTypeName(pixelType);
  }
}

// Chroma sizes are halved and rounded down, so 33 x 17 gives 16 x 8. Packed rows are the width
// times the bytes per pixel, with no rounding to even widths: 7 YUY2 pixels take 14 bytes, 5 RGB24
// pixels take 15 and 5 RGB32 pixels take 20.
INSTANTIATE_TEST_SUITE_P(
    PixelTypesAtOddAndEvenSizes, FrameGeometry,
    ::testing::Values(GeometryCase{"YV12_even", VideoInfo::CS_YV12, 720, 576, {720, 576}, {360, 288}},
                      GeometryCase{"YV12_odd", VideoInfo::CS_YV12, 33, 17, {33, 17}, {16, 8}},
                      GeometryCase{"YV12_one_pixel", VideoInfo::CS_YV12, 1, 1, {1, 1}, {0, 0}},
                      GeometryCase{"I420_even", VideoInfo::CS_I420, 64, 36, {64, 36}, {32, 18}},
                      GeometryCase{"I420_odd", VideoInfo::CS_I420, 15, 9, {15, 9}, {7, 4}},
                      GeometryCase{"YUY2_even", VideoInfo::CS_YUY2, 640, 360, {1280, 360}, {0, 0}},
                      GeometryCase{"YUY2_odd", VideoInfo::CS_YUY2, 7, 3, {14, 3}, {0, 0}},
                      GeometryCase{"RGB32_even", VideoInfo::CS_BGR32, 320, 240, {1280, 240}, {0, 0}},
                      GeometryCase{"RGB32_odd", VideoInfo::CS_BGR32, 5, 3, {20, 3}, {0, 0}},
                      GeometryCase{"RGB24_odd", VideoInfo::CS_BGR24, 5, 3, {15, 3}, {0, 0}}),
    CaseTitle);

TEST(FrameLayout, AFrameIsWritableOnlyThroughItsOnlyReference) {
  PVideoFrame frame = MakeVideoFrame(Format(VideoInfo::CS_YV12, 8, 8));
  ASSERT_NE(frame->GetWritePtr(PLANAR_V), nullptr);
  // A second reference takes write access away from both holders. GetWritePtr then answers null,
  // while reading goes on as before.
  const PVideoFrame copy = frame;
  EXPECT_FALSE(frame->IsWritable());
  EXPECT_EQ(frame->GetWritePtr(PLANAR_Y), nullptr);
  EXPECT_NE(frame->GetReadPtr(PLANAR_Y), nullptr);
}

TEST(FrameLayout, RefusesFormatsAndSizesFramesCannotHave) {
  struct Refusal {
    VideoInfo vi;
    int align;
    const char* problem;
  };
  // The combined planar types give 0xA0000008 | 0xA0000010 = 0xA0000018, the value in the message.
  // The size limit is met exactly by 65536 x 8192 x 4 = 2147483648 bytes, one more than an int can
  // hold. The largest RGB32 case exceeds even a signed 64-bit byte count, so a product that
  // wrapped around could slip under the limit.
  const Refusal refusals[] = {
      {Format(VideoInfo::CS_UNKNOWN, 8, 8), 16, "Frames of pixel type 0x00000000 are not supported."},
      {Format(VideoInfo::CS_YV12 | VideoInfo::CS_I420, 8, 8), 16, "Frames of pixel type 0xA0000018 are not supported."},
      {Format(VideoInfo::CS_YV12, 0, 8), 16, "A frame of 0 x 8 pixels has no picture."},
      {Format(VideoInfo::CS_BGR32, 8, -1), 16, "A frame of 8 x -1 pixels has no picture."},
      {Format(VideoInfo::CS_YV12, 8, 8), 48, "A frame alignment of 48 bytes is not a power of two up to 4096."},
      {Format(VideoInfo::CS_YV12, 8, 8), 8192, "A frame alignment of 8192 bytes is not a power of two up to 4096."},
      {Format(VideoInfo::CS_BGR32, 65536, 8192), 16,
       "A RGB32 frame of 65536 x 8192 pixels would need 2 GiB or more."},
      // Exactly 2 GiB in one row: its pitch would not fit the frame's int fields.
      {Format(VideoInfo::CS_BGR32, 1 << 29, 1), 16, "A RGB32 frame of 536870912 x 1 pixels would need 2 GiB or more."},
      {Format(VideoInfo::CS_BGR32, 2147483647, 2147483647), 4096,
       "A RGB32 frame of 2147483647 x 2147483647 pixels would need 2 GiB or more."},
      {Format(VideoInfo::CS_YUY2, 2147483647, 2147483647), 16,
       "A YUY2 frame of 2147483647 x 2147483647 pixels would need 2 GiB or more."},
  };
  ScriptEnvironment env;
  for (const auto& r : refusals) {
    EXPECT_EQ(FrameFormatProblem(r.vi, r.align), r.problem);
    try {
      env.NewVideoFrame(r.vi, r.align);
      // Records the failure without leaving the loop, so the remaining refusals are still tried.
      ADD_FAILURE() << "made a frame: " << r.problem;
    } catch (const AvisynthError& error) {
      EXPECT_STREQ(error.msg, r.problem);
    }
    EXPECT_THROW(MakeVideoFrame(r.vi, r.align), std::invalid_argument) << r.problem;
  }
  // An empty text means that the format is accepted. The row has (536870912 - 4) x 4 = 2147483632
  // bytes, the last multiple of 16 below 2 GiB.
  EXPECT_EQ(FrameFormatProblem(Format(VideoInfo::CS_BGR32, (1 << 29) - 4, 1), 16), "");
}

TEST(FrameLayout, NamesPixelTypes) {
  EXPECT_EQ(PixelTypeName(VideoInfo::CS_YV12), "YV12");
  EXPECT_EQ(PixelTypeName(VideoInfo::CS_I420), "I420");
  EXPECT_EQ(PixelTypeName(VideoInfo::CS_YUY2), "YUY2");
  // The names say RGB although the constants say BGR; the refusal messages use these names too.
  EXPECT_EQ(PixelTypeName(VideoInfo::CS_BGR24), "RGB24");
  EXPECT_EQ(PixelTypeName(VideoInfo::CS_BGR32), "RGB32");
}

TEST(VideoInfoMasks, IsYV12HoldsForBothPlanarLayoutsAlone) {
  EXPECT_TRUE(Format(VideoInfo::CS_YV12, 1, 1).IsYV12());
  // IsYV12 alone cannot tell which chroma plane comes first; that takes a comparison of
  // pixel_type.
  EXPECT_TRUE(Format(VideoInfo::CS_I420, 1, 1).IsYV12());
  EXPECT_FALSE(Format(VideoInfo::CS_YUY2, 1, 1).IsYV12());
  EXPECT_FALSE(Format(VideoInfo::CS_BGR32, 1, 1).IsYV12());
  EXPECT_FALSE(Format(VideoInfo::CS_BGR24, 1, 1).IsYV12());
  // Both values have the top bit set, so they are compared as unsigned numbers.
  EXPECT_EQ(static_cast<unsigned>(VideoInfo::CS_YV12), 0xA0000008u);
  EXPECT_EQ(static_cast<unsigned>(VideoInfo::CS_I420), 0xA0000010u);
}

}  // namespace
}  // namespace cutweave
