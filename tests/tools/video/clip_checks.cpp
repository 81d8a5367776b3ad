// Reads stamps, hashes and differences from the frames of a clip under test.
#include "tests/tools/video/clip_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/support/frame_stamp.h"
#include "tools/video/ffmpeg_handles.h"

namespace cutweave::testing {

// Reduces frames and files to small values that tests can compare: a stamp number, a 64-bit hash
// or a mean. The hash and the means walk a plane row by row, stepping by its pitch but reading
// only its row size, so padding bytes never reach a result. PictureHash reads a host frame while
// SequentialHashes decodes a file itself through FFmpeg; both feed the bytes in the same order
// with the same constants, so a change to one needs the same change in the other. ScratchFile
// works only while a test is running, since it takes the folder name from that test.
std::string ScratchFile(const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps builds that run the same test at the same time apart.
  std::string folder = std::string("cutweave-video-") + test->test_suite_name() + "-" + test->name() + "-" +
                       std::to_string(::getpid());
  for (char& c : folder) {
    // Parameterized tests have slashes in their suite and test names, which would otherwise split
    // the folder into nested ones.
    if (c == '/') c = '_';
  }
  const auto directory = std::filesystem::path(::testing::TempDir()) / folder;
  std::filesystem::create_directories(directory);
  return (directory / name).string();
}

void TruncateFile(const std::string& path, double fraction) {
  const auto size = std::filesystem::file_size(path);
  // The product is rounded down to whole bytes: 1001 bytes at 0.5 leave 500.
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(static_cast<double>(size) * fraction));
}

std::optional<int> StampOf(const PVideoFrame& frame) {
  return ReadFrameStamp(frame->GetReadPtr(PLANAR_Y), frame->GetPitch(PLANAR_Y), frame->GetRowSize(PLANAR_Y),
                        frame->GetHeight(PLANAR_Y));
}

std::uint64_t PictureHash(const VideoFrame& frame) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
    for (int y = 0; y < frame.GetHeight(plane); ++y) {
      // The row offset is widened before the multiplication, so a large plane cannot overflow int.
      const BYTE* row = frame.GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * frame.GetPitch(plane);
      for (int x = 0; x < frame.GetRowSize(plane); ++x) {
        hash = (hash ^ row[x]) * 1099511628211u;
      }
    }
  }
  return hash;
}

double MeanLumaDifference(const VideoFrame& a, const VideoFrame& b) {
  std::int64_t total = 0;
  // The bounds come from `a` alone, so a smaller `b` would be read past its rows.
  const int width = a.GetRowSize(PLANAR_Y);
  const int height = a.GetHeight(PLANAR_Y);
  for (int y = 0; y < height; ++y) {
    const BYTE* rowA = a.GetReadPtr(PLANAR_Y) + static_cast<std::ptrdiff_t>(y) * a.GetPitch(PLANAR_Y);
    const BYTE* rowB = b.GetReadPtr(PLANAR_Y) + static_cast<std::ptrdiff_t>(y) * b.GetPitch(PLANAR_Y);
    // Both bytes are promoted to int before the subtraction, so 10 against 200 gives -190 and
    // counts as 190.
    for (int x = 0; x < width; ++x) total += std::abs(rowA[x] - rowB[x]);
  }
  return static_cast<double>(total) / (static_cast<double>(width) * height);
}

double MeanOfPlane(const VideoFrame& frame, int plane) {
  std::int64_t total = 0;
  for (int y = 0; y < frame.GetHeight(plane); ++y) {
    const BYTE* row = frame.GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * frame.GetPitch(plane);
    for (int x = 0; x < frame.GetRowSize(plane); ++x) total += row[x];
  }
  return static_cast<double>(total) / (static_cast<double>(frame.GetRowSize(plane)) * frame.GetHeight(plane));
}

std::vector<std::uint64_t> SequentialHashes(const std::string& path) {
  AVFormatContext* raw = nullptr;
  // A failed open frees the context itself, so returning before the handle exists leaks nothing.
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return {};
  const video::InputFormatHandle input(raw);
  avformat_find_stream_info(input.get(), nullptr);
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* decoder = avcodec_find_decoder(input->streams[stream]->codecpar->codec_id);
  const video::CodecContextHandle codec(avcodec_alloc_context3(decoder));
  avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar);
  codec->thread_count = 0;
  avcodec_open2(codec.get(), decoder, nullptr);
  const video::PacketHandle packet(av_packet_alloc());
  const video::FrameHandle frame(av_frame_alloc());
  std::vector<std::uint64_t> hashes;
  const auto receive = [&] {
    // One packet can yield no picture or several, so this takes all that are ready before the next
    // packet is sent.
    while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      // The same hash as PictureHash over a YV12 frame: planes Y, U, V, rows without padding.
      std::uint64_t hash = 14695981039346656037u;
      for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes have half the width and height: a 160 x 120 picture hashes 19200 + 2 *
        // 4800 = 28800 bytes.
        const int width = plane == 0 ? frame->width : frame->width / 2;
        const int height = plane == 0 ? frame->height : frame->height / 2;
        for (int y = 0; y < height; ++y) {
          const std::uint8_t* row = frame->data[plane] + static_cast<std::ptrdiff_t>(y) * frame->linesize[plane];
          for (int x = 0; x < width; ++x) hash = (hash ^ row[x]) * 1099511628211u;
        }
      }
      hashes.push_back(hash);
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream) {
      avcodec_send_packet(codec.get(), packet.get());
      receive();
    }
    av_packet_unref(packet.get());
  }
  // A null packet puts the decoder into draining. Without it, the last pictures, still held back
  // for reordering or by decoder threads, would be missing from the result.
  avcodec_send_packet(codec.get(), nullptr);
  receive();
  return hashes;
}

}  // namespace cutweave::testing
