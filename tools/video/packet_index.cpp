// Numbers a stream's frames in display order and picks safe decode starts.
#include "tools/video/packet_index.h"

#include <algorithm>
#include <limits>

namespace cutweave::video {

PacketIndex::PacketIndex(std::vector<PacketEntry> entries) : packets_(std::move(entries)) {
  NumberFrames();
  CollectStarts();
  byPos_ = BuildLookup(packets_, &PacketEntry::pos);
  byDts_ = BuildLookup(packets_, &PacketEntry::dts);
  byPts_ = BuildLookup(packets_, &PacketEntry::pts);
}

void PacketIndex::NumberFrames() {
  std::vector<std::int64_t> shownPts;
  bool allStamped = true;
  for (const PacketEntry& packet : packets_) {
    if (packet.discard) continue;
    allStamped = allStamped && packet.pts != UnknownValue;
    shownPts.push_back(packet.pts);
  }
  // A stream has at most as many packets as an int counts: the scan stops there.
  frameCount_ = static_cast<int>(shownPts.size());
  std::sort(shownPts.begin(), shownPts.end());
  // Two frames sharing a timestamp cannot be told apart by it, so such a
  // stream is numbered by counting, like one without timestamps.
  byTimestamp_ = allStamped && std::adjacent_find(shownPts.begin(), shownPts.end()) == shownPts.end();

  packetFrame_.assign(packets_.size(), -1);
  int counted = 0;
  for (std::size_t i = 0; i < packets_.size(); ++i) {
    if (packets_[i].discard) continue;
    if (byTimestamp_) {
      const auto rank = std::lower_bound(shownPts.begin(), shownPts.end(), packets_[i].pts) - shownPts.begin();
      packetFrame_[i] = static_cast<int>(rank);
    } else {
      packetFrame_[i] = counted++;
    }
  }
  if (byTimestamp_) framePts_ = std::move(shownPts);
}

void PacketIndex::CollectStarts() {
  // Packet 0 is always a start: decoding the whole stream shows every frame it can.
  starts_.push_back({0, 0});
  // A keyframe is a start only when every frame decoded before it shows
  // earlier; otherwise a frame it should reach would lie behind it.
  int latestBefore = -1;
  for (std::size_t i = 0; i < packets_.size(); ++i) {
    const int frame = packetFrame_[i];
    if (i > 0 && packets_[i].keyframe && frame > latestBefore && frame >= 0) {
      if (frame == starts_.back().frame) {
        starts_.back() = {static_cast<int>(i), frame};
      } else {
        starts_.push_back({static_cast<int>(i), frame});
      }
    }
    latestBefore = std::max(latestBefore, frame);
  }
}

std::optional<int> PacketIndex::FrameOfPacket(int index) const {
  const int frame = packetFrame_.at(static_cast<std::size_t>(index));
  if (frame < 0) return std::nullopt;
  return frame;
}

std::optional<int> PacketIndex::FrameWithPts(std::int64_t pts) const {
  const auto found = std::lower_bound(framePts_.begin(), framePts_.end(), pts);
  if (found == framePts_.end() || *found != pts) return std::nullopt;
  return static_cast<int>(found - framePts_.begin());
}

std::optional<std::int64_t> PacketIndex::PtsOfFrame(int frame) const {
  if (frame < 0 || static_cast<std::size_t>(frame) >= framePts_.size()) return std::nullopt;
  return framePts_[static_cast<std::size_t>(frame)];
}

DecodeStart PacketIndex::StartFor(int frame) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), frame,
                                       [](int value, const DecodeStart& start) { return value < start.frame; });
  return after == starts_.begin() ? starts_.front() : *(after - 1);
}

DecodeStart PacketIndex::StartBefore(const DecodeStart& start) const {
  const auto at = std::lower_bound(starts_.begin(), starts_.end(), start.frame,
                                    [](const DecodeStart& entry, int value) { return entry.frame < value; });
  return at == starts_.begin() ? starts_.front() : *(at - 1);
}

PacketIndex::Lookup PacketIndex::BuildLookup(const std::vector<PacketEntry>& packets,
                                             std::int64_t PacketEntry::*key) {
  Lookup lookup;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const std::int64_t value = packets[i].*key;
    if (value != UnknownValue) lookup.emplace_back(value, static_cast<int>(i));
  }
  std::sort(lookup.begin(), lookup.end());
  // Keep one entry per key; a key shared by several packets identifies none of them.
  Lookup unique;
  for (std::size_t i = 0; i < lookup.size(); ++i) {
    if (!unique.empty() && unique.back().first == lookup[i].first) {
      unique.back().second = -1;
    } else {
      unique.push_back(lookup[i]);
    }
  }
  return unique;
}

std::optional<int> PacketIndex::Find(const Lookup& lookup, std::int64_t key) {
  if (key == UnknownValue) return std::nullopt;
  const auto found = std::lower_bound(lookup.begin(), lookup.end(), key,
                                      [](const auto& entry, std::int64_t value) { return entry.first < value; });
  if (found == lookup.end() || found->first != key || found->second < 0) return std::nullopt;
  return found->second;
}

std::optional<int> PacketIndex::FindPacket(std::int64_t pos, std::int64_t dts, std::int64_t pts) const {
  if (auto packet = Find(byPos_, pos)) return packet;
  if (auto packet = Find(byDts_, dts)) return packet;
  return Find(byPts_, pts);
}

bool PacketIndex::VariableFrameRate() const {
  if (framePts_.size() < 3) return false;
  // Differences of timestamps that the scan accepted as distinct; computed
  // unsigned so that hostile timestamps far apart cannot overflow.
  std::uint64_t shortest = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t longest = 0;
  for (std::size_t i = 1; i < framePts_.size(); ++i) {
    const std::uint64_t step = static_cast<std::uint64_t>(framePts_[i]) - static_cast<std::uint64_t>(framePts_[i - 1]);
    shortest = std::min(shortest, step);
    longest = std::max(longest, step);
  }
  // Containers round timestamps to their time base (41 or 42 ms at 24 fps in
  // a millisecond base); beyond that a step of 2 % counts as a change of rate.
  const std::uint64_t tolerance = std::max<std::uint64_t>(1, shortest / 50);
  return longest - shortest > tolerance;
}

}  // namespace cutweave::video
