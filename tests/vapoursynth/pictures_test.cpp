// The VapourSynth filter with pictures=1: two swapped scenes of equal length told apart by their middle frames.
#include <gtest/gtest.h>

#include <string>

#include "cutweave/pictures.h"
#include "tests/support/scratch_directory.h"
#include "tests/vapoursynth/vapoursynth_core.h"

namespace cutweave::testing {
namespace {

using vapoursynth::NodeReference;

class VapourSynthModulePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto error = core_.LoadPlugin(CUTWEAVE_VAPOURSYNTH_MODULE_PATH);
    ASSERT_FALSE(error) << *error;
    WriteWholeFile("scenes.txt", "60 0 30\n");
  }

  // 30 stamped frames, turned upside down where `flipped`: the stamp at the
  // top and at the bottom are two pictures.
  NodeReference Shot(bool flipped) {
    NodeReference stamped = core_.StampedClip(1, 30);
    if (!flipped) return stamped;
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("clip", stamped.get());
    const VapourSynthMap result = core_.Invoke("std", "FlipVertical", arguments);
    EXPECT_FALSE(result.Error()) << *result.Error();
    return core_.ClipOf(result);
  }

  // The two shots one after the other.
  NodeReference Spliced(const NodeReference& one, const NodeReference& other) {
    if (!one || !other) return nullptr;
    VapourSynthMap arguments = core_.Arguments();
    core_.Api()->mapSetNode(arguments.Get(), "clips", one.get(), maAppend);
    core_.Api()->mapSetNode(arguments.Get(), "clips", other.get(), maAppend);
    return core_.ClipOf(core_.Invoke("std", "Splice", arguments));
  }

  VapourSynthMap Cutweave(VSNode* first, VSNode* second, std::int64_t pictures, std::int64_t weight = -1) {
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", first).Set("second", second);
    arguments.Set("first_scenes", std::string("scenes.txt")).Set("second_scenes", std::string("scenes.txt"));
    arguments.Set("pictures", pictures);
    if (weight >= 0) arguments.Set("pictureweight", weight);
    return core_.Invoke("cutweave", "Cutweave", arguments);
  }

  ScratchDirectory scratch_;
  VapourSynthCore core_{2};
};

TEST_F(VapourSynthModulePictures, PairsSwappedScenesByTheirPictures) {
  const NodeReference upright = Shot(false);
  const NodeReference upsideDown = Shot(true);
  const NodeReference first = Spliced(upright, upsideDown);
  const NodeReference second = Spliced(upsideDown, upright);
  ASSERT_TRUE(first && second);

  ASSERT_TRUE(core_.ClipOf(Cutweave(first.get(), second.get(), 0)));
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...29\t0...29\t0\n30...59\t30...59\t0\n");
  ASSERT_TRUE(core_.ClipOf(Cutweave(first.get(), second.get(), 1)));
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "\t0...29\t\n0...29\t30...59\t30\n30...59\t\t\n");
  ASSERT_TRUE(core_.ClipOf(Cutweave(first.get(), second.get(), 1, 0)));
  EXPECT_EQ(ReadWholeFile("cutweave.txt"), "0...29\t0...29\t0\n30...59\t30...59\t0\n");
}

TEST_F(VapourSynthModulePictures, RefusesWhatItCannotWeigh) {
  const NodeReference clip = core_.StampedClip(1, 60);
  struct Case {
    std::int64_t pictures;
    std::int64_t weight;
    bool byTime;
    std::string message;
  };
  const Case cases[] = {
      {2, -1, false, "Cutweave: pictures 2 must be 0 or 1."},
      {1, MaxPictureWeight + 1, false, "Cutweave: pictureweight 1000001 lies outside 0 to 1000000."},
      {1, -1, true,
       "Cutweave: pictures=1 aligns by frame counts and cannot be combined with bytime or timestamp files."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    VapourSynthMap arguments = core_.Arguments();
    arguments.Set("first", clip.get()).Set("second", clip.get());
    arguments.Set("first_scenes", std::string("scenes.txt")).Set("second_scenes", std::string("scenes.txt"));
    arguments.Set("pictures", c.pictures);
    if (c.weight >= 0) arguments.Set("pictureweight", c.weight);
    if (c.byTime) arguments.Set("bytime", std::int64_t{1});
    EXPECT_EQ(core_.Invoke("cutweave", "Cutweave", arguments).Error().value_or("(no error)"), c.message);
  }
}

}  // namespace
}  // namespace cutweave::testing
