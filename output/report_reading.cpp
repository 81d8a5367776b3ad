// Reading a report back into its alignment: the cheapest moves over the two lists that print as its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "align/path_rows.h"
#include "align/quoting.h"
#include "align/step_facts.h"
#include "cutweave/report.h"

namespace cutweave {
namespace {

// A cell reached after a number of report lines: by the cheapest moves that
// print as those lines, the last of them `move` from cell `from` of the
// previous line.
struct ReachedCell {
  std::int32_t column = 0;
  std::int32_t row = 0;
  Cost cost = 0;
  Move move = Move::Start;
  std::size_t from = 0;
};

// States kept per line beyond one, before the report counts as too ambiguous
// to read back: lists whose scenes are empty or run backwards can print the
// same line for several moves, and with enough of them the readings multiply.
constexpr std::size_t SpareStatesPerLine = 8;
constexpr std::size_t SpareStates = std::size_t{1} << 20;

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
  Reading(const SceneList& first, const SceneList& second, AlignmentCosts costs, std::string_view name)
      : lists_(first, second),
        cols_(static_cast<std::int64_t>(first.size())),
        rows_(static_cast<std::int64_t>(second.size())),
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
      // Move codes count the moves in the order a table cell offers them.
      for (auto code = static_cast<int>(Move::Match); code <= static_cast<int>(Move::MergeSecond); ++code) {
        Offer(here[from], from, static_cast<Move>(code), line, next, found);
      }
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

  // The steps of the cheapest reading that ends in the last cell, in order.
  PathStepList Steps(Cost& total) const {
    const std::vector<ReachedCell>& last = levels_.back();
    std::size_t at = 0;
    while (at < last.size() && !(last[at].column == cols_ - 1 && last[at].row == rows_ - 1)) ++at;
    if (at == last.size())
      throw ReportMismatchError("The report " + Quoted(name_) + " ends before the scene lists do.");
    total = last[at].cost;
    PathStepList steps(levels_.size() - 1);
    for (std::size_t level = levels_.size() - 1; level > 0; --level) {
      const ReachedCell& cell = levels_[level][at];
      steps[level - 1] = MakePathStep(lists_, costs_.skipcost, costs_.mergecost, cell.move, cell.column, cell.row);
      at = cell.from;
    }
    return steps;
  }

 private:
  void Offer(const ReachedCell& cell, std::size_t from, Move move, std::string_view line,
             std::vector<ReachedCell>& next, std::unordered_map<std::int64_t, std::size_t>& found) const {
    const CellOffset ahead = PredecessorOffset(move);
    const std::int64_t c = std::int64_t{cell.column} + ahead.columns;
    const std::int64_t r = std::int64_t{cell.row} + ahead.rows;
    if (c >= cols_ || r >= rows_) return;
    const auto column = static_cast<std::int32_t>(c);
    const auto row = static_cast<std::int32_t>(r);
    if (ReportLine(StepPair(lists_, move, column, row)) != line) return;
    const Cost cost =
        SaturatingAdd(cell.cost, StepAddition(lists_, costs_.skipcost, costs_.mergecost, move, column, row));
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

  ListPair<false> lists_;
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
  const SceneList firstList = WithPlaceholder(first);
  const SceneList secondList = WithPlaceholder(second);
  const std::vector<std::string_view> lines = LinesOf(text, name);
  // Every row takes at least one scene.
  if (lines.size() > first.size() + second.size())
    throw ReportMismatchError("The report " + Quoted(name) + " has more lines than the scene lists have scenes.");
  Reading reading(firstList, secondList, costs, name);
  for (const std::string_view line : lines) {
    reading.Read(line);
    if (reading.TooAmbiguous(lines.size())) {
      throw ReportMismatchError("The report " + Quoted(name) +
                                " fits the scene lists in too many ways to tell its rows apart.");
    }
  }
  Cost total = 0;
  const PathStepList steps = reading.Steps(total);
  return AlignmentOf(steps, total, costs);
}

}  // namespace cutweave
