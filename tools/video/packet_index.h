// The index of a video stream's packets: frame numbers in display order and the keyframes to start decoding from.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace cutweave::video {

// Marks a timestamp or byte position the demuxer did not give.
inline constexpr std::int64_t UnknownValue = INT64_MIN;

// One packet of the stream, as the demuxer gave it during the scan.
struct PacketEntry {
  std::int64_t pts = UnknownValue;
  std::int64_t dts = UnknownValue;
  std::int64_t pos = UnknownValue;  // byte position in the file
  int size = 0;                 // bytes
  bool keyframe = false;
  bool discard = false;  // decoded for reference only, never shown (e.g. before an edit list's start)
  bool damaged = false;  // the demuxer found it damaged (e.g. a transport stream packet lost)
};

// Where decoding may start: the packet to feed first, and the first frame
// number that comes out right when decoding starts there (earlier numbers
// that come out are leading pictures that refer to what was not decoded).
struct DecodeStart {
  int packet = 0;
  int frame = 0;
  friend bool operator==(const DecodeStart&, const DecodeStart&) = default;
};

class PacketIndex {
 public:
  // Indexes the packets of one stream, given in decode order.
  explicit PacketIndex(std::vector<PacketEntry> packets);

  // Frames that are shown: every packet not marked discard.
  int FrameCount() const { return frameCount_; }
  int PacketCount() const { return static_cast<int>(packets_.size()); }
  const PacketEntry& Packet(int index) const { return packets_.at(static_cast<std::size_t>(index)); }

  // True when every shown packet has a presentation timestamp of its own, so
  // that frames are numbered by timestamp order; otherwise frames are numbered
  // by counting, display order taken as decode order.
  bool NumbersByTimestamp() const { return byTimestamp_; }

  // The number of the frame that packet `index` carries, or nothing for a discarded packet.
  std::optional<int> FrameOfPacket(int index) const;

  // The number of the frame whose presentation timestamp is `pts` (timestamp numbering only).
  std::optional<int> FrameWithPts(std::int64_t pts) const;

  // The presentation timestamp of frame `frame`, in the stream's time base,
  // or nothing outside the frames or under counting numbering.
  std::optional<std::int64_t> PtsOfFrame(int frame) const;

  // Where to start decoding to reach frame `frame`: the keyframe showing
  // latest at or before it, or packet 0 when there is none.
  DecodeStart StartFor(int frame) const;

  // The start before `start`: the keyframe showing latest before it, or packet 0.
  DecodeStart StartBefore(const DecodeStart& start) const;

  // The packet the demuxer handed over after a seek, identified by byte
  // position, then decode timestamp, then presentation timestamp, each used
  // only when it names a single packet.
  std::optional<int> FindPacket(std::int64_t pos, std::int64_t dts, std::int64_t pts) const;

  // The shown frames' timestamps in display order (timestamp numbering only; empty otherwise).
  const std::vector<std::int64_t>& FramePts() const { return framePts_; }

  // True when the shown frames' durations differ by more than timestamp rounding.
  bool VariableFrameRate() const;

 private:
  // Sorted (key, packet) pairs; packet -1 marks a key that several packets share.
  using Lookup = std::vector<std::pair<std::int64_t, int>>;
  static Lookup BuildLookup(const std::vector<PacketEntry>& packets, std::int64_t PacketEntry::*key);
  static std::optional<int> Find(const Lookup& lookup, std::int64_t key);
  void NumberFrames();
  void CollectStarts();

  std::vector<PacketEntry> packets_;
  int frameCount_ = 0;
  bool byTimestamp_ = false;
  std::vector<std::int64_t> framePts_;  // timestamp numbering: the shown frames' timestamps, sorted
  std::vector<int> packetFrame_;        // per packet: its frame number, or -1 when discarded
  std::vector<DecodeStart> starts_;     // packet 0 and the usable keyframes, frames increasing
  Lookup byPos_;
  Lookup byDts_;
  Lookup byPts_;
};

}  // namespace cutweave::video
