// --align-by auto's choice from the lists' lengths at the clips' rates.
#include "tools/cutweave/align_by_choice.h"

#include <gtest/gtest.h>

namespace cutweave {
namespace {

TEST(ChooseAlignBy, ReadsConversionSpeedUpAndOneRateFromTheLengths) {
  struct Case {
    ClipLength first, second;
    bool timestamps;
    bool byTime;
    const char* reasonStart;
  };
  const Case cases[] = {
      {{90000, 25, 1}, {89000, 25, 1}, false, false, "both clips run at 25/1 fps"},
      // A film and its 3:2 pulldown: durations agree.
      {{86313, 24000, 1001}, {107892, 30000, 1001}, false, true, "the lists last as long at the clips' rates"},
      // PAL speed-up: the same frames at 23.976 and 25.
      {{86313, 24000, 1001}, {86300, 25, 1}, false, false, "the lists count the same frames"},
      // Neither agrees (a version much cut): the rates' distance decides.
      {{86313, 24000, 1001}, {60000, 30000, 1001}, false, true, "neither the lists' frames nor their durations agree, "
                                                                "and rates as far"},
      {{86313, 24000, 1001}, {60000, 25, 1}, false, false, "neither the lists' frames nor their durations agree, and "
                                                           "rates as close"},
      {{100, 25, 1}, {100, 25, 1}, true, true, "a clip is timed by timestamps"},
      {{0, 25, 1}, {100, 30, 1}, false, false, "the clips' rates or lengths are unknown"},
  };
  for (const Case& c : cases) {
    const AlignByChoice choice = ChooseAlignBy(c.first, c.second, c.timestamps);
    EXPECT_EQ(choice.byTime, c.byTime) << choice.reason;
    EXPECT_EQ(choice.reason.rfind(c.reasonStart, 0), 0u) << choice.reason;
  }
}

}  // namespace
}  // namespace cutweave
