// One JPEG or PNG packet in, one picture out, through libavcodec's decoders.
#include "tests/tools/cutweave/jpeg_decoding.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/video/ffmpeg_handles.h"

namespace cutweave::testing {

namespace {

// The file's one picture, or nothing.
video::FrameHandle DecodeOnePicture(const std::filesystem::path& file, AVCodecID codecId) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as no bytes, which the check below turns into an empty
  // handle.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const AVCodec* codec = avcodec_find_decoder(codecId);
  video::CodecContextHandle decoder(avcodec_alloc_context3(codec));
  video::PacketHandle packet(av_packet_alloc());
  video::FrameHandle frame(av_frame_alloc());
  // The order matters: each object is tested before it is used, and av_new_packet comes last
  // because it allocates the packet, with the zeroed padding past its end that libavcodec's
  // decoders may read.
  if (bytes.empty() || !decoder || !packet || !frame || avcodec_open2(decoder.get(), codec, nullptr) != 0 ||
      av_new_packet(packet.get(), static_cast<int>(bytes.size())) != 0) {
    return {};
  }
  std::copy(bytes.begin(), bytes.end(), packet->data);
  if (avcodec_send_packet(decoder.get(), packet.get()) != 0 || avcodec_receive_frame(decoder.get(), frame.get()) != 0) {
    return {};
  }
  return frame;
}

}  // namespace

unsigned RgbPicture::At(int x, int y) const {
  // Widened before multiplying, so a large picture does not overflow int. Bytes past the end make
  // at() throw, but an x beyond the width reads into the next row.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return unsigned{pixels.at(at)} << 16 | unsigned{pixels.at(at + 1)} << 8 | pixels.at(at + 2);
}

RgbPicture DecodePng(const std::filesystem::path& file) {
  const video::FrameHandle frame = DecodeOnePicture(file, AV_CODEC_ID_PNG);
  // No conversion is made: a palette or alpha PNG comes back as 0 x 0.
  if (!frame || frame->format != AV_PIX_FMT_RGB24) return {};
  RgbPicture picture{frame->width, frame->height, {}};
  for (int y = 0; y < frame->height; ++y) {
    // Lines are linesize bytes apart, which can exceed width x 3; the copy drops that padding, as
    // At expects.
    const std::uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
    picture.pixels.insert(picture.pixels.end(), row, row + frame->width * 3);
  }
  return picture;
}

DecodedPicture DecodeJpeg(const std::filesystem::path& file) {
  const video::FrameHandle frame = DecodeOnePicture(file, AV_CODEC_ID_MJPEG);
  if (!frame) return {};
  double sum = 0;
  for (int y = 0; y < frame->height; ++y) {
    // Plane 0 holds the luma of a YUV picture.
    for (int x = 0; x < frame->width; ++x) sum += frame->data[0][y * frame->linesize[0] + x];
  }
  return {frame->width, frame->height, sum / (frame->width * frame->height)};
}

}  // namespace cutweave::testing
