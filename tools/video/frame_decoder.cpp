// Frame-accurate decoding over a packet index: seek to the right keyframe, decode forward, skip what is not needed.
#include "tools/video/frame_decoder.h"

#include <algorithm>

#include "support/quoting.h"
#include "tools/video/video_file_clip.h"

namespace cutweave::video {
namespace {

// Decoding this many frames forward costs less than a seek, a decoder flush
// and the decoder's start-up delay, even when a keyframe lies in between.
constexpr int NearbyFrames = 12;

// Seeks tried, each to an earlier keyframe, before reading from the start.
constexpr int SeekAttempts = 3;

// Damage warnings per file before they fall silent.
constexpr int FailureWarnings = 5;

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
    : input_(in),
      index_(packets),
      warnings_(warn),
      codec_(OpenCodec(in.Stream(), in.Path(), threads)),
      packet_(Allocated<PacketHandle>(av_packet_alloc, in.Path())),
      received_(Allocated<FrameHandle>(av_frame_alloc, in.Path())),
      latest_(Allocated<FrameHandle>(av_frame_alloc, in.Path())) {}

std::optional<DecodedFrame> FrameDecoder::Decode(int target, std::optional<int> then) {
  // With frame threads the decoder gives a picture only once as many packets
  // again have gone in; before a seek those would be decoded for nothing.
  drainAt_ = then && index_.NumbersByTimestamp() && SeeksFrom(target, *then) ? target : -1;
  std::optional<DecodedFrame> decoded = DecodeAsAsked(target);
  if (drainAt_ < 0 || (decoded && decoded->frame == target)) {
    drainAt_ = -1;
    return decoded;
  }
  // Drained early, a decoder may drop pictures it still holds (those before
  // an open GOP's recovery point); decoded on as before, the frame is what
  // it always was.
  drainAt_ = -1;
  positioned_ = false;
  return DecodeAsAsked(target);
}

// Decoding on reaches the next frame's keyframe anyway when the frames
// between are no more than the frame threads hold in flight.
bool FrameDecoder::SeeksFrom(int target, int then) const {
  if (then <= target) return true;
  const int inFlight = std::max(codec_->thread_count, 1);
  return then - target > NearbyFrames && index_.StartFor(then).frame - target > inFlight;
}

std::optional<DecodedFrame> FrameDecoder::DecodeAsAsked(int target) {
  if (positioned_ && latestFrame_ == target) return DecodedFrame{latest_.get(), latestFrame_};
  if (CanContinueTo(target)) {
    if (auto decoded = DecodeForward(target); decoded && decoded->frame >= target) return decoded;
  }
  // When nothing decodes from the keyframe of the target (damage up to the
  // end of the stream), an earlier keyframe at least gives the nearest frame
  // before the damage. When the end of the stream comes short of the target,
  // one earlier keyframe is tried too: started at an open-GOP keyframe close
  // to the end, libavcodec's H.264 decoder drops the pictures it still holds
  // when drained, taking them for pictures before the recovery point.
  DecodeStart start = index_.StartFor(target);
  bool triedEarlier = false;
  for (;;) {
    start = Restart(start);
    std::optional<DecodedFrame> decoded = DecodeForward(target);
    if (decoded && (decoded->frame >= target || triedEarlier || start.packet == 0)) return decoded;
    if (!decoded && start.packet == 0) return std::nullopt;
    triedEarlier = triedEarlier || decoded.has_value();
    start = index_.StartBefore(start);
  }
}

bool FrameDecoder::CanContinueTo(int target) const {
  // Ended early, the stream lacks pictures after the one asked for.
  if (!positioned_ || drainNext_ || endedEarly_ || target <= std::max(latestFrame_, highestSkipped_)) return false;
  // Once the target's keyframe has gone to the decoder, a seek would only go
  // back to it, and the flush would throw away the pictures that the frame
  // threads are decoding ahead of the latest one.
  if (index_.StartFor(target).packet <= nextPacket_) return true;
  return target - latestFrame_ <= NearbyFrames;
}

DecodeStart FrameDecoder::Restart(DecodeStart start) {
  avcodec_flush_buffers(codec_.get());
  av_frame_unref(latest_.get());
  av_packet_unref(packet_.get());
  packetPending_ = false;
  latestFrame_ = -1;
  highestSkipped_ = -1;
  draining_ = false;
  drainNext_ = false;
  endedEarly_ = false;
  positioned_ = true;
  acceptFrom_ = start.frame;
  // A demuxer may land after the keyframe asked for (one without an index
  // seeks by estimate), or hand over cut pieces of packets until its parser
  // has found its feet again; seeking to an earlier keyframe and reading on
  // to the start then finds the packets as the scan saw them.
  DecodeStart from = start;
  for (int attempt = 0; attempt < SeekAttempts; ++attempt) {
    const bool sought = from.packet == 0 ? input_.SeekToStart() : input_.SeekTo(index_.Packet(from.packet));
    if (sought && ReadOnTo(start)) return start;
    if (from.packet == 0) break;
    from = index_.StartBefore(from);
  }
  // A fresh open reads the packets exactly as the scan did.
  input_.Reopen();
  if (ReadOnTo(start)) return start;
  input_.Reopen();
  packetPending_ = input_.ReadPacket(*packet_);
  nextPacket_ = 0;
  nextCountedFrame_ = 0;
  acceptFrom_ = 0;
  return {0, 0};
}

bool FrameDecoder::ReadOnTo(DecodeStart start) {
  while (input_.ReadPacket(*packet_)) {
    const PacketEntry entry = EntryOf(*packet_);
    const std::optional<int> found = index_.FindPacket(entry.pos, entry.dts, entry.pts);
    if (found && *found <= start.packet && AsScanned(*found, entry) &&
        (*found == 0 || index_.Packet(*found).keyframe)) {
      packetPending_ = true;
      nextPacket_ = *found;
      // Counting numbering: the frames before this packet in decode order are
      // the frames shown before it.
      nextCountedFrame_ = index_.FrameCount();
      for (int p = *found; p < index_.PacketCount(); ++p) {
        if (const auto frame = index_.FrameOfPacket(p)) {
          nextCountedFrame_ = *frame;
          break;
        }
      }
      return true;
    }
    // Past the start without finding it as scanned: an earlier seek must do.
    if (found && *found >= start.packet) break;
    av_packet_unref(packet_.get());
  }
  av_packet_unref(packet_.get());
  return false;
}

bool FrameDecoder::AsScanned(int packetIndex, const PacketEntry& entry) const {
  const PacketEntry& scanned = index_.Packet(packetIndex);
  return entry.size == scanned.size && entry.pts == scanned.pts && entry.dts == scanned.dts;
}

std::optional<DecodedFrame> FrameDecoder::DecodeForward(int target) {
  for (;;) {
    const int code = avcodec_receive_frame(codec_.get(), received_.get());
    if (code == 0) {
      const std::optional<int> number = NumberOf(*received_);
      if (!number || *number < acceptFrom_) {
        av_frame_unref(received_.get());
        continue;
      }
      av_frame_unref(latest_.get());
      av_frame_move_ref(latest_.get(), received_.get());
      latestFrame_ = *number;
      if (latestFrame_ >= target) return DecodedFrame{latest_.get(), latestFrame_};
      continue;
    }
    if (code == AVERROR_EOF || (code == AVERROR(EAGAIN) && draining_)) {
      if (latestFrame_ < 0) return std::nullopt;
      return DecodedFrame{latest_.get(), latestFrame_};
    }
    if (code != AVERROR(EAGAIN)) NoteFailure(code, "a picture failed to decode", target);
    FeedNextPacket(target);
  }
}

void FrameDecoder::FeedNextPacket(int target) {
  if (drainNext_) {
    // A decoder with pictures to give first takes the end of the stream later.
    if (avcodec_send_packet(codec_.get(), nullptr) != AVERROR(EAGAIN)) {
      drainNext_ = false;
      endedEarly_ = true;
      draining_ = true;
    }
    return;
  }
  if (!packetPending_ && !input_.ReadPacket(*packet_)) {
    draining_ = true;
    avcodec_send_packet(codec_.get(), nullptr);
    return;
  }
  packetPending_ = false;
  const PacketEntry entry = EntryOf(*packet_);
  const int packetIndex = index_.FindPacket(entry.pos, entry.dts, entry.pts).value_or(nextPacket_);
  nextPacket_ = packetIndex + 1;
  // -1: a packet that shows no frame (discarded, or not in the index).
  const int frame = packetIndex < index_.PacketCount() ? index_.FrameOfPacket(packetIndex).value_or(-1) : -1;
  // Pictures shown before the target are not wanted; those that no other
  // picture refers to need not be decoded at all, which saves most of the
  // B-frames. Only timestamps tell which picture a packet carries.
  if (index_.NumbersByTimestamp()) {
    const bool unwanted = frame < target;
    codec_->skip_frame = unwanted ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (unwanted) highestSkipped_ = std::max(highestSkipped_, frame);
  }
  const int code = avcodec_send_packet(codec_.get(), packet_.get());
  if (code == AVERROR(EAGAIN)) {
    // The decoder wants its pictures taken first; the packet goes in next time.
    packetPending_ = true;
    nextPacket_ = packetIndex;
    return;
  }
  av_packet_unref(packet_.get());
  if (code < 0) NoteFailure(code, "skipped a damaged packet", frame >= 0 ? frame : target);
  if (frame >= 0 && frame == drainAt_) drainNext_ = true;
}

std::optional<int> FrameDecoder::NumberOf(const AVFrame& picture) {
  if (!index_.NumbersByTimestamp()) return nextCountedFrame_++;
  const std::int64_t pts = picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) return std::nullopt;
  return index_.FrameWithPts(pts);
}

void FrameDecoder::NoteFailure(int code, const char* what, int nearFrame) {
  latestFailure_ = FfmpegErrorText(code);
  warnings_.WarnLimited(failureWarnings_, FailureWarnings,
                        std::string(what) + " near frame " + std::to_string(nearFrame) + ": " + latestFailure_);
}

}  // namespace cutweave::video
