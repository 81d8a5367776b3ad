// Reading a report back into its alignment: the cheapest moves over the two lists that print as its lines.
#include "tools/cutweave/report_reading.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/quoting.h"

namespace cutweave {
namespace {

// A move of the alignment: the kind of row it makes and how many scenes of
// each list it takes. In the order a table cell offers them, which decides
// between equally cheap moves.
struct Move {
  RowKind kind;
  std::int32_t firstScenes;
  std::int32_t secondScenes;
};
constexpr std::array<Move, 5> Moves{{{RowKind::Match, 1, 1},
                                     {RowKind::FirstOnly, 1, 0},
                                     {RowKind::SecondOnly, 0, 1},
                                     {RowKind::MergeFirst, 2, 1},
                                     {RowKind::MergeSecond, 1, 2}}};

// A cell reached after a number of report lines: `column` scenes of the first
// list and `row` of the second taken by the cheapest moves that print as those
// lines, the last of them Moves[move] from cell `from` of the previous line.
struct ReachedCell {
  std::int32_t column = 0;
  std::int32_t row = 0;
  std::int64_t cost = 0;
  std::size_t move = 0;
  std::size_t from = 0;
};

// States kept per line beyond one, before the report counts as too ambiguous
// to read back: lists whose scenes are empty or run backwards can print the
// same line for several moves, and with enough of them the readings multiply.
constexpr std::size_t SpareStatesPerLine = 8;
constexpr std::size_t SpareStates = std::size_t{1} << 20;

// a + b, clamped to the 64-bit range, as Align's sums are.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return sum;
}

// The scenes `count` scenes of `scenes` up to `taken` (taken - count to
// taken - 1) make as one side: from the first one's start to the last one's end.
Scene Side(std::span<const Scene> scenes, std::int32_t taken, std::int32_t count) {
  if (count == 0) return Scene{};
  const auto at = [&](std::int32_t k) { return scenes[static_cast<std::size_t>(k)]; };
  return Scene{at(taken - count).start, at(taken - 1).end};
}

// The pair Moves[move] makes when it ends in cell (column, row).
AlignedPair PairInto(std::span<const Scene> first, std::span<const Scene> second, std::size_t move,
                     std::int32_t column, std::int32_t row) {
  const Move& taken = Moves[move];
  return AlignedPair{taken.firstScenes > 0, taken.secondScenes > 0, Side(first, column, taken.firstScenes),
                     Side(second, row, taken.secondScenes)};
}

// What that pair's row costs.
std::int64_t CostOf(const AlignedPair& pair, std::size_t move, AlignmentCosts costs) {
  return RowCost(Moves[move].kind, SceneLength(pair.first), SceneLength(pair.second), costs);
}

// The whole row Moves[move] makes when it ends in cell (column, row).
AlignmentRow RowInto(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs,
                     std::size_t move, std::int32_t column, std::int32_t row) {
  const Move& taken = Moves[move];
  const AlignedPair pair = PairInto(first, second, move, column, row);
  AlignmentRow made{.kind = taken.kind,
                    .pair = pair,
                    .cost = CostOf(pair, move, costs),
                    .d = std::nullopt,
                    .firstScenes = {column - taken.firstScenes, taken.firstScenes},
                    .secondScenes = {row - taken.secondScenes, taken.secondScenes}};
  // Lengths of 32-bit bounds differ by less than 2^33.
  if (pair.hasFirst && pair.hasSecond) made.d = SceneLength(pair.first) - SceneLength(pair.second);
  return made;
}

// The report's lines, each with its line end.
std::vector<std::string_view> LinesOf(std::string_view text, std::string_view name) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      throw ReportMismatchError("The report " + Quoted(name) + " does not end its last line.");
    lines.push_back(text.substr(0, end + 1));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The cells reached after each line, line by line.
class Reading {
 public:
  Reading(std::span<const Scene> first, std::span<const Scene> second, AlignmentCosts costs, std::string_view name)
      : first_(first),
        second_(second),
        cols_(static_cast<std::int64_t>(first.size()) + 1),
        rows_(static_cast<std::int64_t>(second.size()) + 1),
        costs_(costs),
        name_(name) {
    levels_.push_back({ReachedCell{}});
  }

  // Takes one more line: every move from a cell of the last line that prints as it.
  void Read(std::string_view line) {
    const std::vector<ReachedCell>& here = levels_.back();
    std::vector<ReachedCell> next;
    std::unordered_map<std::int64_t, std::size_t> found;
    for (std::size_t from = 0; from < here.size(); ++from) {
      for (std::size_t move = 0; move < Moves.size(); ++move) Offer(here[from], from, move, line, next, found);
    }
    if (next.empty()) {
      throw ReportMismatchError("Line " + std::to_string(levels_.size()) + " of the report " + Quoted(name_) +
                                " does not follow from the scene lists.");
    }
    states_ += next.size();
    levels_.push_back(std::move(next));
  }

  // Whether the readings so far have grown past what `lines` lines allow.
  bool TooAmbiguous(std::size_t lines) const { return states_ > lines * SpareStatesPerLine + SpareStates; }

  // The cheapest reading that ends in the last cell, row by row.
  Alignment Rows() const {
    const std::vector<ReachedCell>& last = levels_.back();
    std::size_t at = 0;
    while (at < last.size() && !(last[at].column == cols_ - 1 && last[at].row == rows_ - 1)) ++at;
    if (at == last.size())
      throw ReportMismatchError("The report " + Quoted(name_) + " ends before the scene lists do.");
    Alignment alignment{.rows = std::vector<AlignmentRow>(levels_.size() - 1), .totalCost = last[at].cost,
                        .costs = costs_};
    for (std::size_t level = levels_.size() - 1; level > 0; --level) {
      const ReachedCell& cell = levels_[level][at];
      alignment.rows[level - 1] = RowInto(first_, second_, costs_, cell.move, cell.column, cell.row);
      at = cell.from;
    }
    return alignment;
  }

 private:
  void Offer(const ReachedCell& cell, std::size_t from, std::size_t move, std::string_view line,
             std::vector<ReachedCell>& next, std::unordered_map<std::int64_t, std::size_t>& found) const {
    const std::int64_t c = std::int64_t{cell.column} + Moves[move].firstScenes;
    const std::int64_t r = std::int64_t{cell.row} + Moves[move].secondScenes;
    if (c >= cols_ || r >= rows_) return;
    const auto column = static_cast<std::int32_t>(c);
    const auto row = static_cast<std::int32_t>(r);
    const AlignedPair pair = PairInto(first_, second_, move, column, row);
    if (ReportLine(pair) != line) return;
    const std::int64_t cost = SaturatingAdd(cell.cost, CostOf(pair, move, costs_));
    // As in a table cell: the cheapest move stays, and of equally cheap
    // moves the one offered first.
    const auto [place, added] = found.try_emplace(c + r * cols_, next.size());
    if (added) {
      next.push_back(ReachedCell{column, row, cost, move, from});
      return;
    }
    ReachedCell& held = next[place->second];
    if (cost < held.cost || (cost == held.cost && move < held.move)) held = ReachedCell{column, row, cost, move, from};
  }

  std::span<const Scene> first_;
  std::span<const Scene> second_;
  std::int64_t cols_;
  std::int64_t rows_;
  AlignmentCosts costs_;
  std::string_view name_;
  std::vector<std::vector<ReachedCell>> levels_;
  std::size_t states_ = 1;
};

}  // namespace

// The table's best path is cheapest among all paths, so also among those
// that print as the report; where two of them tie, the table kept the move
// offered first at the first cell they differ in, counting back from the
// end, and so does this reading. So it gives the table's path exactly.
Alignment AlignmentFromReport(std::string_view text, std::span<const Scene> first, std::span<const Scene> second,
                              AlignmentCosts costs, std::string_view name) {
  const std::vector<std::string_view> lines = LinesOf(text, name);
  // Every row takes at least one scene.
  if (lines.size() > first.size() + second.size())
    throw ReportMismatchError("The report " + Quoted(name) + " has more lines than the scene lists have scenes.");
  Reading reading(first, second, costs, name);
  for (const std::string_view line : lines) {
    reading.Read(line);
    if (reading.TooAmbiguous(lines.size())) {
      throw ReportMismatchError("The report " + Quoted(name) +
                                " fits the scene lists in too many ways to tell its rows apart.");
    }
  }
  return reading.Rows();
}

}  // namespace cutweave
