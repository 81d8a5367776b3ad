// Frame-accurate decoding over a packet index: seek to the right keyframe, decode forward, skip what is not needed.
#include "tools/video/frame_decoder.h"

#include <algorithm>

#include "tools/video/video_file_clip.h"

namespace cutweave::video {
namespace {

// Decoding this many frames forward costs less than a seek, a decoder flush
// and the decoder's start-up delay, even when a keyframe lies in between.
constexpr int kNearbyFrames = 12;

// Seeks tried, each to an earlier keyframe, before reading from the start.
constexpr int kSeekAttempts = 3;

// Damage warnings per file before they fall silent.
constexpr int kFailureWarnings = 5;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

CodecContextHandle OpenCodec(const AVStream& stream, const std::string& path, int threads) {
  const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
  if (decoder == nullptr) {
    throw VideoFileError("cannot decode " + Quoted(path) + ": FFmpeg has no decoder for " +
                         avcodec_get_name(stream.codecpar->codec_id));
  }
  CodecContextHandle codec(avcodec_alloc_context3(decoder));
  if (!codec) throw VideoFileError("out of memory for the decoder of " + Quoted(path));
  if (const int code = avcodec_parameters_to_context(codec.get(), stream.codecpar); code < 0) {
    throw VideoFileError("cannot decode " + Quoted(path) + ": " + FfmpegErrorText(code));
  }
  codec->pkt_timebase = stream.time_base;
  codec->thread_count = threads;
  codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  if (const int code = avcodec_open2(codec.get(), decoder, nullptr); code < 0) {
    throw VideoFileError("cannot decode " + Quoted(path) + ": " + FfmpegErrorText(code));
  }
  return codec;
}

template <typename Handle, typename Allocate>
Handle Allocated(Allocate allocate, const std::string& path) {
  Handle handle(allocate());
  if (!handle) throw VideoFileError("out of memory while decoding " + Quoted(path));
  return handle;
}

}  // namespace

FrameDecoder::FrameDecoder(VideoInput& in, const PacketIndex& packets, const FileWarnings& warn, int threads)
    : input(in),
      index(packets),
      warnings(warn),
      codec(OpenCodec(in.Stream(), in.Path(), threads)),
      packet(Allocated<PacketHandle>(av_packet_alloc, in.Path())),
      received(Allocated<FrameHandle>(av_frame_alloc, in.Path())),
      latest(Allocated<FrameHandle>(av_frame_alloc, in.Path())) {}

std::optional<DecodedFrame> FrameDecoder::Decode(int target) {
  if (positioned && latestFrame == target) return DecodedFrame{latest.get(), latestFrame};
  if (CanContinueTo(target)) {
    if (auto decoded = DecodeForward(target); decoded && decoded->frame >= target) return decoded;
  }
  // When nothing decodes from the keyframe of the target (damage up to the
  // end of the stream), an earlier keyframe at least gives the nearest frame
  // before the damage. When the end of the stream comes short of the target,
  // one earlier keyframe is tried too: started at an open-GOP keyframe close
  // to the end, libavcodec's H.264 decoder drops the pictures it still holds
  // when drained, taking them for pictures before the recovery point.
  DecodeStart start = index.StartFor(target);
  bool triedEarlier = false;
  for (;;) {
    start = Restart(start);
    std::optional<DecodedFrame> decoded = DecodeForward(target);
    if (decoded && (decoded->frame >= target || triedEarlier || start.packet == 0)) return decoded;
    if (!decoded && start.packet == 0) return std::nullopt;
    triedEarlier = triedEarlier || decoded.has_value();
    start = index.StartBefore(start);
  }
}

bool FrameDecoder::CanContinueTo(int target) const {
  if (!positioned || target <= std::max(latestFrame, highestSkipped)) return false;
  // Once the target's keyframe has gone to the decoder, a seek would only go
  // back to it, and the flush would throw away the pictures that the frame
  // threads are decoding ahead of the latest one.
  if (index.StartFor(target).packet <= nextPacket) return true;
  return target - latestFrame <= kNearbyFrames;
}

DecodeStart FrameDecoder::Restart(DecodeStart start) {
  avcodec_flush_buffers(codec.get());
  av_frame_unref(latest.get());
  av_packet_unref(packet.get());
  packetPending = false;
  latestFrame = -1;
  highestSkipped = -1;
  draining = false;
  positioned = true;
  acceptFrom = start.frame;
  // A demuxer may land after the keyframe asked for (one without an index
  // seeks by estimate), or hand over cut pieces of packets until its parser
  // has found its feet again; seeking to an earlier keyframe and reading on
  // to the start then finds the packets as the scan saw them.
  DecodeStart from = start;
  for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
    const bool sought = from.packet == 0 ? input.SeekToStart() : input.SeekTo(index.Packet(from.packet));
    if (sought && ReadOnTo(start)) return start;
    if (from.packet == 0) break;
    from = index.StartBefore(from);
  }
  // A fresh open reads the packets exactly as the scan did.
  input.Reopen();
  if (ReadOnTo(start)) return start;
  input.Reopen();
  packetPending = input.ReadPacket(*packet);
  nextPacket = 0;
  nextCountedFrame = 0;
  acceptFrom = 0;
  return {0, 0};
}

bool FrameDecoder::ReadOnTo(DecodeStart start) {
  while (input.ReadPacket(*packet)) {
    const PacketEntry entry = EntryOf(*packet);
    const std::optional<int> found = index.FindPacket(entry.pos, entry.dts, entry.pts);
    if (found && *found <= start.packet && AsScanned(*found, entry) &&
        (*found == 0 || index.Packet(*found).keyframe)) {
      packetPending = true;
      nextPacket = *found;
      // Counting numbering: the frames before this packet in decode order are
      // the frames shown before it.
      nextCountedFrame = index.FrameCount();
      for (int p = *found; p < index.PacketCount(); ++p) {
        if (const auto frame = index.FrameOfPacket(p)) {
          nextCountedFrame = *frame;
          break;
        }
      }
      return true;
    }
    // Past the start without finding it as scanned: an earlier seek must do.
    if (found && *found >= start.packet) break;
    av_packet_unref(packet.get());
  }
  av_packet_unref(packet.get());
  return false;
}

bool FrameDecoder::AsScanned(int packetIndex, const PacketEntry& entry) const {
  const PacketEntry& scanned = index.Packet(packetIndex);
  return entry.size == scanned.size && entry.pts == scanned.pts && entry.dts == scanned.dts;
}

std::optional<DecodedFrame> FrameDecoder::DecodeForward(int target) {
  for (;;) {
    const int code = avcodec_receive_frame(codec.get(), received.get());
    if (code == 0) {
      const std::optional<int> number = NumberOf(*received);
      if (!number || *number < acceptFrom) {
        av_frame_unref(received.get());
        continue;
      }
      av_frame_unref(latest.get());
      av_frame_move_ref(latest.get(), received.get());
      latestFrame = *number;
      if (latestFrame >= target) return DecodedFrame{latest.get(), latestFrame};
      continue;
    }
    if (code == AVERROR_EOF || (code == AVERROR(EAGAIN) && draining)) {
      if (latestFrame < 0) return std::nullopt;
      return DecodedFrame{latest.get(), latestFrame};
    }
    if (code != AVERROR(EAGAIN)) NoteFailure(code, "a picture failed to decode", target);
    FeedNextPacket(target);
  }
}

void FrameDecoder::FeedNextPacket(int target) {
  if (!packetPending && !input.ReadPacket(*packet)) {
    draining = true;
    avcodec_send_packet(codec.get(), nullptr);
    return;
  }
  packetPending = false;
  const PacketEntry entry = EntryOf(*packet);
  const int packetIndex = index.FindPacket(entry.pos, entry.dts, entry.pts).value_or(nextPacket);
  nextPacket = packetIndex + 1;
  // -1: a packet that shows no frame (discarded, or not in the index).
  const int frame = packetIndex < index.PacketCount() ? index.FrameOfPacket(packetIndex).value_or(-1) : -1;
  // Pictures shown before the target are not wanted; those that no other
  // picture refers to need not be decoded at all, which saves most of the
  // B-frames. Only timestamps tell which picture a packet carries.
  if (index.NumbersByTimestamp()) {
    const bool unwanted = frame < target;
    codec->skip_frame = unwanted ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (unwanted) highestSkipped = std::max(highestSkipped, frame);
  }
  const int code = avcodec_send_packet(codec.get(), packet.get());
  if (code == AVERROR(EAGAIN)) {
    // The decoder wants its pictures taken first; the packet goes in next time.
    packetPending = true;
    nextPacket = packetIndex;
    return;
  }
  av_packet_unref(packet.get());
  if (code < 0) NoteFailure(code, "skipped a damaged packet", frame >= 0 ? frame : target);
}

std::optional<int> FrameDecoder::NumberOf(const AVFrame& picture) {
  if (!index.NumbersByTimestamp()) return nextCountedFrame++;
  const std::int64_t pts = picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) return std::nullopt;
  return index.FrameWithPts(pts);
}

void FrameDecoder::NoteFailure(int code, const char* what, int nearFrame) {
  latestFailure = FfmpegErrorText(code);
  warnings.WarnLimited(failureWarnings, kFailureWarnings,
                       std::string(what) + " near frame " + std::to_string(nearFrame) + ": " + latestFailure);
}

}  // namespace cutweave::video
