// Detection on the generated programme and its versions, against the true cuts their label clips carry.
#include "tools/cutweave-scenes/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/tools/cutweave-scenes/run_tool.h"
#include "tools/cutweave-scenes/scene_starts.h"
#include "tools/video/video_reader.h"

namespace cutweave::scenes {
namespace {

// Written by make-detection-set before the tests run.
const std::filesystem::path kSet = std::filesystem::path(CUTWEAVE_BINARY_DIR) / "detection-set";

// The scene each field of a label frame belongs to: even rows hold the top
// field, odd rows the bottom one, each flat at 8 + 8 * scene.
std::set<int> ScenesOf(const AVFrame& label) {
  std::set<int> scenes;
  for (int parity = 0; parity < 2; ++parity) {
    double sum = 0;
    int rows = 0;
    for (int row = parity; row < label.height; row += 2, ++rows) {
      const std::uint8_t* line = label.data[0] + static_cast<std::ptrdiff_t>(row) * label.linesize[0];
      for (int x = 0; x < label.width; ++x) sum += line[x];
    }
    scenes.insert(static_cast<int>(std::lround((sum / (rows * label.width) - 8) / 8)));
  }
  return scenes;
}

// The scenes each frame of a version holds a field of, from its label clip.
std::vector<std::set<int>> LabelsOf(const std::filesystem::path& labels) {
  // Frames are read in stored order whatever their times; the warning of a variable rate says so.
  video::VideoReader reader(labels.string(), -1, [](const std::string&) {}, 1);
  std::vector<std::set<int>> frames;
  while (const std::optional<video::DecodedFrame> decoded = reader.NextFrame()) {
    frames.resize(static_cast<std::size_t>(decoded->frame) + 1);
    frames.back() = ScenesOf(*decoded->picture);
  }
  return frames;
}

// The true cuts of a version: every frame that holds a field of a scene the
// frame before it does not hold.
std::vector<std::int64_t> TrueCuts(const std::vector<std::set<int>>& labels) {
  std::vector<std::int64_t> cuts;
  for (std::size_t frame = 1; frame < labels.size(); ++frame) {
    const std::set<int>& before = labels[frame - 1];
    if (std::any_of(labels[frame].begin(), labels[frame].end(), [&](int scene) { return !before.count(scene); })) {
      cuts.push_back(static_cast<std::int64_t>(frame));
    }
  }
  return cuts;
}

struct Version {
  const char* name;
  const char* file;
  int tolerance;  // frames a detected cut may lie off the true one
};

struct Score {
  int cuts = 0;
  int found = 0;
  int missed = 0;
  int extra = 0;
  std::int64_t shortestScene = 0;
  std::string errors;  // the missed and extra cuts, for the log
  double F1() const { return cuts + extra == 0 ? 1.0 : 2.0 * found / (2.0 * found + missed + extra); }
};

// Pairs detected cuts with true ones in order, each at most once.
Score Compare(const std::vector<std::int64_t>& truth, const std::vector<std::int64_t>& detected, int tolerance,
              std::int64_t frames) {
  Score score;
  score.cuts = static_cast<int>(truth.size());
  std::size_t next = 0;
  for (const std::int64_t cut : detected) {
    while (next < truth.size() && truth[next] < cut - tolerance) ++next;
    if (next < truth.size() && truth[next] <= cut + tolerance) {
      ++score.found;
      ++next;
    } else {
      ++score.extra;
      score.errors += " +" + std::to_string(cut);
    }
  }
  score.missed = score.cuts - score.found;
  for (const std::int64_t cut : truth) {
    const bool found = std::any_of(detected.begin(), detected.end(), [&](std::int64_t d) {
      return d >= cut - tolerance && d <= cut + tolerance;
    });
    if (!found) score.errors += " -" + std::to_string(cut);
  }
  std::int64_t previous = 0;
  score.shortestScene = frames;
  for (const std::int64_t cut : detected) {
    score.shortestScene = std::min(score.shortestScene, cut - previous);
    previous = cut;
  }
  score.shortestScene = std::min(score.shortestScene, frames - previous);
  return score;
}

TEST(DetectionSetTest, EveryVersionsCutsAreFound) {
  // A pulldown cut may fall on either frame holding a field of both scenes.
  // The starved web encoder codes the first frame after the fast motion as a
  // prediction that keeps the old picture's brightness and only roughs in the
  // new scene, so that one cut is found a frame late there.
  const std::vector<Version> versions = {
      {"disc", "disc.mp4", 0}, {"telecine", "telecine.mkv", 1}, {"pal", "pal.ts", 0},
      {"vfr", "vfr.mkv", 0},   {"web", "web.mp4", 1},
  };
  std::ostringstream table;
  std::ostringstream errors;
  table << std::left << std::setw(10) << "version" << std::right << std::setw(6) << "cuts" << std::setw(7) << "found"
        << std::setw(8) << "missed" << std::setw(7) << "extra" << std::setw(7) << "F1" << std::setw(10) << "shortest"
        << std::setw(11) << "tolerance" << "\n";
  for (const Version& version : versions) {
    SCOPED_TRACE(version.name);
    const std::vector<std::int64_t> truth = TrueCuts(LabelsOf(kSet / (std::string(version.name) + "-labels.mkv")));
    const Detection detection = DetectScenes((kSet / version.file).string(), {});
    std::vector<std::int64_t> detected;
    for (const DetectedCut& cut : detection.cuts) detected.push_back(cut.frame);
    const Score score = Compare(truth, detected, version.tolerance, detection.frameCount);
    table << std::left << std::setw(10) << version.name << std::right << std::setw(6) << score.cuts << std::setw(7)
          << score.found << std::setw(8) << score.missed << std::setw(7) << score.extra << std::setw(7)
          << std::fixed << std::setprecision(3) << score.F1() << std::setw(10) << score.shortestScene << std::setw(11)
          << version.tolerance << "\n";
    if (!score.errors.empty()) errors << version.name << ":" << score.errors << "\n";
    EXPECT_GE(score.F1(), 0.97);
    EXPECT_GT(score.shortestScene, 1);
  }
  std::cout << table.str() << errors.str();
}

// The scene most of the fields in frames `first` to `last` belong to.
int MainScene(const std::vector<std::set<int>>& labels, std::int64_t first, std::int64_t last) {
  std::map<int, int> counts;
  for (std::int64_t frame = first; frame <= last && frame < static_cast<std::int64_t>(labels.size()); ++frame) {
    for (const int scene : labels[static_cast<std::size_t>(frame)]) ++counts[scene];
  }
  int best = -1;
  for (const auto& [scene, count] : counts) {
    if (best < 0 || count > counts[best]) best = scene;
  }
  return best;
}

// A report side: "A...B" for frames A to B, or nothing.
std::optional<std::pair<std::int64_t, std::int64_t>> RangeOf(const std::string& side) {
  const std::size_t dots = side.find("...");
  if (dots == std::string::npos) return std::nullopt;
  return std::pair{std::stoll(side.substr(0, dots)), std::stoll(side.substr(dots + 3))};
}

// Writes the detected scene list of a version file, as the command does.
void WriteDetectedList(const std::string& file, const std::string& list) {
  const ProgramRun run = RunScenes("detect " + (kSet / file).string() + " -o " + list);
  ASSERT_EQ(run.status, 0) << run.err;
}

// Each version's detected list aligned against the disc's, by time where the
// rates differ (the PAL copy runs the film's frames faster, one for one, so
// by frames): every scene both hold is paired, and no pair joins two scenes
// that differ.
TEST(DetectionSetTest, EveryVersionAlignsAgainstTheDisc) {
  if (!std::filesystem::exists(std::filesystem::path(CUTWEAVE_BINARY_DIR) / "bin" / "cutweave")) {
    GTEST_SKIP() << "no cutweave command in this build";
  }
  const cutweave::testing::ScratchDirectory scratch;
  struct Pairing {
    const char* name;
    const char* file;
    std::string options;
  };
  const std::string disc = (kSet / "disc.mp4").string();
  const std::vector<Pairing> pairings = {
      {"telecine", "telecine.mkv", "--align-by time --first-fps 24000/1001 --second-fps 30000/1001"},
      {"pal", "pal.ts", ""},
      {"vfr", "vfr.mkv", "--align-by time --first-clip " + disc + " --second-clip " + (kSet / "vfr.mkv").string()},
      {"web", "web.mp4", ""},
  };
  WriteDetectedList("disc.mp4", "disc.txt");
  const std::vector<std::set<int>> discLabels = LabelsOf(kSet / "disc-labels.mkv");
  for (const Pairing& pairing : pairings) {
    SCOPED_TRACE(pairing.name);
    const std::string list = std::string(pairing.name) + ".txt";
    WriteDetectedList(pairing.file, list);
    const ProgramRun aligned = RunProgram("cutweave", "disc.txt " + list + " --quiet " + pairing.options);
    ASSERT_EQ(aligned.status, 0) << aligned.err;
    const std::vector<std::set<int>> labels = LabelsOf(kSet / (std::string(pairing.name) + "-labels.mkv"));

    std::set<int> shared;
    for (const std::set<int>& frame : discLabels) shared.insert(frame.begin(), frame.end());
    std::set<int> inVersion;
    for (const std::set<int>& frame : labels) inVersion.insert(frame.begin(), frame.end());
    std::erase_if(shared, [&](int scene) { return !inVersion.count(scene); });

    std::set<int> paired;
    std::istringstream report(cutweave::testing::ReadWholeFile("cutweave.txt"));
    std::string row;
    while (std::getline(report, row)) {
      std::istringstream columns(row);
      std::string first, second;
      std::getline(columns, first, '\t');
      std::getline(columns, second, '\t');
      const auto firstRange = RangeOf(first);
      const auto secondRange = RangeOf(second);
      if (!firstRange || !secondRange) continue;
      const int firstScene = MainScene(discLabels, firstRange->first, firstRange->second);
      const int secondScene = MainScene(labels, secondRange->first, secondRange->second);
      EXPECT_EQ(firstScene, secondScene) << "wrong pair: " << row;
      if (firstScene == secondScene) paired.insert(firstScene);
    }
    EXPECT_EQ(paired, shared);
  }
}

}  // namespace
}  // namespace cutweave::scenes
