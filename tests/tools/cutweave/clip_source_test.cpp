// SOURCE texts: the pattern forms accepted, with their defaults, and the refusals with their messages.
#include <gtest/gtest.h>

#include <string>

#include "tools/cutweave/clip_source.h"

namespace cutweave {
namespace {

// Feeds texts to ParseClipSource and checks either the variant alternative that comes back or the
// exact message of the ClipSourceError it throws. Pattern texts must yield a PatternSource with a
// complete format, and other non-empty texts a VideoFileSource with a path and a stream number.
// The last test carries a parsed pattern on through OpenClipSource and reads a frame's stamp,
// which ties the text to the frames served. Builds that read no video files check their own
// refusal and skip the rest of the file cases.
struct Accepted {
  const char* text;
  PatternFormat format;
};

TEST(ClipSourceTest, ReadsPatternsWithTheirOptionalParts) {
  // Left-out parts take the defaults 640x360, yv12 and 25/1. The pixel type may be left out while
  // a rate follows, so in "pattern:1920x1080:24000/1001" the second part is read as the rate. Type
  // names match in either case, and leading zeros stay decimal: 010x020 is 10 by 20, not an octal
  // 8 by 16.
  const Accepted cases[] = {
      {"pattern", {640, 360, VideoInfo::CS_YV12, 25, 1}},
      {"pattern:640x360:yv12:25", {640, 360, VideoInfo::CS_YV12, 25, 1}},
      {"pattern:64x36", {64, 36, VideoInfo::CS_YV12, 25, 1}},
      {"pattern:33x17:I420", {33, 17, VideoInfo::CS_I420, 25, 1}},
      {"pattern:8x2:yuy2:30000/1001", {8, 2, VideoInfo::CS_YUY2, 30000, 1001}},
      {"pattern:720x576:rgb24", {720, 576, VideoInfo::CS_BGR24, 25, 1}},
      {"pattern:1x1:RGB32:50", {1, 1, VideoInfo::CS_BGR32, 50, 1}},
      {"pattern:1920x1080:24000/1001", {1920, 1080, VideoInfo::CS_YV12, 24000, 1001}},
      {"pattern:010x020", {10, 20, VideoInfo::CS_YV12, 25, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto source = ParseClipSource(c.text);
    // Stops the test before std::get, which would throw std::bad_variant_access on the other
    // alternative and hide which text was misread.
    ASSERT_TRUE(std::holds_alternative<PatternSource>(source));
    const PatternFormat& format = std::get<PatternSource>(source).format;
    EXPECT_EQ(format.width, c.format.width);
    EXPECT_EQ(format.height, c.format.height);
    EXPECT_EQ(format.pixel_type, c.format.pixel_type);
    EXPECT_EQ(format.fps_numerator, c.format.fps_numerator);
    EXPECT_EQ(format.fps_denominator, c.format.fps_denominator);
  }
}

TEST(ClipSourceTest, RefusesOtherTextsNamingThePartAtFault) {
  struct Refused {
    const char* text;
    const char* message;
  };
  // The second part may be a type or a rate, so the refusal of "nv12" names both, while a third
  // part can only be a rate. A rate ends the text: "25:yv12" is refused for having too many parts,
  // not for a bad type. The last case has valid parts but an impossible product, since 70000 x
  // 70000 pixels of 4 bytes are 19,600,000,000 bytes, far over 2 GiB.
  const Refused cases[] = {
      {"pattern:", "The size \"\" of \"pattern:\" is not WIDTHxHEIGHT with two whole numbers from 1 up."},
      {"pattern:640", "The size \"640\" of \"pattern:640\" is not WIDTHxHEIGHT with two whole numbers from 1 up."},
      {"pattern:0x360", "The size \"0x360\" of \"pattern:0x360\" is not WIDTHxHEIGHT with two whole numbers from 1 up."},
      {"pattern:-2x360", "The size \"-2x360\" of \"pattern:-2x360\" is not WIDTHxHEIGHT with two whole numbers from 1 up."},
      {"pattern:99999999999x2",
       "The size \"99999999999x2\" of \"pattern:99999999999x2\" is not WIDTHxHEIGHT with two whole numbers from 1 up."},
      {"pattern:64x36:nv12",
       "\"nv12\" in \"pattern:64x36:nv12\" is neither a pixel type (yv12, i420, yuy2, rgb24, rgb32) nor a frame rate N "
       "or N/D of positive whole numbers."},
      {"pattern:64x36:yv12:0", "\"0\" in \"pattern:64x36:yv12:0\" is not a frame rate N or N/D of positive whole numbers."},
      {"pattern:64x36:yv12:25/0",
       "\"25/0\" in \"pattern:64x36:yv12:25/0\" is not a frame rate N or N/D of positive whole numbers."},
      {"pattern:64x36:yv12:2.5", "\"2.5\" in \"pattern:64x36:yv12:2.5\" is not a frame rate N or N/D of positive whole numbers."},
      {"pattern:64x36:yv12:25:1", "\"pattern:64x36:yv12:25:1\" has more parts than pattern:WIDTHxHEIGHT[:PIXELTYPE][:FPS]."},
      {"pattern:64x36:25:yv12", "\"pattern:64x36:25:yv12\" has more parts than pattern:WIDTHxHEIGHT[:PIXELTYPE][:FPS]."},
      {"pattern:70000x70000:rgb32",
       "\"pattern:70000x70000:rgb32\" cannot be made: A RGB32 frame of 70000 x 70000 pixels would need 2 GiB or more."},
  };
  for (const auto& c : cases) {
    try {
      ParseClipSource(c.text);
      // Reached when nothing was thrown. The failure is not fatal, so the remaining texts are
      // still tried.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ClipSourceError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(ClipSourceTest, ReadsAnyOtherTextAsAVideoFileWithAnOptionalStream) {
  // Without video support the refusal is itself the behaviour to check, and the table below could
  // not pass, so this branch ends in a skip.
  if (!video::VideoFilesSupported()) {
    try {
      ParseClipSource("clip.mkv");
      ADD_FAILURE() << "accepted a video file without FFmpeg";
    } catch (const ClipSourceError& error) {
      EXPECT_STREQ(error.what(), "\"clip.mkv\" is not a test pattern, and this build reads no video files.");
    }
    GTEST_SKIP() << "this build reads no video files";
  }
  struct Case {
    const char* text;
    const char* path;
    int stream;
  };
  // A stream of -1 means that the text named none. A "#" splits the text only when a path stands
  // before it and a number that fits stands after it; otherwise it belongs to the file name. So
  // "recordings/tv.ts#2" gives stream 2, while "take#two.mp4", "clip.mkv#", "clip.mkv#99999999999"
  // and "#3" stay whole. "patterns" shows that the pattern prefix must be the whole word.
  const Case cases[] = {
      {"clip.mkv", "clip.mkv", -1},
      {"patterns", "patterns", -1},
      {"recordings/tv.ts#2", "recordings/tv.ts", 2},
      {"clip.mkv#0", "clip.mkv", 0},
      {"take#two.mp4", "take#two.mp4", -1},
      {"clip.mkv#", "clip.mkv#", -1},
      {"clip.mkv#99999999999", "clip.mkv#99999999999", -1},
      {"#3", "#3", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ClipSource source = ParseClipSource(c.text);
    ASSERT_TRUE(std::holds_alternative<VideoFileSource>(source));
    EXPECT_EQ(std::get<VideoFileSource>(source).path, c.path);
    EXPECT_EQ(std::get<VideoFileSource>(source).stream, c.stream);
  }
  try {
    ParseClipSource("");
    ADD_FAILURE() << "accepted an empty SOURCE";
  } catch (const ClipSourceError& error) {
    EXPECT_STREQ(error.what(), "An empty SOURCE names neither a test pattern nor a video file.");
  }
}

TEST(ClipSourceTest, OpensAPatternWithTheGivenId) {
  // The 2 is the clip id that the pattern writes into its frames beside the frame number, so frame
  // 41 must read back as {41, 2}.
  const PClip clip = OpenClipSource(ParseClipSource("pattern:32x18:i420:30"), 2);
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, 32);
  EXPECT_EQ(vi.pixel_type, VideoInfo::CS_I420);
  EXPECT_EQ(vi.fps_numerator, 30u);
  const PVideoFrame frame = clip->GetFrame(41, nullptr);
  // The stamp lies in the first five bytes of the top luma row, which a width of 32 leaves room
  // for.
  EXPECT_EQ(ReadFrameStamp({frame->GetReadPtr(), 5}), (FrameStamp{41, 2}));
}

}  // namespace
}  // namespace cutweave
