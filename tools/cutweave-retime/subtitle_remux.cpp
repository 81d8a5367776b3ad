// Demuxing a subtitle file packet by packet, new timestamps on each, and muxing them into memory.
#include "tools/cutweave-retime/subtitle_remux.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <memory>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "tools/video/ffmpeg_handles.h"

namespace cutweave::retime {
namespace {

using video::FfmpegErrorText;
using video::InputFormatHandle;
using video::PacketHandle;

// Owns the in-memory output as well as the context. While pb is set, the dynamic buffer has not
// been collected, so an exception midway through muxing still closes and frees it here;
// RemuxSubtitles clears pb once it has taken the bytes.
struct OutputFormatFreer {
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) {
      std::uint8_t* buffer = nullptr;
      avio_close_dyn_buf(context->pb, &buffer);
      av_free(buffer);
    }
    avformat_free_context(context);
  }
};
using OutputFormatHandle = std::unique_ptr<AVFormatContext, OutputFormatFreer>;

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what, int code) {
  throw std::runtime_error("Cannot " + what + " \"" + file.string() + "\": " + FfmpegErrorText(code) + ".");
}

// FFmpeg reports failure as a negative code; zero and positive results pass, so a stream index can
// be checked the same way.
void Check(int code, const std::filesystem::path& file, const std::string& what) {
  if (code < 0) Fail(file, what, code);
}

// Naming the demuxer keeps FFmpeg from guessing the format from the content. The handle takes the
// context before stream probing, so a failure there still closes the input.
InputFormatHandle OpenInput(const std::filesystem::path& input, const char* format) {
  AVFormatContext* raw = nullptr;
  Check(avformat_open_input(&raw, input.c_str(), av_find_input_format(format), nullptr), input, "read");
  InputFormatHandle handle(raw);
  Check(avformat_find_stream_info(raw, nullptr), input, "read");
  return handle;
}

// A subtitle stream counts time in whole units of a second; SubRip's
// milliseconds and SubStation's centiseconds both do.
std::int64_t TicksPerSecond(const AVRational& timeBase, const std::filesystem::path& input) {
  // The accepted range, 1 to 1,000,000 units a second, is the one RetimeMap takes; 1/1000 passes
  // and gives 1000.
  if (timeBase.num != 1 || timeBase.den < 1 || timeBase.den > 1'000'000)
    throw std::runtime_error("Cannot read \"" + input.string() + "\": its times are in units of " +
                             std::to_string(timeBase.num) + "/" + std::to_string(timeBase.den) + " second.");
  return timeBase.den;
}

// SubStation's muxer ends each event line with CR LF whatever the file's own
// lines end with; a file whose header has plain LF lines gets LF throughout.
void MatchLineEnds(std::string& bytes, const AVCodecParameters& parameters) {
  const std::string_view header(reinterpret_cast<const char*>(parameters.extradata),
                                parameters.extradata == nullptr ? 0 : static_cast<std::size_t>(parameters.extradata_size));
  // A single CR anywhere in the header, or no header at all, leaves the muxer's bytes as they are.
  if (header.empty() || header.find('\r') != std::string_view::npos) return;
  std::string result;
  result.reserve(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    // Only a CR directly before LF is dropped, so a lone CR within the text survives.
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
    result += bytes[k];
  }
  bytes = std::move(result);
}

}  // namespace

std::string RemuxSubtitles(const std::filesystem::path& input, const char* format, EventMover& mover) {
  const InputFormatHandle in = OpenInput(input, format);
  const int stream = av_find_best_stream(in.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
  Check(stream, input, "find the subtitles in");
  const AVStream& source = *in->streams[stream];
  const std::int64_t ticksPerSecond = TicksPerSecond(source.time_base, input);

  std::vector<PacketHandle> packets;
  for (;;) {
    PacketHandle packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    const int status = av_read_frame(in.get(), packet.get());
    if (status == AVERROR_EOF) break;
    Check(status, input, "read");
    if (packet->stream_index != stream) continue;
    // A packet without a timestamp has nothing to move and is kept as it came.
    if (packet->pts != AV_NOPTS_VALUE) {
      // The mover works on start and end, FFmpeg on start and duration: pts 1000 with duration 500
      // goes in as 1000 to 1500, and a result of 3000 to 3500 is stored as pts 3000, duration 500.
      const std::int64_t duration = std::max<std::int64_t>(packet->duration, 0);
      const auto moved = mover.Move({packet->pts, packet->pts + duration}, ticksPerSecond);
      if (!moved) continue;
      packet->pts = packet->dts = moved->start;
      packet->duration = std::max<std::int64_t>(moved->end - moved->start, 0);
    }
    packets.push_back(std::move(packet));
  }
  // A muxer takes packets in time order; moving keeps that order but for
  // events kept from unmatched scenes.
  std::stable_sort(packets.begin(), packets.end(),
                   [](const PacketHandle& a, const PacketHandle& b) { return a->pts < b->pts; });

  AVFormatContext* raw = nullptr;
  Check(avformat_alloc_output_context2(&raw, nullptr, format, nullptr), input, "write the moved form of");
  OutputFormatHandle out(raw);
  AVStream* target = avformat_new_stream(raw, nullptr);
  if (target == nullptr) throw std::bad_alloc();
  Check(avcodec_parameters_copy(target->codecpar, source.codecpar), input, "write the moved form of");
  // This is only a request: writing the header may settle on another time base, which is why each
  // packet is rescaled afterwards.
  target->time_base = source.time_base;
  Check(avio_open_dyn_buf(&raw->pb), input, "write the moved form of");
  Check(avformat_write_header(raw, nullptr), input, "write the moved form of");
  for (PacketHandle& packet : packets) {
    packet->stream_index = target->index;
    av_packet_rescale_ts(packet.get(), source.time_base, target->time_base);
    // av_write_frame does no interleaving and leaves the packet with its caller, so the order
    // comes from the sort above and the handles still free the packets.
    Check(av_write_frame(raw, packet.get()), input, "write the moved form of");
  }
  // The trailer flushes what the muxer has held back, so it must come before the buffer is closed.
  Check(av_write_trailer(raw), input, "write the moved form of");
  std::uint8_t* buffer = nullptr;
  const int size = avio_close_dyn_buf(raw->pb, &buffer);
  // Closing has already freed the I/O context; without this reset OutputFormatFreer would close it
  // a second time.
  raw->pb = nullptr;
  std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::max(size, 0)));
  av_free(buffer);
  MatchLineEnds(bytes, *source.codecpar);
  return bytes;
}

}  // namespace cutweave::retime
