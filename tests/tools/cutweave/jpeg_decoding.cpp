// One JPEG packet in, one picture out, through libavcodec's decoder.
#include "tests/tools/cutweave/jpeg_decoding.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/video/ffmpeg_handles.h"

namespace cutweave::testing {

DecodedPicture DecodeJpeg(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  video::CodecContextHandle decoder(avcodec_alloc_context3(codec));
  video::PacketHandle packet(av_packet_alloc());
  video::FrameHandle frame(av_frame_alloc());
  if (bytes.empty() || !decoder || !packet || !frame || avcodec_open2(decoder.get(), codec, nullptr) != 0 ||
      av_new_packet(packet.get(), static_cast<int>(bytes.size())) != 0) {
    return {};
  }
  std::copy(bytes.begin(), bytes.end(), packet->data);
  if (avcodec_send_packet(decoder.get(), packet.get()) != 0 || avcodec_receive_frame(decoder.get(), frame.get()) != 0) {
    return {};
  }
  double sum = 0;
  for (int y = 0; y < frame->height; ++y) {
    for (int x = 0; x < frame->width; ++x) sum += frame->data[0][y * frame->linesize[0] + x];
  }
  return {frame->width, frame->height, sum / (frame->width * frame->height)};
}

}  // namespace cutweave::testing
