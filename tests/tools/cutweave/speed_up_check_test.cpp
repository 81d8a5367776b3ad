// The notice of a sped-up pair aligned by time, from the rows where the lists' totals differ.
#include "tools/cutweave/speed_up_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace cutweave {
namespace {

AlignmentRow MatchRow(Scene first, Scene second, int index) {
  AlignmentRow row;
  row.pair = {true, true, first, second};
  row.firstScenes = {index, 1};
  row.secondScenes = {index, 1};
  return row;
}

// Four scenes of 100 frames each in both clips, the second clip's frames
// lasting `unit` first frames; the second list has a scene of its own, so
// the totals differ and the rows decide.
struct Pair {
  std::vector<Scene> first, second, secondInUnits;
  Alignment alignment;
};

Pair SpedUp(double unit, int sameRows) {
  Pair pair;
  for (int k = 0; k < 4; ++k) {
    const int length = k < sameRows ? 100 : 96;
    pair.first.push_back({k * 100, k * 100 + 100});
    const int start = pair.second.empty() ? 0 : pair.second.back().end;
    pair.second.push_back({start, start + length});
    pair.alignment.rows.push_back(MatchRow(pair.first.back(), pair.second.back(), k));
  }
  const int start = pair.second.back().end;
  pair.second.push_back({start, start + 900});
  for (const Scene& scene : pair.second)
    pair.secondInUnits.push_back({static_cast<int>(scene.start * unit + 0.5), static_cast<int>(scene.end * unit + 0.5)});
  return pair;
}

TEST(SpeedUpWarning, WantsRatesASpeedUpApartAndMostMatchedScenesOfOneFrameCount) {
  struct Case {
    double unit;
    int sameRows;
    bool warns;
  };
  for (const Case c : {Case{25.0 / 23.976, 4, true}, Case{25.0 / 23.976, 3, true}, Case{25.0 / 23.976, 2, false},
                       Case{1.0, 4, false}, Case{30.0 / 23.976, 4, false}, Case{23.976 / 25.0, 4, true}}) {
    const Pair pair = SpedUp(c.unit, c.sameRows);
    const auto warning = SpeedUpWarning(pair.alignment, pair.first, pair.second, pair.secondInUnits);
    EXPECT_EQ(warning.has_value(), c.warns) << c.unit << " " << c.sameRows << ": " << warning.value_or("");
  }
  const Pair pair = SpedUp(25.0 / 23.976, 3);
  EXPECT_EQ(SpeedUpWarning(pair.alignment, pair.first, pair.second, pair.secondInUnits).value_or(""),
            "3 of 4 matched scenes have the same frame count in both clips while the clips' frame rates stand 1.042 "
            "apart: one version is sped up (as PAL speed-up plays 23.976 fps at 25) and keeps its frames, so align "
            "by frames (--align-by frames, the default)");
}

}  // namespace
}  // namespace cutweave
