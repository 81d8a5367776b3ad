// Tests of the frame properties' values and which of them a frame carries.
#include "cutweave/frame_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cutweave {
namespace {

// Each call as one line, in the order made.
class RecordingWriter final : public FramePropertyWriter {
 public:
  void SetInteger(const char* name, std::int64_t value) override {
    calls.push_back(std::string(name) + "=" + std::to_string(value));
  }
  void SetText(const char* name, std::string_view text) override {
    calls.push_back(std::string(name) + "=\"" + std::string(text) + "\"");
  }
  void Remove(const char* name) override { calls.push_back(std::string("remove ") + name); }

  std::vector<std::string> calls;
};

struct StampCase {
  const char* what;
  ShownFrame shown;
  std::vector<std::string> calls;
};

TEST(ShownFrameProperties, CarryOnlyTheValuesTheRowAndSideHave) {
  const AlignmentRow merge{RowKind::MergeSecond, {true, true, {100, 130}, {90, 140}}, 1040, -20, {3, 1}, {4, 2}};
  const AlignmentRow firstOnly{RowKind::FirstOnly, {true, false, {5, 9}, {}}, 20, std::nullopt, {0, 1}, {0, 0}};
  const StampCase cases[] = {
      {"second side of a merge",
       {7, &merge, FrameSource::SecondClip, 123},
       {"CutweaveRow=7", "CutweaveKind=\"merge-second\"", "CutweaveSide=\"second\"", "CutweaveCost=1040",
        "CutweaveFrame=123", "CutweaveShift=-10"}},
      {"first side of a one-sided row",
       {0, &firstOnly, FrameSource::FirstClip, 6},
       {"CutweaveRow=0", "CutweaveKind=\"first-only\"", "CutweaveSide=\"first\"", "CutweaveCost=20",
        "CutweaveFrame=6", "remove CutweaveShift"}},
      {"blank side of a one-sided row",
       {0, &firstOnly, FrameSource::Blank, std::nullopt},
       {"CutweaveRow=0", "CutweaveKind=\"first-only\"", "CutweaveSide=\"blank\"", "CutweaveCost=20",
        "remove CutweaveShift"}},
  };
  for (const StampCase& c : cases) {
    RecordingWriter writer;
    WriteShownFrameProperties(c.shown, writer);
    EXPECT_EQ(writer.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace cutweave
