// The alignment map as cutweave-retime reads it: which frames of one version are which frames of the other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace cutweave::retime {

// The version whose timing the subtitle file has.
enum class FromSide { First, Second };

// A clip's frame rate as a fraction.
struct FrameRate {
  std::int64_t numerator = 25;
  std::int64_t denominator = 1;
};

// One row of the map seen from the source side: the source scene and, when
// the other version has it too, the start of its counterpart; in frames, or,
// for a map that moves by seconds, in microseconds.
struct RetimeRow {
  std::int64_t sourceStart = 0;
  std::int64_t sourceEnd = 0;
  std::optional<std::int64_t> targetStart;  // empty: the other version lacks the scene
};

// How an event moves: by the shift of the row it starts in, and whether that
// row has a counterpart in the other version.
struct Placement {
  std::int64_t shift = 0;  // target start - source start, in the map's unit: frames or microseconds
  bool matched = false;
  bool beyondEnd = false;  // the event starts at or after the end of the source's last scene
};

class RetimeMap {
 public:
  // Reads a map written by `cutweave --map FILE.json`: by seconds when the
  // map says its rows were aligned by duration or a clip's seconds come from
  // timestamps, by frames otherwise.
  // Throws std::runtime_error naming the file when it cannot be read, is not
  // JSON or lacks the clips' rates or, by seconds, the rows' seconds.
  static RetimeMap Read(const std::filesystem::path& file, FromSide from);

  // A map by frames: `rows` in source order, in frames; rates with a
  // numerator and denominator from 1 to 2^32. An event moves by its scene's
  // shift in frames, each side's frames turned into time by its own rate.
  RetimeMap(std::vector<RetimeRow> rows, FrameRate source, FrameRate target);

  // A map by seconds, for scenes aligned by duration or clips timed by
  // timestamps (a variable rate's frames are no fixed length of time):
  // `rows` in source order, in microseconds. An
  // event moves by its scene's start time in the other version less its
  // start time here.
  static RetimeMap InMicroseconds(std::vector<RetimeRow> rows);

  // The placement of an event starting at `ticks` units of 1 / `ticksPerSecond`
  // seconds (1 to 10^6 units a second) in the source timing. The event belongs to the frame showing then,
  // or to the next frame when it starts within one unit before that frame
  // (times rounded down to the unit); before the first scene it belongs to
  // that scene. An event at or after the end of the last scene lies beyond
  // the aligned frames, and its placement says so (it keeps the last
  // scene's shift). An unmatched row's placement carries the
  // shift of the nearest row with a counterpart before it (or after it, if none).
  Placement Place(std::int64_t ticks, std::int64_t ticksPerSecond) const;

  // `ticks` moved by the placement's shift into the target timing, in the
  // same units, rounded to the nearest unit.
  std::int64_t Move(std::int64_t ticks, std::int64_t ticksPerSecond, const Placement& placement) const;

  // The cuts of both versions in seconds, each list ascending: where a
  // scene starts, the first scene's start left out. Read() sets them; a map
  // made otherwise has none.
  void SetCuts(std::vector<double> sourceCuts, std::vector<double> otherCuts);

  // Whether a cut of the source version, and whether one of the other
  // version, lies within an event from `startSeconds` to `endSeconds`, more
  // than `margin` seconds from both ends. Subtitles timed for a version
  // seldom run across its cuts; across the other's more often.
  struct CutsWithin {
    bool source = false;
    bool other = false;
  };
  CutsWithin CutsWithinEvent(double startSeconds, double endSeconds, double margin) const;

  const FrameRate& Source() const { return source_; }
  const FrameRate& Target() const { return target_; }
  bool BySeconds() const { return bySeconds_; }

 private:
  std::vector<RetimeRow> rows_;         // rows with a source side, in source order
  std::vector<Placement> placements_;   // one per row
  FrameRate source_;
  FrameRate target_;
  bool bySeconds_ = false;  // rows and shifts in microseconds; the rates are not used
  std::vector<double> sourceCuts_;  // seconds
  std::vector<double> otherCuts_;
};

}  // namespace cutweave::retime
