// Works out a comparison clip's frames from the library and reads them back from VapourSynth frames.
#include "tests/vapoursynth/comparison_expectations.h"

#include <algorithm>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "cutweave/scene_list.h"

namespace cutweave::testing {
namespace {

// Describes the frames of a comparison clip in one form, ShownFrame, from two directions, so that
// tests can compare them directly. PlannedFrames works out what each output frame should be from
// the alignment rows and the library's frame plan, and ReadShownFrame reads the same facts from a
// real frame's stamp and properties. A property that is absent becomes an empty optional or a
// marker value instead of an error, so it shows up as a difference in the comparison.
std::optional<std::int64_t> IntProperty(const VSMap* properties, const char* key, const VSAPI* vsapi) {
  int error = 0;
  const std::int64_t value = vsapi->mapGetInt(properties, key, 0, &error);
  if (error != 0) return std::nullopt;
  return value;
}

std::string TextProperty(const VSMap* properties, const char* key, const VSAPI* vsapi) {
  int error = 0;
  const char* data = vsapi->mapGetData(properties, key, 0, &error);
  if (error != 0) return "(absent)";
  // The length comes from the map, not from a terminating zero, so text with a zero byte inside is
  // kept whole.
  return std::string(data, static_cast<std::size_t>(vsapi->mapGetDataSize(properties, key, 0, &error)));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ShownFrame& shown) {
  out << "{source ";
  if (shown.source) {
    out << "clip " << shown.source->clip << " frame " << shown.source->frame;
  } else {
    // Tells a frame that is blank from one whose stamp could not be read; both have no source.
    out << (shown.blank ? "blank" : "unstamped");
  }
  out << ", row " << shown.row << ", " << shown.kind << ", " << shown.side << ", cost " << shown.cost;
  if (shown.frame) out << ", frame " << *shown.frame;
  if (shown.shift) out << ", shift " << *shown.shift;
  return out << "}";
}

std::vector<ShownFrame> PlannedFrames(const std::string& firstScenes, const std::string& secondScenes,
                                      std::int32_t skipcost, std::int32_t mergecost, std::int32_t firstFrames,
                                      std::int32_t secondFrames) {
  const Alignment alignment = Align(ReadScenes(firstScenes), ReadScenes(secondScenes), {skipcost, mergecost});
  return PlannedFrames(alignment.rows, firstFrames, secondFrames);
}

std::vector<ShownFrame> PlannedFrames(std::span<const AlignmentRow> rows, std::int32_t firstFrames,
                                      std::int32_t secondFrames) {
  const std::vector<AlignedPair> pairs = Pairs(rows);
  std::vector<ShownFrame> frames;
  for (std::int32_t n = 0; n < ComparisonFrameCount(pairs); ++n) {
    // Row k covers the output frames from k * FramesPerPair up to, but not including, (k + 1) *
    // FramesPerPair. This relies on Pairs giving one pair for each row, in the same order.
    const AlignmentRow& row = rows[static_cast<std::size_t>(n / FramesPerPair)];
    const ComparisonFrame pick = MapComparisonFrame(pairs, n);
    ShownFrame shown;
    shown.row = n / FramesPerPair;
    shown.kind = RowKindName(row.kind);
    shown.cost = row.cost;
    shown.shift = Shift(row.pair);
    switch (pick.source) {
      case FrameSource::FirstClip:
        shown.side = "first";
        // A pick outside the clip shows the nearest frame: in a clip of 300 frames, 305 becomes
        // 299 and -2 becomes 0. The clip must have at least one frame, as std::clamp is undefined
        // when its upper bound is below its lower.
        shown.frame = std::clamp(pick.frame, 0, firstFrames - 1);
        shown.source = SourceStamp{1, static_cast<std::int32_t>(*shown.frame)};
        break;
      case FrameSource::SecondClip:
        shown.side = "second";
        shown.frame = std::clamp(pick.frame, 0, secondFrames - 1);
        shown.source = SourceStamp{2, static_cast<std::int32_t>(*shown.frame)};
        break;
      case FrameSource::Blank:
        shown.side = "blank";
        // frame and source stay empty, so a real blank matches only if it carries no CutweaveFrame
        // property.
        shown.blank = true;
        break;
    }
    frames.push_back(shown);
  }
  return frames;
}

ShownFrame ReadShownFrame(const VSFrame* frame, const VSAPI* vsapi) {
  const VSMap* properties = vsapi->getFramePropertiesRO(frame);
  ShownFrame shown;
  shown.source = StampOf(frame, vsapi);
  shown.blank = IsBlankFrame(frame, vsapi);
  // Planned rows count from 0, so the -1 of a missing property cannot match one.
  shown.row = IntProperty(properties, "CutweaveRow", vsapi).value_or(-1);
  shown.kind = TextProperty(properties, "CutweaveKind", vsapi);
  shown.side = TextProperty(properties, "CutweaveSide", vsapi);
  shown.cost = IntProperty(properties, "CutweaveCost", vsapi).value_or(-1);
  shown.frame = IntProperty(properties, "CutweaveFrame", vsapi);
  shown.shift = IntProperty(properties, "CutweaveShift", vsapi);
  return shown;
}

}  // namespace cutweave::testing
