// Aligns two scene lists through the installed library, by frames and by time, and writes the report to a file.
#include <cutweave/cutweave.h>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: cutweave_consumer FIRST_SCENES SECOND_SCENES REPORT\n";
    return 2;
  }
  try {
    const std::vector<cutweave::Scene> first = cutweave::ReadScenes(argv[1]);
    const std::vector<cutweave::Scene> second = cutweave::ReadScenes(argv[2]);
    const cutweave::Alignment alignment = cutweave::Align(first, second);
    const std::vector<cutweave::AlignedPair> pairs = cutweave::Pairs(alignment.rows);

    std::ostringstream report;
    cutweave::WriteAlignmentReport(pairs, report);
    // Both clips at one rate, a scene lasts as long as it has frames.
    const cutweave::FrameTiming rate = cutweave::FrameTiming::ConstantRate(25, 1);
    if (cutweave::AlignByTime(first, rate, "the first clip", second, rate, "the second clip").rows != alignment.rows) {
      std::cerr << "Aligned by time at one rate, the lists do not align as by frames.\n";
      return 1;
    }
    // Output frame 8k shows the first frame of row k's first scene.
    const cutweave::ComparisonFrame frame = cutweave::MapComparisonFrame(pairs, 0);
    if (pairs.empty() || !pairs[0].hasFirst || frame.source != cutweave::FrameSource::FirstClip ||
        frame.frame != pairs[0].first.start) {
      std::cerr << "Output frame 0 is not the first frame of the first row.\n";
      return 1;
    }
    for (const cutweave::AlignmentRow& row : alignment.rows) {
      std::cout << cutweave::RowKindName(row.kind) << ' ' << row.cost << '\n';
    }
    std::cout << "total " << alignment.totalCost << '\n';
    std::ofstream(argv[3]) << report.str();
    return 0;
  } catch (const cutweave::SceneListError& error) {
    std::cerr << "cutweave_consumer: " << error.what() << '\n';
    return 1;
  }
}
