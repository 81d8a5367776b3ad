// Opens a video file with libavformat, picks its stream and reads its packets.
#include "tools/video/video_input.h"

#include <climits>
#include <utility>

#include "support/quoting.h"
#include "tools/video/video_file_clip.h"

namespace cutweave::video {
namespace {

const char* MediaTypeName(AVMediaType type) {
  const char* name = av_get_media_type_string(type);
  return name != nullptr ? name : "unknown";
}

}  // namespace

VideoInput::VideoInput(std::string file, int stream) : path_(std::move(file)), requestedStream_(stream) { Open(); }

void VideoInput::Open() {
  format_.reset();
  AVFormatContext* raw = nullptr;
  if (const int code = avformat_open_input(&raw, path_.c_str(), nullptr, nullptr); code < 0) {
    throw VideoFileError("cannot open video file " + Quoted(path_) + ": " + FfmpegErrorText(code));
  }
  format_.reset(raw);
  // AVI and MPEG program streams leave out the presentation timestamps of
  // reference pictures; libavformat infers them from the pictures that
  // follow, so that frames can be numbered in display order.
  format_->flags |= AVFMT_FLAG_GENPTS;
  if (const int code = avformat_find_stream_info(format_.get(), nullptr); code < 0) {
    throw VideoFileError("cannot read the streams of " + Quoted(path_) + ": " + FfmpegErrorText(code));
  }
  if (requestedStream_ < 0) {
    streamIndex_ = -1;
    for (unsigned i = 0; i < format_->nb_streams && streamIndex_ < 0; ++i) {
      const AVStream* candidate = format_->streams[i];
      // Cover art comes as a video stream of one attached picture; it is no clip.
      if (candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
          (candidate->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
        streamIndex_ = static_cast<int>(i);
      }
    }
    if (streamIndex_ < 0) throw VideoFileError(Quoted(path_) + " has no video stream");
  } else {
    if (static_cast<unsigned>(requestedStream_) >= format_->nb_streams) {
      throw VideoFileError(Quoted(path_) + " has no stream " + std::to_string(requestedStream_) + " (it has " +
                           std::to_string(format_->nb_streams) + ", numbered from 0)");
    }
    const AVMediaType type = format_->streams[requestedStream_]->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO) {
      throw VideoFileError("stream " + std::to_string(requestedStream_) + " of " + Quoted(path_) + " is " +
                           MediaTypeName(type) + ", not video");
    }
    streamIndex_ = requestedStream_;
  }
  // The demuxer then hands over no packet of the other streams.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    format_->streams[i]->discard = static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
}

PacketEntry EntryOf(const AVPacket& packet) {
  PacketEntry entry;
  entry.pts = packet.pts == AV_NOPTS_VALUE ? UnknownValue : packet.pts;
  entry.dts = packet.dts == AV_NOPTS_VALUE ? UnknownValue : packet.dts;
  entry.pos = packet.pos < 0 ? UnknownValue : packet.pos;
  entry.size = packet.size;
  entry.keyframe = (packet.flags & AV_PKT_FLAG_KEY) != 0;
  entry.discard = (packet.flags & AV_PKT_FLAG_DISCARD) != 0;
  entry.damaged = (packet.flags & AV_PKT_FLAG_CORRUPT) != 0;
  return entry;
}

std::vector<PacketEntry> VideoInput::ScanPackets() {
  std::vector<PacketEntry> packets;
  const PacketHandle packet(av_packet_alloc());
  if (!packet) throw VideoFileError("out of memory while indexing " + Quoted(path_));
  // Frame numbers are ints; a stream with more packets is cut there.
  while (packets.size() < static_cast<std::size_t>(INT_MAX) && ReadPacket(*packet)) {
    packets.push_back(EntryOf(*packet));
    av_packet_unref(packet.get());
  }
  return packets;
}

bool VideoInput::SeekTo(const PacketEntry& packet) {
  const std::int64_t timestamp = packet.dts != UnknownValue ? packet.dts : packet.pts;
  if (timestamp == UnknownValue) return false;
  return av_seek_frame(format_.get(), streamIndex_, timestamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool VideoInput::SeekToStart() {
  return avformat_seek_file(format_.get(), -1, INT64_MIN, INT64_MIN, INT64_MIN, 0) >= 0;
}

bool VideoInput::ReadPacket(AVPacket& packet) {
  for (;;) {
    if (av_read_frame(format_.get(), &packet) < 0) return false;
    if (packet.stream_index == streamIndex_) return true;
    av_packet_unref(&packet);
  }
}

}  // namespace cutweave::video
