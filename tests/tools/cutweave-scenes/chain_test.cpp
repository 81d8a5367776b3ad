// From videos to an alignment: detect the scenes of two versions of one programme, then align them with cutweave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/test_video.h"
#include "tests/tools/cutweave-scenes/run_tool.h"
#include "tests/tools/cutweave-scenes/scene_painter.h"

namespace cutweave::scenes {
namespace {

using cutweave::testing::EncodeTestVideo;
using cutweave::testing::ReadWholeFile;
using cutweave::testing::ScratchDirectory;
using cutweave::testing::TestVideoOptions;

TEST(ChainTest, ARemovedSceneIsAlignedAsASkip) {
  const ScratchDirectory scratch;
  // The programme: six scenes; the first version lacks the third.
  const std::vector<int> lengths = {40, 55, 30, 65, 45, 50};

  TestVideoOptions cutVersion;
  cutVersion.width = 192;
  cutVersion.height = 144;
  cutVersion.frameCount = 40 + 55 + 65 + 45 + 50;
  EncodeTestVideo("cut.mp4", cutVersion, ProgrammePainter({0, 1, 3, 4, 5}, {40, 55, 65, 45, 50}));

  // The whole programme, encoded again at another size with another codec.
  TestVideoOptions fullVersion;
  fullVersion.width = 160;
  fullVersion.height = 120;
  fullVersion.frameCount = 40 + 55 + 30 + 65 + 45 + 50;
  fullVersion.codec = "mpeg4";
  EncodeTestVideo("full.avi", fullVersion, ProgrammePainter({0, 1, 2, 3, 4, 5}, lengths));

  for (const char* command : {"detect cut.mp4 -o cut.txt", "detect full.avi -o full.txt"}) {
    const ProgramRun run = RunScenes(command);
    ASSERT_EQ(run.status, 0) << command << ": " << run.err;
  }
  EXPECT_EQ(ReadWholeFile("cut.txt"), "255\n0\n40\n95\n160\n205\n");
  EXPECT_EQ(ReadWholeFile("full.txt"), "285\n0\n40\n95\n125\n190\n235\n");

  const ProgramRun aligned = RunProgram("cutweave", "cut.txt full.txt --quiet");
  ASSERT_EQ(aligned.status, 0) << aligned.err;
  // The second clip's 95...124 stands alone: the scene the first version lacks.
  EXPECT_EQ(ReadWholeFile("cutweave.txt"),
            "0...39\t0...39\t0\n"
            "40...94\t40...94\t0\n"
            "\t95...124\t\n"
            "95...159\t125...189\t30\n"
            "160...204\t190...234\t30\n"
            "205...254\t235...284\t30\n");
}

}  // namespace
}  // namespace cutweave::scenes
