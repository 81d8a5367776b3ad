// The packet index: display-order numbering, decode starts, packet lookup and frame-rate checks.
#include "tools/video/packet_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace cutweave::video {
namespace {

// A shown packet in decode order, its byte position its place in that order.
PacketEntry Shown(std::int64_t pts, bool key = false) {
  static std::int64_t nextPos = 0;
  PacketEntry entry;
  entry.pts = pts;
  entry.dts = nextPos;
  entry.pos = 1000 + nextPos++;
  entry.keyframe = key;
  return entry;
}

std::vector<std::optional<int>> FramesOfPackets(const PacketIndex& index) {
  std::vector<std::optional<int>> frames;
  for (int p = 0; p < index.PacketCount(); ++p) frames.push_back(index.FrameOfPacket(p));
  return frames;
}

TEST(PacketIndexTest, NumbersFramesByTimestampThroughReordering) {
  // I0 P3 B1 B2 | I4 P7 B5 B6, timestamps ten ticks a frame.
  const PacketIndex index({Shown(0, true), Shown(30), Shown(10), Shown(20), Shown(40, true), Shown(70),
                           Shown(50), Shown(60)});
  EXPECT_TRUE(index.NumbersByTimestamp());
  EXPECT_EQ(index.FrameCount(), 8);
  const std::vector<std::optional<int>> expected{0, 3, 1, 2, 4, 7, 5, 6};
  EXPECT_EQ(FramesOfPackets(index), expected);
  EXPECT_EQ(index.FrameWithPts(50), 5);
  EXPECT_EQ(index.FrameWithPts(55), std::nullopt);
  EXPECT_EQ(index.PtsOfFrame(3), 30);
  EXPECT_EQ(index.PtsOfFrame(7), 70);
  EXPECT_EQ(index.PtsOfFrame(8), std::nullopt);
  EXPECT_EQ(index.PtsOfFrame(-1), std::nullopt);
  EXPECT_FALSE(index.VariableFrameRate());
}

TEST(PacketIndexTest, StartsAtTheKeyframeShowingLatestAtOrBeforeTheTarget) {
  const PacketIndex index({Shown(0, true), Shown(30), Shown(10), Shown(20), Shown(40, true), Shown(70),
                           Shown(50), Shown(60), Shown(80, true), Shown(90)});
  struct Case {
    int frame;
    DecodeStart start;
  };
  for (const Case& c : {Case{-5, {0, 0}}, Case{0, {0, 0}}, Case{3, {0, 0}}, Case{4, {4, 4}}, Case{7, {4, 4}},
                        Case{8, {8, 8}}, Case{9, {8, 8}}, Case{500, {8, 8}}}) {
    EXPECT_EQ(index.StartFor(c.frame), c.start) << "frame " << c.frame;
  }
  EXPECT_EQ(index.StartBefore({8, 8}), (DecodeStart{4, 4}));
  EXPECT_EQ(index.StartBefore({4, 4}), (DecodeStart{0, 0}));
  EXPECT_EQ(index.StartBefore({0, 0}), (DecodeStart{0, 0}));
}

TEST(PacketIndexTest, LeadingPicturesOfAnOpenGopStartAtTheKeyframeBefore) {
  // I2 B0 B1 P5 B3 B4 | I8 B6 B7: B6 and B7 show before I8 but refer to P5.
  const PacketIndex index({Shown(2, true), Shown(0), Shown(1), Shown(5), Shown(3), Shown(4), Shown(8, true),
                           Shown(6), Shown(7)});
  EXPECT_EQ(index.StartFor(7), (DecodeStart{0, 0}));
  EXPECT_EQ(index.StartFor(8), (DecodeStart{6, 8}));
}

TEST(PacketIndexTest, AKeyframeThatShowsBeforeAnEarlierDecodedFrameIsNoStart) {
  // The keyframe at packet 2 shows as frame 1, but frame 2 was decoded before it.
  const PacketIndex index({Shown(0, true), Shown(2), Shown(1, true), Shown(3, true)});
  EXPECT_EQ(index.StartFor(1), (DecodeStart{0, 0}));
  EXPECT_EQ(index.StartFor(3), (DecodeStart{3, 3}));
}

TEST(PacketIndexTest, DiscardedPacketsAreDecodedButNotNumbered) {
  PacketEntry preroll = Shown(-20, true);
  preroll.discard = true;
  PacketEntry preroll2 = Shown(-10);
  preroll2.discard = true;
  const PacketIndex index({preroll, preroll2, Shown(0), Shown(10), Shown(20, true), Shown(30)});
  EXPECT_EQ(index.FrameCount(), 4);
  const std::vector<std::optional<int>> expected{std::nullopt, std::nullopt, 0, 1, 2, 3};
  EXPECT_EQ(FramesOfPackets(index), expected);
  // Frame 0 needs the discarded keyframe: decoding starts at packet 0.
  EXPECT_EQ(index.StartFor(0), (DecodeStart{0, 0}));
  EXPECT_EQ(index.StartFor(3), (DecodeStart{4, 2}));
}

TEST(PacketIndexTest, CountsFramesWhenTimestampsAreMissingOrShared) {
  PacketEntry unstamped = Shown(0);
  unstamped.pts = UnknownValue;
  const std::vector<std::vector<PacketEntry>> streams{
      {Shown(0, true), unstamped, Shown(20), Shown(30, true)},
      {Shown(0, true), Shown(10), Shown(10), Shown(30, true)},
  };
  for (const auto& packets : streams) {
    const PacketIndex index(packets);
    EXPECT_FALSE(index.NumbersByTimestamp());
    const std::vector<std::optional<int>> expected{0, 1, 2, 3};
    EXPECT_EQ(FramesOfPackets(index), expected);
    EXPECT_EQ(index.StartFor(3), (DecodeStart{3, 3}));
    EXPECT_EQ(index.PtsOfFrame(0), std::nullopt);
    EXPECT_FALSE(index.VariableFrameRate());
  }
}

TEST(PacketIndexTest, FindsAPacketByItsFirstKeyThatNamesOnlyOne) {
  PacketEntry a{.pts = 10, .dts = 5, .pos = 100};
  PacketEntry b{.pts = 20, .dts = 6, .pos = 100};  // shares its position with a (laced)
  PacketEntry c{.pts = 30, .dts = 6, .pos = UnknownValue};
  const PacketIndex index({a, b, c});
  EXPECT_EQ(index.FindPacket(100, 5, 10), 0);       // position shared, decode timestamp unique
  EXPECT_EQ(index.FindPacket(100, 6, 20), 1);       // position and decode timestamp shared: by pts
  EXPECT_EQ(index.FindPacket(UnknownValue, UnknownValue, 30), 2);
  EXPECT_EQ(index.FindPacket(555, 77, 99), std::nullopt);
}

TEST(PacketIndexTest, TellsVariableFrameRatesFromRoundedTimestamps) {
  struct Case {
    std::vector<std::int64_t> pts;
    bool variable;
  };
  const std::vector<Case> cases{
      {{0, 40, 80, 120}, false},
      {{0, 41, 83, 125, 166}, false},              // 24 fps in milliseconds
      {{0, 1001, 3003, 4004, 6006}, true},         // every third frame dropped
      {{0, 1000}, false},                          // too few frames to tell
      {{INT64_MIN + 1, 0, 10}, true},               // far apart, without overflow
  };
  for (const Case& c : cases) {
    std::vector<PacketEntry> packets;
    for (const std::int64_t pts : c.pts) packets.push_back(Shown(pts));
    EXPECT_EQ(PacketIndex(packets).VariableFrameRate(), c.variable) << c.pts.size() << " frames";
  }
}

}  // namespace
}  // namespace cutweave::video
