// The CSV and JSON forms of the alignment map and the choice between them.
#include "tools/cutweave/map_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/quoting.h"

#include "tools/common/output_target.h"

namespace cutweave {
namespace {

// Seconds to the microsecond, far finer than a frame and free of binary noise.
double RoundedSeconds(double seconds) { return std::round(seconds * 1e6) / 1e6; }

// Prints a fixed six decimals through snprintf, so precision or flags set on the output stream
// cannot change the seconds columns. For example 1001/24000 s becomes 0.041708.
std::string CsvSeconds(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", RoundedSeconds(seconds));
  return text;
}

// Both branches write exactly three commas, so later columns keep their place whether or not the
// side exists. The last comma closes the third field, and the caller goes straight on with the
// next one. An absent side's scene is not read.
void WriteCsvSide(bool present, const Scene& scene, std::ostream& out) {
  if (present) {
    out << scene.start << ',' << scene.end << ',' << LastFrame(scene) << ',';
  } else {
    out << ",,,";
  }
}

// Like WriteCsvSide with two fields: two commas on either path.
void WriteCsvSideSeconds(bool present, const Scene& scene, const MapClip& clip, std::ostream& out) {
  if (present) {
    out << CsvSeconds(clip.Seconds(scene.start)) << ',' << CsvSeconds(clip.Seconds(scene.end)) << ',';
  } else {
    out << ",,";
  }
}

// A clip's name stands in one comment line, so a line break in it becomes a space.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  // Each character is replaced on its own, so a CR LF pair becomes two spaces.
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

void WriteCsvClip(const char* side, const MapClip& clip, std::ostream& out) {
  out << "# " << side << " name=" << OneLine(clip.name) << " scene_list=" << OneLine(clip.sceneList)
      << " fps=" << clip.fpsNumerator << '/' << clip.fpsDenominator << " frames=" << clip.frames
      << " seconds=" << CsvSeconds(clip.Seconds(clip.frames));
  if (clip.timestamps) {
    out << " seconds_from=timestamps";
    if (!clip.timestampFile.empty()) out << " timestamp_file=" << OneLine(clip.timestampFile);
  }
  out << '\n';
}

// An absent side gives JSON null instead of dropping the key, so a row object has the same keys
// for each kind of row.
nlohmann::json JsonSide(bool present, const Scene& scene, const MapClip& clip) {
  if (!present) return nullptr;
  return {{"start", scene.start},
          {"end", scene.end},
          {"last", LastFrame(scene)},
          {"start_seconds", RoundedSeconds(clip.Seconds(scene.start))},
          {"end_seconds", RoundedSeconds(clip.Seconds(scene.end))}};
}

nlohmann::json JsonClip(const MapClip& clip) {
  // The cast comes before the division to keep the fraction: 24000/1001 gives 23.976024 after
  // rounding, not 23. A zero denominator gives 0, as JSON has no number for infinity.
  const double fps = clip.fpsDenominator == 0 ? 0.0 : static_cast<double>(clip.fpsNumerator) / clip.fpsDenominator;
  nlohmann::json json = {{"name", clip.name},
                         {"scene_list", clip.sceneList},
                         {"fps_numerator", clip.fpsNumerator},
                         {"fps_denominator", clip.fpsDenominator},
                         {"fps", RoundedSeconds(fps)},
                         {"frames", clip.frames},
                         {"seconds", RoundedSeconds(clip.Seconds(clip.frames))}};
  // Without timestamps both keys are left out rather than set to null.
  if (clip.timestamps) {
    json["seconds_from"] = "timestamps";
    if (!clip.timestampFile.empty()) json["timestamp_file"] = clip.timestampFile;
  }
  return json;
}

// Null means the row is unchecked, which holds for each row when the caller passes the default
// empty span. The pointer leads into the caller's span and is good only as long as that is.
const RowPictureCheck* CheckOf(std::span<const RowPictureCheck> checks, std::size_t row) {
  return row < checks.size() ? &checks[row] : nullptr;
}

const RowRefinement* RefinementOf(RowRefinements refinements, std::size_t row) {
  return row < refinements.size() && refinements[row] ? &*refinements[row] : nullptr;
}

// Second seconds - first seconds at the first frame of the scene both versions show.
double RefinedShiftSeconds(const RowRefinement& refined, const AlignmentRow& row, const MapClips& clips) {
  const std::int64_t first = std::int64_t{row.pair.first.start} + std::max<std::int64_t>(refined.headTrim, 0);
  return clips.second.Seconds(first + refined.refinedShift) - clips.first.Seconds(first);
}

void WriteCsvRefinement(const RowRefinement* refined, const AlignmentRow& row, const MapClips& clips,
                        std::ostream& out) {
  if (refined == nullptr) {
    out << ",,,,";
    return;
  }
  out << ',' << refined->refinedShift << ',' << CsvSeconds(RefinedShiftSeconds(*refined, row, clips)) << ','
      << refined->headTrim << ',' << refined->tailTrim;
}

// Only the last extension counts, dot included: "map.csv.JSON" is JSON, "map.json.csv" is not. "-"
// has no extension and so gets CSV.
bool EndsInJson(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes; hence the unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".json";
}

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size()) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                              : 0;
    if (length == 0 || k + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t c = 1; c < length; ++c) {
      const auto next = static_cast<unsigned char>(text[k + c]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    k += length;
  }
  return true;
}

// Warnings name files, whose names need not be UTF-8, which JSON text must
// be: a byte that is not becomes "?".
nlohmann::json JsonWarnings(std::span<const std::string> warnings) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& warning : warnings) {
    if (IsUtf8(warning)) {
      list.push_back(warning);
      continue;
    }
    std::string ascii = warning;
    for (char& c : ascii) if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    list.push_back(ascii);
  }
  return list;
}

}  // namespace

void WriteMapCsv(const Alignment& summary, const MapClips& clips, std::ostream& out,
                 std::span<const RowPictureCheck> checks, MapAlignedBy alignedBy,
                 std::span<const std::string> warnings, RowRefinements refinements) {
  out << "# total_cost=" << summary.totalCost << " skipcost=" << summary.costs.skipcost
      << " mergecost=" << summary.costs.mergecost << '\n';
  if (alignedBy == MapAlignedBy::Time) out << "# align_by=time\n";
  WriteCsvClip("first", clips.first, out);
  WriteCsvClip("second", clips.second, out);
  for (const std::string& warning : warnings) out << "# warning " << OneLine(warning) << '\n';
  for (const ShiftRun& run : ShiftRuns(summary.rows, clips, alignedBy)) {
    out << "# offset first_row=" << run.firstRow << " last_row=" << run.lastRow << " shift=" << run.shift
        << " shift_seconds=" << CsvSeconds(run.shiftSeconds) << '\n';
  }
  out << "row,kind,first_start,first_end,first_last,second_start,second_end,second_last,shift,cost,d,"
         "first_start_seconds,first_end_seconds,second_start_seconds,second_end_seconds,shift_seconds,"
         "picture_distance,picture_mark"
      << (refinements.empty() ? "" : ",refined_shift,refined_shift_seconds,head_trim,tail_trim") << '\n';
  std::size_t index = 0;
  for (const AlignmentRow& row : summary.rows) {
    out << index++ << ',' << RowKindName(row.kind) << ',';
    WriteCsvSide(row.pair.hasFirst, row.pair.first, out);
    WriteCsvSide(row.pair.hasSecond, row.pair.second, out);
    const auto shift = Shift(row.pair);
    if (shift) out << *shift;
    out << ',' << row.cost << ',';
    if (row.d) out << *row.d;
    out << ',';
    WriteCsvSideSeconds(row.pair.hasFirst, row.pair.first, clips.first, out);
    WriteCsvSideSeconds(row.pair.hasSecond, row.pair.second, clips.second, out);
    if (shift) out << CsvSeconds(ShiftSeconds(row.pair, clips));
    out << ',';
    const RowPictureCheck* check = CheckOf(checks, index - 1);
    if (check != nullptr && check->distance) out << *check->distance;
    out << ',';
    if (check != nullptr) out << PictureMarkName(check->mark);
    if (!refinements.empty()) WriteCsvRefinement(RefinementOf(refinements, index - 1), row, clips, out);
    out << '\n';
  }
}

namespace {

// `value` as dump(1) writes it when it stands `depth` levels deep in a
// document dump(1) writes whole: each line after its first indented by
// `depth` spaces more.
std::string Nested(const nlohmann::json& value, int depth) {
  const std::string text = value.dump(1);
  std::string nested;
  nested.reserve(text.size());
  for (const char c : text) {
    nested += c;
    if (c == '\n') nested.append(static_cast<std::size_t>(depth), ' ');
  }
  return nested;
}

// An array of the top-level object written one element at a time, as dump(1) writes it.
template <typename Each>
void WriteArray(std::ostream& out, std::size_t count, Each element) {
  if (count == 0) {
    out << "[]";
    return;
  }
  out << "[\n";
  for (std::size_t k = 0; k < count; ++k) out << (k == 0 ? "" : ",\n") << "  " << Nested(element(k), 2);
  out << "\n ]";
}

}  // namespace

// The map is written a row at a time, in the bytes that dump(1) gives the
// whole document (keys in their sorted order), so that a map of a million
// rows needs the memory of one row rather than of a tree of them all.
void WriteMapJson(const Alignment& summary, const MapClips& clips, std::ostream& out,
                  std::span<const RowPictureCheck> checks, MapAlignedBy alignedBy,
                  std::span<const std::string> warnings, RowRefinements refinements) {
  const auto row = [&](std::size_t index) {
    const AlignmentRow& aligned = summary.rows[index];
    const auto shift = Shift(aligned.pair);
    const RowPictureCheck* check = CheckOf(checks, index);
    const bool marked = check != nullptr && check->mark != PictureMark::None;
    nlohmann::json json{
        {"row", index},
        {"kind", RowKindName(aligned.kind)},
        {"first", JsonSide(aligned.pair.hasFirst, aligned.pair.first, clips.first)},
        {"second", JsonSide(aligned.pair.hasSecond, aligned.pair.second, clips.second)},
        {"shift", shift ? nlohmann::json(*shift) : nlohmann::json(nullptr)},
        {"shift_seconds",
         shift ? nlohmann::json(RoundedSeconds(ShiftSeconds(aligned.pair, clips))) : nlohmann::json(nullptr)},
        {"cost", aligned.cost},
        {"d", aligned.d ? nlohmann::json(*aligned.d) : nlohmann::json(nullptr)},
        {"picture_distance",
         check != nullptr && check->distance ? nlohmann::json(*check->distance) : nlohmann::json(nullptr)},
        {"picture_mark", marked ? nlohmann::json(PictureMarkName(check->mark)) : nlohmann::json(nullptr)},
    };
    if (const RowRefinement* refined = RefinementOf(refinements, index)) {
      json["refined_shift"] = refined->refinedShift;
      json["refined_shift_seconds"] = RoundedSeconds(RefinedShiftSeconds(*refined, aligned, clips));
      json["head_trim"] = refined->headTrim;
      json["tail_trim"] = refined->tailTrim;
    }
    return json;
  };
  const std::vector<ShiftRun> runs = ShiftRuns(summary.rows, clips, alignedBy);
  const auto offset = [&](std::size_t index) {
    const ShiftRun& run = runs[index];
    return nlohmann::json{{"first_row", run.firstRow},
                          {"last_row", run.lastRow},
                          {"shift", run.shift},
                          {"shift_seconds", RoundedSeconds(run.shiftSeconds)}};
  };
  out << "{\n";
  if (alignedBy == MapAlignedBy::Time) out << " \"align_by\": \"time\",\n";
  out << " \"first_clip\": " << Nested(JsonClip(clips.first), 1) << ",\n";
  out << " \"mergecost\": " << nlohmann::json(summary.costs.mergecost).dump() << ",\n";
  out << " \"offsets\": ";
  WriteArray(out, runs.size(), offset);
  out << ",\n \"rows\": ";
  WriteArray(out, summary.rows.size(), row);
  out << ",\n \"second_clip\": " << Nested(JsonClip(clips.second), 1) << ",\n";
  out << " \"skipcost\": " << nlohmann::json(summary.costs.skipcost).dump() << ",\n";
  out << " \"total_cost\": " << nlohmann::json(summary.totalCost).dump() << ",\n";
  out << " \"warnings\": " << Nested(JsonWarnings(warnings), 1) << "\n}\n";
}

void CheckNamesFitTheMap(const std::filesystem::path& file, std::span<const std::string> names) {
  if (!EndsInJson(file)) return;
  for (const std::string& name : names) {
    if (IsUtf8(name)) continue;
    // The name's bytes as they are: printed raw, they would be no text for the terminal either.
    std::string shown;
    for (const char c : name) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      shown += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(escape);
    }
    throw std::runtime_error("--map " + Quoted(file.string()) + " would name " + Quoted(shown) +
                               ", which is not UTF-8, and JSON holds only UTF-8 text; rename the file or write the "
                               "map as CSV.");
  }
}

void WriteMapFile(const Alignment& summary, const MapClips& clips, const std::filesystem::path& file,
                  std::span<const RowPictureCheck> checks, MapAlignedBy alignedBy,
                  std::span<const std::string> warnings, RowRefinements refinements) {
  std::ostringstream text;
  if (EndsInJson(file)) {
    WriteMapJson(summary, clips, text, checks, alignedBy, warnings, refinements);
  } else {
    WriteMapCsv(summary, clips, text, checks, alignedBy, warnings, refinements);
  }
  // A stream that failed (out of memory) holds a cut text, which must not be written.
  if (!text) throw std::bad_alloc();
  WriteOutput(file.string(), text.view());
}

}  // namespace cutweave
