// Writing a detection's per-frame scores as CSV, numbers without locale.
#include "tools/cutweave-scenes/stats_file.h"

#include <charconv>

namespace cutweave::scenes {

namespace {

void AppendNumber(std::string& text, double value) {
  char digits[64];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 3);
  text.append(digits, written.ptr);
}

}  // namespace

std::string FormatStatistics(const Detection& detection) {
  std::string text =
      "frame,top_change,bottom_change,top_coarse,bottom_coarse,histogram_change,inter_field,dark_share,mean_luma";
  for (std::size_t back = 2; back <= FlashReach; ++back) text += ",change_from_" + std::to_string(back);
  text += ",shape_change,shape_from_before_black,score,adaptive,cut,reason\n";
  for (std::size_t i = 0; i < detection.frames.size(); ++i) {
    const FrameScores& frame = detection.frames[i];
    const FrameVerdict verdict = i < detection.verdicts.size() ? detection.verdicts[i] : FrameVerdict{};
    text += std::to_string(frame.frame);
    for (const double value : {double{frame.fieldChange[0]}, double{frame.fieldChange[1]}, double{frame.coarseChange[0]},
                               double{frame.coarseChange[1]}, double{frame.histogramChange}, double{frame.interField},
                               double{frame.darkShare}, double{frame.meanLuma}}) {
      text += ',';
      AppendNumber(text, value);
    }
    for (const float change : frame.changeFrom) {
      text += ',';
      AppendNumber(text, change);
    }
    for (const double value : {double{frame.shapeChange}, double{frame.shapeFromBeforeBlack}, verdict.score}) {
      text += ',';
      AppendNumber(text, value);
    }
    text += ',';
    AppendNumber(text, verdict.adaptive);
    text += verdict.cut ? ",1," : ",0,";
    text += verdict.reason + "\n";
  }
  return text;
}

}  // namespace cutweave::scenes
