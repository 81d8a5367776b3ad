// The Y4M writer: header, plane bytes without padding, odd sizes, and the errors that keep a stream sound.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

#include "host/video_frames.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/exception_message.h"
#include "tools/cutweave/command_error.h"
#include "tools/cutweave/y4m_writer.h"

namespace cutweave {
namespace {

using testing::MessageOf;
using testing::ReadWholeFile;
using testing::ScratchDirectory;

// Takes the Y4M writer through header, frames and close in a scratch directory, then compares the
// file with bytes spelled out by hand. Test frames carry values that depend on plane, row and
// column, so a swapped plane, a lost row or copied padding shows up in the comparison. The
// refusals are checked by exception type and full message, and a size check shows that refused
// frames add nothing to the stream.
VideoInfo Format(int width, int height, int pixelType = VideoInfo::CS_YV12, unsigned num = 25, unsigned den = 1) {
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.pixel_type = pixelType;
  vi.fps_numerator = num;
  vi.fps_denominator = den;
  vi.num_frames = 1;
  return vi;
}

// A frame whose every plane byte is `base` plus its row times 16 plus its column.
PVideoFrame NumberedFrame(const VideoInfo& vi, int ubase, int vbase) {
  PVideoFrame frame = MakeVideoFrame(vi);
  // Planes are addressed by name, so a YV12 and an I420 frame get the same picture although they
  // store U and V in opposite orders.
  const struct {
    int plane, base;
  } planes[] = {{PLANAR_Y, 0}, {PLANAR_U, ubase}, {PLANAR_V, vbase}};
  for (const auto& p : planes) {
    for (int y = 0; y < frame->GetHeight(p.plane); ++y) {
      BYTE* row = frame->GetWritePtr(p.plane) + y * frame->GetPitch(p.plane);
      // The cast wraps above 255, which happens in the 640 x 360 frame, where only the file size
      // is checked. The frames compared byte by byte stay at or below 201.
      for (int x = 0; x < frame->GetRowSize(p.plane); ++x) row[x] = static_cast<BYTE>(p.base + y * 16 + x);
    }
  }
  return frame;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // Appending one char at a time keeps zero bytes, which would end a string built from a C
  // literal.
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}


TEST(Y4mWriter, WritesHeaderAndPlanesInYuvOrderWithoutPitchPadding) {
  ScratchDirectory scratch;
  // Both layouts must give the same file: U, with 100 and 101, comes before V, with 200 and 201,
  // whichever the host stores first.
  for (const int pixelType : {VideoInfo::CS_YV12, VideoInfo::CS_I420}) {
    const VideoInfo vi = Format(4, 2, pixelType, 30000, 1001);
    {
      Y4mWriter writer("out.y4m");
      writer.WriteHeader(vi);
      writer.WriteFrame(*NumberedFrame(vi, 100, 200), 0);
      writer.Close();
    }
    EXPECT_EQ(ReadWholeFile("out.y4m"), "YUV4MPEG2 W4 H2 F30000:1001 Ip A0:0 C420jpeg\nFRAME\n" +
                                            Bytes({0, 1, 2, 3, 16, 17, 18, 19, 100, 101, 200, 201}))
        << PixelTypeName(pixelType);
  }
}

TEST(Y4mWriter, WidensChromaOfOddSizesToTheStreamsRoundedUpPlanes) {
  ScratchDirectory scratch;
  const VideoInfo vi = Format(5, 3);  // host chroma 2 x 1, stream chroma 3 x 2
  {
    Y4mWriter writer("odd.y4m");
    writer.WriteHeader(vi);
    writer.WriteFrame(*NumberedFrame(vi, 100, 200), 0);
    writer.Close();
  }
  // Each host chroma row of 100, 101 repeats its last sample to reach three, and that row is then
  // repeated for the second one. With 15 luma bytes this makes 15 + 6 + 6 = 27.
  const std::string luma = Bytes({0, 1, 2, 3, 4, 16, 17, 18, 19, 20, 32, 33, 34, 35, 36});
  EXPECT_EQ(ReadWholeFile("odd.y4m"), "YUV4MPEG2 W5 H3 F25:1 Ip A0:0 C420jpeg\nFRAME\n" + luma +
                                          Bytes({100, 101, 101, 100, 101, 101, 200, 201, 201, 200, 201, 201}));
  // A single pixel has no chroma in the host's frame and one neutral sample in the stream's.
  {
    Y4mWriter writer("one.y4m");
    writer.WriteHeader(Format(1, 1));
    writer.WriteFrame(*NumberedFrame(Format(1, 1), 100, 200), 0);
    writer.Close();
  }
  EXPECT_EQ(ReadWholeFile("one.y4m"), "YUV4MPEG2 W1 H1 F25:1 Ip A0:0 C420jpeg\nFRAME\n" + Bytes({0, 128, 128}));
}

// A known pixel shape other than square is written; square or unknown stays
// A0:0, as streams of square-pixel clips always had it.
TEST(Y4mWriter, WritesAKnownPixelShapeOtherThanSquare) {
  ScratchDirectory scratch;
  struct Case {
    int numerator, denominator;
    const char* aspect;
  };
  for (const Case& c : {Case{64, 45, "A64:45"}, Case{8, 9, "A8:9"}, Case{1, 1, "A0:0"}, Case{0, 0, "A0:0"},
                        Case{-4, 3, "A0:0"}}) {
    {
      Y4mWriter writer("shape.y4m");
      writer.WriteHeader(Format(1, 1), c.numerator, c.denominator);
      writer.Close();
    }
    EXPECT_EQ(ReadWholeFile("shape.y4m"), std::string("YUV4MPEG2 W1 H1 F25:1 Ip ") + c.aspect + " C420jpeg\n");
  }
}

TEST(Y4mWriter, RefusesFramesThatDisagreeWithTheHeader) {
  ScratchDirectory scratch;
  Y4mWriter writer("out.y4m");
  writer.WriteHeader(Format(640, 360));
  // An I420 frame is accepted after a YV12 header, because its planes have the same sizes.
  writer.WriteFrame(*NumberedFrame(Format(640, 360, VideoInfo::CS_I420), 0, 0), 0);
  EXPECT_EQ(MessageOf<CommandError>([&] { writer.WriteFrame(*MakeVideoFrame(Format(320, 180)), 12); }),
            "Frame 12 has planes of 320 x 180, 160 x 90 and 160 x 90 bytes, but the stream's frames have "
            "640 x 360, 320 x 180 and 320 x 180.");
  // YUY2 packs two bytes per pixel into one plane, so 320 pixels fill 640 bytes and the first
  // plane matches the stream's exactly. Only the empty chroma planes give the frame away.
  EXPECT_EQ(MessageOf<CommandError>([&] { writer.WriteFrame(*MakeVideoFrame(Format(320, 360, VideoInfo::CS_YUY2)), 13); }),
            "Frame 13 has planes of 640 x 360, 0 x 0 and 0 x 0 bytes, but the stream's frames have "
            "640 x 360, 320 x 180 and 320 x 180.");
  writer.Close();
  // The stream holds the header and the one good frame.
  const std::string header = "YUV4MPEG2 W640 H360 F25:1 Ip A0:0 C420jpeg\n";
  // The 6 bytes are the "FRAME\n" marker and the rest is 345600 bytes of planes. A refused frame
  // must be caught before its marker is written, or the size would be larger.
  EXPECT_EQ(ReadWholeFile("out.y4m").size(), header.size() + 6u + 640u * 360u * 3u / 2u);
}

TEST(Y4mWriter, RefusesClipsItCannotDescribe) {
  ScratchDirectory scratch;
  Y4mWriter writer("out.y4m");
  EXPECT_EQ(MessageOf<CommandError>([&] { writer.WriteHeader(Format(64, 36, VideoInfo::CS_BGR32)); }),
            "Y4M output takes YV12 or I420 frames, not RGB32.");
  // The format is acceptable here, so the refusal comes from the zero denominator. The same writer
  // is used again after its first refusal.
  EXPECT_EQ(MessageOf<CommandError>([&] { writer.WriteHeader(Format(64, 36, VideoInfo::CS_YV12, 25, 0)); }),
            "A clip of 64 x 36 at 25/0 frames a second cannot be written as Y4M.");
}

TEST(Y4mWriter, NamesTheOutputItCannotCreateOrFill) {
  ScratchDirectory scratch;
  // The constructor itself throws, so a bad path is reported before any header or frame is
  // prepared.
  EXPECT_EQ(MessageOf<OutputFileError>([] { Y4mWriter writer("no-such-directory/out.y4m"); }),
            "Cannot write \"no-such-directory/out.y4m\": No such file or directory.");
  // A twin of /dev/full: a device is written to, never replaced.
  if (::mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make device nodes here";
  // Construction, header and close all run inside the lambda, so the check holds whether the full
  // device is noticed at the header or only at the close.
  EXPECT_EQ(MessageOf<OutputFileError>([] {
              Y4mWriter writer("full");
              writer.WriteHeader(Format(64, 36));
              writer.Close();
            }),
            "Cannot write \"full\": No space left on device.");
}

}  // namespace
}  // namespace cutweave
