// The CSV and JSON forms of the alignment map and the choice between them.
#include "tools/cutweave/map_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace cutweave {
namespace {

// The last frame is end - 1 in 64 bits, as the report prints it.
std::int64_t LastFrame(const Scene& scene) { return std::int64_t{scene.end} - 1; }

void WriteCsvSide(bool present, const Scene& scene, std::ostream& out) {
  if (present) {
    out << scene.start << ',' << scene.end << ',' << LastFrame(scene) << ',';
  } else {
    out << ",,,";
  }
}

nlohmann::json JsonSide(bool present, const Scene& scene) {
  if (!present) return nullptr;
  return {{"start", scene.start}, {"end", scene.end}, {"last", LastFrame(scene)}};
}

bool EndsInJson(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".json";
}

}  // namespace

void WriteMapCsv(const AlignmentSummary& summary, std::ostream& out) {
  out << "# total_cost=" << summary.totalCost << " skipcost=" << summary.skipcost
      << " mergecost=" << summary.mergecost << '\n';
  out << "row,kind,first_start,first_end,first_last,second_start,second_end,second_last,shift,cost,d\n";
  std::size_t index = 0;
  for (const AlignmentRow& row : summary.rows) {
    out << index++ << ',' << RowKindName(row.kind) << ',';
    WriteCsvSide(row.pair.hasFirst, row.pair.first, out);
    WriteCsvSide(row.pair.hasSecond, row.pair.second, out);
    if (const auto shift = Shift(row.pair)) out << *shift;
    out << ',' << row.cost << ',';
    if (row.d) out << *row.d;
    out << '\n';
  }
}

void WriteMapJson(const AlignmentSummary& summary, std::ostream& out) {
  nlohmann::json rows = nlohmann::json::array();
  std::size_t index = 0;
  for (const AlignmentRow& row : summary.rows) {
    const auto shift = Shift(row.pair);
    rows.push_back({
        {"row", index++},
        {"kind", RowKindName(row.kind)},
        {"first", JsonSide(row.pair.hasFirst, row.pair.first)},
        {"second", JsonSide(row.pair.hasSecond, row.pair.second)},
        {"shift", shift ? nlohmann::json(*shift) : nlohmann::json(nullptr)},
        {"cost", row.cost},
        {"d", row.d ? nlohmann::json(*row.d) : nlohmann::json(nullptr)},
    });
  }
  const nlohmann::json map = {
      {"total_cost", summary.totalCost},
      {"skipcost", summary.skipcost},
      {"mergecost", summary.mergecost},
      {"rows", std::move(rows)},
  };
  out << map.dump(1) << '\n';
}

void WriteMapFile(const AlignmentSummary& summary, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write the map file \"" + file.string() + "\".");
  if (EndsInJson(file)) {
    WriteMapJson(summary, out);
  } else {
    WriteMapCsv(summary, out);
  }
  out.close();
  if (!out) throw std::runtime_error("Cannot write the map file \"" + file.string() + "\".");
}

}  // namespace cutweave
