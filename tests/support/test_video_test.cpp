// Test videos: the container, stream properties and keyframe spacing of what the helper writes.
#include "tests/support/test_video.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "tools/video/ffmpeg_handles.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace cutweave::testing {
namespace {

// Encodes short videos with EncodeTestVideo, reads them back through libavformat and compares what
// the file holds with what was asked for. A Case pairs the encoder's inputs with the codec id
// expected on reading, ScratchPath supplies the output path, and ScanPackets reads the result into
// a Scan without decoding a frame. A second test covers encoding that must fail with an exception.
struct Case {
  const char* file;
  const char* codec;
  const char* pixelFormat;
  AVCodecID codecId;
};

struct Scan {
  int packets = 0;
  int keyframes = 0;
  AVCodecParameters parameters{};
};

Scan ScanPackets(const std::string& path) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
  // A failed avformat_open_input leaves no context to release, so the handle takes over only after
  // success and covers the throws below.
  const video::InputFormatHandle input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) throw std::runtime_error("no stream info in " + path);
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) throw std::runtime_error("no video in " + path);
  Scan scan;
  // The copy is shallow: extradata still points at memory of the input context, which is gone once
  // this function returns, so the pointer is cleared before the copy leaves.
  scan.parameters = *input->streams[index]->codecpar;
  scan.parameters.extradata = nullptr;
  const video::PacketHandle packet(av_packet_alloc());
  // End of file and a read error both end the loop, so a damaged file shows up as too few packets.
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == index) {
      ++scan.packets;
      if ((packet->flags & AV_PKT_FLAG_KEY) != 0) ++scan.keyframes;
    }
    // Each read hands over a new reference, so it is released for packets of other streams too.
    av_packet_unref(packet.get());
  }
  return scan;
}

std::string ScratchPath(const std::string& name) {
  // This is null outside a running test, so call ScratchPath only from a test body.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps builds that run this test at the same time apart.
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   (std::string("test_video_") + info->name() + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(TestVideoTest, WritesTheRequestedStreamInEachContainer) {
  const Case cases[] = {
      {"h264.mp4", "libx264", "yuv420p", AV_CODEC_ID_H264},
      {"h264.mkv", "libx264", "yuv422p", AV_CODEC_ID_H264},
      {"mpeg4.avi", "mpeg4", "yuv420p", AV_CODEC_ID_MPEG4},
      {"mpeg2.ts", "mpeg2video", "yuv420p", AV_CODEC_ID_MPEG2VIDEO},
      {"ffv1.mkv", "ffv1", "yuv444p", AV_CODEC_ID_FFV1},
      {"packed.avi", "rawvideo", "yuyv422", AV_CODEC_ID_RAWVIDEO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TestVideoOptions options;
    options.width = 176;
    options.height = 144;
    options.frameCount = 61;  // ends on a keyframe, so B-frames leave no tail
    options.keyframeInterval = 12;
    options.codec = c.codec;
    options.pixelFormat = c.pixelFormat;
    const std::string path = ScratchPath(c.file);
    EncodeTestVideo(path, options, StampedPainter());
    const Scan scan = ScanPackets(path);
    EXPECT_EQ(scan.parameters.codec_id, c.codecId);
    EXPECT_EQ(scan.parameters.width, 176);
    EXPECT_EQ(scan.parameters.height, 144);
    EXPECT_EQ(scan.parameters.format, av_get_pix_fmt(c.pixelFormat));
    EXPECT_EQ(scan.packets, 61);
    if (c.codecId != AV_CODEC_ID_FFV1 && c.codecId != AV_CODEC_ID_RAWVIDEO) {
      // With an interval of 12, frames 0, 12, 24, 36, 48 and 60 are keyframes.
      EXPECT_EQ(scan.keyframes, 6);
    }
  }
}

TEST(TestVideoTest, NamesTheFileWhenItCannotEncode) {
  TestVideoOptions options;
  options.codec = "no-such-codec";
  const std::string path = ScratchPath("bad.mp4");
  try {
    EncodeTestVideo(path, options, StampedPainter());
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), path + ": no encoder named no-such-codec");
  }
  // Only the exception type is checked here, not its wording.
  EXPECT_THROW(EncodeTestVideo(ScratchPath("file.unknown-extension"), TestVideoOptions{}, StampedPainter()),
               std::runtime_error);
}

}  // namespace
}  // namespace cutweave::testing
