// Deciding the cuts: an adaptive score over every frame, then flashes, black runs and short scenes weeded out.
#include "tools/cutweave-scenes/detector/cut_decision.h"

#include <algorithm>
#include <cmath>

#include "tools/cutweave-scenes/messages.h"

namespace cutweave::scenes {

namespace {

// The measured set's figures behind these are in docs/scene-detection.md.
constexpr float MinCoarseChange = 5;        // a cut changes the coarse picture at least this much (0-255)
constexpr float MinHistogramChange = 0.1f;  // ... and its histogram at least this much
constexpr float HistogramCut = 0.6f;        // a histogram change this large, standing out from its
constexpr float HistogramStandOut = 2;      // neighbours this far, is a cut whatever the coarse change
constexpr float FadingShapeChange = 0.04f;  // a picture whose shapes change less than this is fading
// A picture ends a flash when its change from the picture before the
// candidate is below FlashReturn times the candidate's change, and below
// FlashDrift times the scene's own change per frame for each frame since,
// plus FlashNoise.
constexpr float FlashReturn = 0.3f;
constexpr float FlashDrift = 1.5f;
constexpr float FlashNoise = 3;
constexpr float MotionReturn = 0.3f;        // a candidate this close to a picture before it is motion
constexpr float StillChange = 1;            // black pictures changing less than this make a black run
constexpr float FadeShapeChange = 0.3f;     // the shapes after a fade-in this far from those before: a new scene
constexpr double FadeInSeconds = 0.6;       // how long a fade-in is given to settle
constexpr int Neighbours = 2;               // frames each side in the rolling mean
constexpr double FallbackRate = 25;         // frames per second when the file gives none

struct Measures {
  std::vector<float> score;      // the coarse change, over both fields
  std::vector<float> change;     // the cell change, over both fields
  std::vector<float> histogram;
};

// Telecined material repeats one field of two frames in five: in a good
// share of its moving frames one field stays still while the other changes.
bool LooksTelecined(const std::vector<FrameScores>& frames) {
  int moving = 0;
  int oneFieldStill = 0;
  for (const FrameScores& frame : frames) {
    const float top = frame.fieldChange[0];
    const float bottom = frame.fieldChange[1];
    if (!frame.compared || std::max(top, bottom) <= 2) continue;
    ++moving;
    if (std::fabs(top - bottom) > 0.6f * (top + bottom)) ++oneFieldStill;
  }
  return moving > 0 && oneFieldStill * 10 >= moving;
}

// On fields, a frame changes as much as its more changed field; on frames,
// as much as both on average.
Measures MeasuresOf(const std::vector<FrameScores>& frames, bool fieldBased) {
  const auto combine = [fieldBased](const std::array<float, 2>& pair) {
    return fieldBased ? std::max(pair[0], pair[1]) : (pair[0] + pair[1]) / 2;
  };
  Measures measures;
  for (const FrameScores& frame : frames) {
    measures.score.push_back(frame.compared ? combine(frame.coarseChange) : 0.0f);
    measures.change.push_back(frame.compared ? combine(frame.fieldChange) : 0.0f);
    measures.histogram.push_back(frame.compared ? frame.histogramChange : 0.0f);
  }
  return measures;
}

// The mean of `values` around `at`, the largest neighbour left out so that
// one other jump (a noisy scene's first frames, a blip) does not hide a cut.
// On fields the frame after is left out too: it holds the cut's other field.
float NeighbourMean(const std::vector<float>& values, const std::vector<FrameScores>& frames, std::size_t at,
                    bool fieldBased) {
  std::vector<float> around;
  const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(at);
  const std::ptrdiff_t skip = fieldBased ? 1 : 0;
  for (std::ptrdiff_t offset = -Neighbours; offset <= Neighbours + skip; ++offset) {
    const std::ptrdiff_t other = index + offset;
    if (offset == 0 || (fieldBased && offset == 1) || other < 0 || other >= static_cast<std::ptrdiff_t>(values.size())) {
      continue;
    }
    if (frames[static_cast<std::size_t>(other)].compared) around.push_back(values[static_cast<std::size_t>(other)]);
  }
  if (around.empty()) return 0;
  std::sort(around.begin(), around.end());
  if (around.size() > 2) around.pop_back();
  double sum = 0;
  for (const float value : around) sum += value;
  return static_cast<float>(sum / static_cast<double>(around.size()));
}

void MarkCandidates(const DetectOptions& options, const Detection& detection, const Measures& measures,
                    std::vector<FrameVerdict>& verdicts) {
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    FrameVerdict& verdict = verdicts[i];
    verdict.score = measures.score[i];
    if (!detection.frames[i].compared) continue;
    verdict.adaptive = measures.score[i] / (NeighbourMean(measures.score, detection.frames, i, detection.fieldBased) + 1);
    const float histogramStandOut =
        measures.histogram[i] / (NeighbourMean(measures.histogram, detection.frames, i, detection.fieldBased) + 0.05f);
    const bool standsOut = verdict.adaptive >= options.threshold && measures.histogram[i] >= MinHistogramChange;
    const bool newHistogram = measures.histogram[i] >= HistogramCut &&
                              histogramStandOut >= HistogramStandOut * options.threshold / DefaultThreshold;
    if (measures.score[i] < MinCoarseChange || !(standsOut || newHistogram)) continue;
    // A picture that only grows brighter or darker keeps its shapes: it is fading.
    verdict.cut = detection.frames[i].shapeChange >= FadingShapeChange;
    verdict.reason = verdict.cut ? "cut" : "fade";
  }
}

// A candidate whose picture returns, within FlashReach frames, to the one
// before it was a flash: neither it nor the return is a cut. One whose
// picture was already there a few frames before is motion that came back.
void DropFlashes(const Detection& detection, const Measures& measures, std::vector<FrameVerdict>& verdicts) {
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    if (!verdicts[i].cut) continue;
    const auto& before = detection.frames[i].changeFrom;
    if (std::any_of(before.begin(), before.end(),
                    [&](float back) { return back >= 0 && back < MotionReturn * measures.change[i]; })) {
      verdicts[i].cut = false;
      verdicts[i].reason = "seen before";
      continue;
    }
    // The scene's own change per frame before the candidate bounds how far
    // the picture may have moved on by the time a flash ends.
    const float drift = i > 0 ? measures.change[i - 1] : 0;
    for (std::size_t ahead = 1; ahead + 1 <= FlashReach && i + ahead < verdicts.size(); ++ahead) {
      const float back = detection.frames[i + ahead].changeFrom[ahead - 1];
      const float near = std::min(FlashReturn * measures.change[i],
                                  FlashDrift * drift * static_cast<float>(ahead + 1) + FlashNoise);
      if (back < 0 || back >= near) continue;
      for (std::size_t flash = i; flash <= i + ahead; ++flash) {
        if (verdicts[flash].cut) {
          verdicts[flash].cut = false;
          verdicts[flash].reason = "flash";
        }
      }
      break;
    }
  }
}

// Black runs: nothing in the fade-out before a run, inside it or in the
// fade-in after it is a cut. The first frame after a run is one when the
// pictures once faded in have other shapes than the last one before the run,
// unless a cut opened the run: then the black was the new scene's start.
void HandleBlackRuns(const Detection& detection, const Measures& measures, std::vector<FrameVerdict>& verdicts) {
  const std::vector<FrameScores>& frames = detection.frames;
  const auto isBlack = [&](std::size_t i) {
    return frames[i].darkShare >= BlackPictureShare && (!frames[i].compared || measures.change[i] <= StillChange);
  };
  const double rate = detection.frameRate > 0 ? detection.frameRate : FallbackRate;
  const auto fadeIn = static_cast<std::size_t>(std::ceil(FadeInSeconds * rate));
  for (std::size_t first = 0; first < frames.size();) {
    if (!isBlack(first)) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < frames.size() && isBlack(last + 1)) ++last;
    const std::size_t after = last + 1;
    if (last > first && after < frames.size()) {
      const std::size_t settled = std::min(after + fadeIn, frames.size() - 1);
      // The fade-out before the run: pictures darkening, one after another.
      std::size_t fadeOut = first;
      while (fadeOut > 0 && first - fadeOut < fadeIn && frames[fadeOut - 1].meanLuma > frames[fadeOut].meanLuma) {
        --fadeOut;
      }
      const bool cutIntoBlack = verdicts[first].cut || (first > 0 && verdicts[first - 1].cut);
      for (std::size_t i = fadeOut + 1; i <= settled; ++i) {
        if (verdicts[i].cut && i != after && i != first) {
          verdicts[i].cut = false;
          verdicts[i].reason = "fade";
        }
      }
      if (!cutIntoBlack && !verdicts[after].cut && frames[settled].shapeFromBeforeBlack >= FadeShapeChange) {
        verdicts[after].cut = true;
        verdicts[after].reason = "after black";
      }
    }
    first = after;
  }
}

std::int64_t MinSceneFrames(const MinSceneLength& length, double frameRate) {
  const double frames = length.seconds ? std::ceil(length.value * (frameRate > 0 ? frameRate : FallbackRate))
                                       : length.value;
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(frames, 1e9)));
}

// Keeps each cut at least the shortest scene's length after the one before
// (the first of two close candidates is the one that holds the new scene's
// first field) and before the end.
void DropShortScenes(const DetectOptions& options, Detection& detection) {
  const std::int64_t shortest = MinSceneFrames(options.minSceneLength, detection.frameRate);
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < detection.verdicts.size(); ++i) {
    FrameVerdict& verdict = detection.verdicts[i];
    if (!verdict.cut) continue;
    const std::int64_t frame = detection.frames[i].frame;
    if (frame - previous < shortest || detection.frameCount - frame < shortest) {
      verdict.cut = false;
      verdict.reason = "short";
      continue;
    }
    detection.cuts.push_back({frame, verdict.adaptive});
    previous = frame;
  }
}

// Cuts this close together are no scenes anyone shot.
constexpr std::int64_t BurstGap = 3;
constexpr std::size_t BurstCuts = 3;

// A warning for every run of at least BurstCuts cuts, each less than
// BurstGap frames after the one before: the sign of combing or motion taken
// for cuts, which a short --min-scene-len lets through.
void WarnOfBursts(Detection& detection) {
  const std::vector<DetectedCut>& cuts = detection.cuts;
  for (std::size_t first = 0; first < cuts.size();) {
    std::size_t last = first;
    while (last + 1 < cuts.size() && cuts[last + 1].frame - cuts[last].frame < BurstGap) ++last;
    if (last + 1 - first >= BurstCuts) {
      detection.warnings.push_back(CutBurstWarning(last + 1 - first, BurstGap, cuts[first].frame, cuts[last].frame));
    }
    first = last + 1;
  }
}

}  // namespace

void DecideCuts(const DetectOptions& options, Detection& detection) {
  detection.fieldBased = options.pulldown == PulldownMode::On ||
                         (options.pulldown == PulldownMode::Auto && LooksTelecined(detection.frames));
  const Measures measures = MeasuresOf(detection.frames, detection.fieldBased);
  detection.verdicts.assign(detection.frames.size(), FrameVerdict{});
  detection.cuts.clear();
  MarkCandidates(options, detection, measures, detection.verdicts);
  DropFlashes(detection, measures, detection.verdicts);
  HandleBlackRuns(detection, measures, detection.verdicts);
  DropShortScenes(options, detection);
  WarnOfBursts(detection);
}

}  // namespace cutweave::scenes
