// Generates two versions of one film at different frame rates, with the rows that align them truly.
#include "tests/vapoursynth/timed_films.h"

#include <algorithm>
#include <random>

namespace cutweave::testing {
namespace {

// Seeded random lengths of `unit` x 8 to `unit` x 40 frames, each unlike
// the one before, so that no two alignments of a cut scene cost the same.
std::vector<std::int32_t> FilmLengths(unsigned seed, int scenes, std::int32_t unit) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> multiple(8, 40);
  std::vector<std::int32_t> lengths;
  while (static_cast<int>(lengths.size()) < scenes) {
    const std::int32_t length = unit * multiple(random);
    if (lengths.empty() || lengths.back() != length) lengths.push_back(length);
  }
  return lengths;
}

// Scenes of these lengths laid end to end from frame 0.
std::vector<Scene> EndToEnd(std::span<const std::int32_t> lengths) {
  std::vector<Scene> scenes;
  std::int32_t start = 0;
  for (const std::int32_t length : lengths) {
    scenes.push_back({start, start + length});
    start += length;
  }
  return scenes;
}

// A scene-list file's text: the total, then every start.
std::string ListText(std::span<const Scene> scenes) {
  std::string text = std::to_string(scenes.back().end);
  for (const Scene& scene : scenes) text += " " + std::to_string(scene.start);
  return text + "\n";
}

// Two versions whose clips are as long as their lists, with no timestamp file or rows yet.
TimedFilm TwoVersions(std::span<const Scene> first, ClipRate firstRate, std::span<const Scene> second,
                      ClipRate secondRate) {
  TimedFilm pair;
  pair.firstList = ListText(first);
  pair.secondList = ListText(second);
  pair.firstRate = firstRate;
  pair.secondRate = secondRate;
  pair.firstFrames = first.back().end;
  pair.secondFrames = second.back().end;
  return pair;
}

AlignmentRow MatchRow(std::span<const Scene> first, std::int32_t k, std::span<const Scene> second, std::int32_t j) {
  return {.kind = RowKind::Match,
          .pair = {true, true, first[static_cast<std::size_t>(k)], second[static_cast<std::size_t>(j)]},
          .cost = 0,
          .d = 0,
          .firstScenes = {k, 1},
          .secondScenes = {j, 1}};
}

AlignmentRow FirstOnlyRow(std::span<const Scene> first, std::int32_t k, std::int32_t nextSecond) {
  return {.kind = RowKind::FirstOnly,
          .pair = {true, false, first[static_cast<std::size_t>(k)], Scene{}},
          .cost = DefaultSkipCost,
          .d = std::nullopt,
          .firstScenes = {k, 1},
          .secondScenes = {nextSecond, 0}};
}

}  // namespace

TimedFilm PulldownFilm(unsigned seed, int scenes, std::span<const int> removed) {
  const std::vector<std::int32_t> filmLengths = FilmLengths(seed, scenes, 4);
  std::vector<std::int32_t> tvLengths;
  for (int k = 0; k < scenes; ++k) {
    if (std::find(removed.begin(), removed.end(), k) == removed.end())
      tvLengths.push_back(filmLengths[static_cast<std::size_t>(k)] / 4 * 5);
  }
  const std::vector<Scene> film = EndToEnd(filmLengths);
  const std::vector<Scene> tv = EndToEnd(tvLengths);

  TimedFilm pair = TwoVersions(film, {24000, 1001}, tv, {30000, 1001});
  std::int32_t j = 0;
  for (std::int32_t k = 0; k < scenes; ++k) {
    const bool cut = std::find(removed.begin(), removed.end(), k) != removed.end();
    pair.trueRows.push_back(cut ? FirstOnlyRow(film, k, j) : MatchRow(film, k, tv, j++));
  }
  return pair;
}

TimedFilm DroppedFramesFilm(unsigned seed, int scenes) {
  const std::vector<std::int32_t> filmLengths = FilmLengths(seed, scenes, 3);
  std::vector<std::int32_t> droppedLengths;
  for (const std::int32_t length : filmLengths) droppedLengths.push_back(length / 3 * 2);
  const std::vector<Scene> film = EndToEnd(filmLengths);
  const std::vector<Scene> dropped = EndToEnd(droppedLengths);

  TimedFilm pair = TwoVersions(film, {25, 1}, dropped, {0, 0});
  // Frame j of the copy is the film's frame 3 (j / 2) + j % 2, shown when
  // that one is: 40 ms a film frame. One line more than the copy has frames
  // gives its last frame's end.
  pair.secondTimestamps = "# timestamp format v2\n";
  for (std::int32_t j = 0; j <= pair.secondFrames; ++j) {
    pair.secondTimestamps += std::to_string((3 * (j / 2) + j % 2) * 40) + "\n";
  }
  for (std::int32_t k = 0; k < scenes; ++k) pair.trueRows.push_back(MatchRow(film, k, dropped, k));
  return pair;
}

int TrueMatchesIn(std::span<const AlignmentRow> rows, std::span<const AlignmentRow> truth) {
  return static_cast<int>(std::count_if(truth.begin(), truth.end(), [&](const AlignmentRow& trueRow) {
    return trueRow.kind == RowKind::Match && std::any_of(rows.begin(), rows.end(), [&](const AlignmentRow& row) {
             return row.kind == RowKind::Match && row.pair == trueRow.pair;
           });
  }));
}

}  // namespace cutweave::testing
