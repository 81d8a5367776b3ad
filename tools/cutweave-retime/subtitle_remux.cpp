// Demuxing a subtitle file packet by packet, new timestamps on each, and muxing them into memory.
#include "tools/cutweave-retime/subtitle_remux.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "support/quoting.h"
#include "tools/cutweave-retime/subtitle_scan.h"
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

[[noreturn]] void Fail(const std::string& name, const std::string& what, int code) {
  throw std::runtime_error("Cannot " + what + " " + Quoted(name) + ": " + FfmpegErrorText(code) + ".");
}

void Check(int code, const std::string& name, const std::string& what) {
  if (code < 0) Fail(name, what, code);
}

// The file's bytes as FFmpeg reads them, from memory: the file was read once,
// within the tools' limits, so a pipe works and an endless one cannot fill the memory.
struct MemoryInput {
  std::string_view bytes;
  std::size_t position = 0;
};

int ReadFromMemory(void* opaque, std::uint8_t* buffer, int size) {
  auto& input = *static_cast<MemoryInput*>(opaque);
  const std::size_t count = std::min(input.bytes.size() - input.position, static_cast<std::size_t>(std::max(size, 0)));
  if (count == 0) return AVERROR_EOF;
  std::memcpy(buffer, input.bytes.data() + input.position, count);
  input.position += count;
  return static_cast<int>(count);
}

std::int64_t SeekInMemory(void* opaque, std::int64_t offset, int whence) {
  auto& input = *static_cast<MemoryInput*>(opaque);
  const auto size = static_cast<std::int64_t>(input.bytes.size());
  if ((whence & AVSEEK_SIZE) != 0) return size;
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(input.position); break;
    case SEEK_END: base = size; break;
    default: return AVERROR(EINVAL);
  }
  if (offset < -base || offset > size - base) return AVERROR(EINVAL);
  input.position = static_cast<std::size_t>(base + offset);
  return base + offset;
}

struct IoContextFreer {
  void operator()(AVIOContext* context) const {
    av_freep(&context->buffer);
    avio_context_free(&context);
  }
};
using IoContextHandle = std::unique_ptr<AVIOContext, IoContextFreer>;

constexpr int IoBufferBytes = 1 << 16;

IoContextHandle MemoryIo(MemoryInput& input) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
  if (buffer == nullptr) throw std::bad_alloc();
  AVIOContext* context = avio_alloc_context(buffer, IoBufferBytes, 0, &input, ReadFromMemory, nullptr, SeekInMemory);
  if (context == nullptr) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  return IoContextHandle(context);
}

InputFormatHandle OpenInput(AVIOContext* io, const std::string& name, const char* format) {
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) throw std::bad_alloc();
  raw->pb = io;
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure avformat_open_input frees the context, though not the I/O context it was given.
  Check(avformat_open_input(&raw, nullptr, av_find_input_format(format), nullptr), name, "read");
  InputFormatHandle handle(raw);
  Check(avformat_find_stream_info(raw, nullptr), name, "read");
  return handle;
}

// The latest time a packet may carry, in the stream's units: as the mover holds them.
constexpr std::int64_t MaxPacketTicks = std::int64_t{1} << 40;

const char* ReaderName(const char* format) {
  return std::strcmp(format, "srt") == 0 ? "SubRip" : "SubStation";
}

// Where a packet came from, for messages: its event's line, when FFmpeg tells its position.
std::string PlaceOf(const AVPacket& packet, std::string_view bytes) {
  if (packet.pos < 0 || static_cast<std::uint64_t>(packet.pos) > bytes.size()) return "";
  return ", line " + std::to_string(LineAt(bytes, static_cast<std::size_t>(packet.pos)));
}

// The line of the first event the file's lines announce that no packet came
// from: a packet's position is where its event's block begins, after the
// timing line of the event before. Nothing when FFmpeg tells no positions.
std::optional<std::size_t> FirstUnreadEventLine(const SubtitleScan& scan, std::vector<std::int64_t> positions,
                                                std::string_view bytes) {
  std::sort(positions.begin(), positions.end());
  if (positions.empty() || positions.front() < 0) return std::nullopt;
  std::size_t next = 0;
  std::size_t previous = 0;
  for (const std::size_t offset : scan.eventOffsets) {
    while (next < positions.size() && static_cast<std::size_t>(positions[next]) < previous) ++next;
    if (next == positions.size() || static_cast<std::size_t>(positions[next]) > offset) return LineAt(bytes, offset);
    ++next;
    previous = offset + 1;
  }
  return std::nullopt;
}

// FFmpeg's reader must have taken every event the lines announce: its
// readers pass quietly over lines they cannot read, and those events would
// be lost.
void CheckReadWhole(const SubtitleScan& scan, const std::vector<std::int64_t>& positions, std::string_view bytes,
                    const std::string& name, const char* format) {
  if (scan.utf16) return;
  if (positions.empty() && !scan.blank)
    throw std::runtime_error("Cannot read " + Quoted(name) + ": FFmpeg's " + ReaderName(format) +
                             " reader found no event in it, so it is no " + ReaderName(format) + " file.");
  if (positions.size() >= scan.eventOffsets.size()) return;
  const std::optional<std::size_t> line = FirstUnreadEventLine(scan, positions, bytes);
  throw std::runtime_error("Cannot read " + Quoted(name) + " whole: FFmpeg's " + ReaderName(format) + " reader took " +
                           std::to_string(positions.size()) + " of the " + std::to_string(scan.eventOffsets.size()) +
                           " events its lines hold" +
                           (line ? "; the event at line " + std::to_string(*line) + " was not read" : std::string()) +
                           ".");
}

// A subtitle stream counts time in whole units of a second; SubRip's
// milliseconds and SubStation's centiseconds both do.
std::int64_t TicksPerSecond(const AVRational& timeBase, const std::string& name) {
  if (timeBase.num != 1 || timeBase.den < 1 || timeBase.den > 1'000'000)
    throw std::runtime_error("Cannot read " + Quoted(name) + ": its times are in units of " +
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

std::string RemuxSubtitles(std::string_view bytes, const std::string& name, const char* format, EventMover& mover) {
  const SubtitleScan scan = ScanTextSubtitles(
      bytes, name, std::strcmp(format, "srt") == 0 ? TextSubtitleFormat::SubRip : TextSubtitleFormat::SubStation);
  MemoryInput memory{bytes};
  const IoContextHandle io = MemoryIo(memory);
  const InputFormatHandle in = OpenInput(io.get(), name, format);
  const int stream = av_find_best_stream(in.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
  if (stream < 0 && scan.blank) return std::string(bytes);
  Check(stream, name, "find the subtitles in");
  const AVStream& source = *in->streams[stream];
  const std::int64_t ticksPerSecond = TicksPerSecond(source.time_base, name);

  std::vector<PacketHandle> packets;
  std::vector<std::int64_t> positions;  // of every event read
  for (;;) {
    PacketHandle packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    const int status = av_read_frame(in.get(), packet.get());
    if (status == AVERROR_EOF) break;
    Check(status, name, "read");
    if (packet->stream_index != stream) continue;
    positions.push_back(packet->pos);
    if (packet->pts != AV_NOPTS_VALUE) {
      if (packet->pts < -MaxPacketTicks || packet->pts > MaxPacketTicks || packet->duration > MaxPacketTicks)
        throw std::runtime_error(Quoted(name) + PlaceOf(*packet, bytes) + ": an event's time is beyond " +
                                 std::to_string(MaxSubtitleHours) + " hours, which no subtitle time can be.");
      const std::int64_t duration = std::max<std::int64_t>(packet->duration, 0);
      const auto moved = mover.Move({packet->pts, packet->pts + duration}, ticksPerSecond);
      if (!moved) continue;
      packet->pts = packet->dts = moved->start;
      packet->duration = std::max<std::int64_t>(moved->end - moved->start, 0);
    }
    packets.push_back(std::move(packet));
  }
  CheckReadWhole(scan, positions, bytes, name, format);
  // A muxer takes packets in time order; moving keeps that order but for
  // events kept from unmatched scenes.
  std::stable_sort(packets.begin(), packets.end(),
                   [](const PacketHandle& a, const PacketHandle& b) { return a->pts < b->pts; });

  AVFormatContext* raw = nullptr;
  Check(avformat_alloc_output_context2(&raw, nullptr, format, nullptr), name, "write the moved form of");
  OutputFormatHandle out(raw);
  AVStream* target = avformat_new_stream(raw, nullptr);
  if (target == nullptr) throw std::bad_alloc();
  Check(avcodec_parameters_copy(target->codecpar, source.codecpar), name, "write the moved form of");
  target->time_base = source.time_base;
  Check(avio_open_dyn_buf(&raw->pb), name, "write the moved form of");
  Check(avformat_write_header(raw, nullptr), name, "write the moved form of");
  for (PacketHandle& packet : packets) {
    packet->stream_index = target->index;
    av_packet_rescale_ts(packet.get(), source.time_base, target->time_base);
    Check(av_write_frame(raw, packet.get()), name, "write the moved form of");
  }
  Check(av_write_trailer(raw), name, "write the moved form of");
  std::uint8_t* buffer = nullptr;
  const int size = avio_close_dyn_buf(raw->pb, &buffer);
  raw->pb = nullptr;
  std::string written(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::max(size, 0)));
  av_free(buffer);
  MatchLineEnds(written, *source.codecpar);
  return written;
}

}  // namespace cutweave::retime
