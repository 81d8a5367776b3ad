// Command-line parsing with CLI11, the choice of format by file name, and the run.
#include "tools/cutweave-retime/retime_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "align/quoting.h"
#include "tools/cutweave-retime/event_mover.h"
#include "tools/cutweave-retime/subtitle_remux.h"
#include "tools/cutweave-retime/webvtt_retime.h"
#include "output/output_file.h"

namespace cutweave::retime {
namespace {

constexpr int UsageError = 2;

constexpr const char* Synopsis =
    "usage: cutweave-retime --map MAP.json [--from second|first] [--keep-unmatched] [--quiet] IN OUT\n"
    "Run \"cutweave-retime --help\" for more.\n";

std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

enum class SubtitleFormat { SubRip, SubStation, WebVtt };

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::optional<SubtitleFormat> FormatOf(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".srt") return SubtitleFormat::SubRip;
  if (extension == ".ass" || extension == ".ssa") return SubtitleFormat::SubStation;
  if (extension == ".vtt") return SubtitleFormat::WebVtt;
  return std::nullopt;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read \"" + path + "\".");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Retimed(const RetimeOptions& options, SubtitleFormat format, EventMover& mover) {
  switch (format) {
    case SubtitleFormat::SubRip:
      return RemuxSubtitles(options.input, "srt", mover);
    case SubtitleFormat::SubStation:
      return RemuxSubtitles(options.input, "ass", mover);
    case SubtitleFormat::WebVtt:
      return RetimeWebVtt(ReadWholeFile(options.input), mover);
  }
  throw std::logic_error("unknown subtitle format");
}

}  // namespace

ParsedRetimeCommandLine ParseRetimeCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app("Moves the events of a subtitle file (SubRip .srt, SubStation Alpha .ass or .ssa, WebVTT .vtt) from "
               "one version's timing onto the other's, through the alignment map of cutweave --map FILE.json.",
               "cutweave-retime");
  RetimeOptions options;
  std::string from = "second";
  app.add_option("--map", options.mapPath, "The alignment map, as cutweave --map wrote it in JSON")
      ->type_name("MAP.json")
      ->required();
  app.add_option("--from", from,
                 "The version whose timing IN has: second (moved onto the first) or first (moved onto the second)")
      ->type_name("second|first")
      ->capture_default_str();
  app.add_flag("--keep-unmatched", options.keepUnmatched,
               "Keep an event that starts in a scene the other version lacks, moved as the nearest scene both "
               "versions have, rather than drop it");
  app.add_flag("--quiet", options.quiet, "Print nothing on success");
  app.add_option("IN", options.input, "The subtitle file; its format follows its extension")->required();
  app.add_option("OUT", options.output, "The file to write, in the same format, or - for standard output")
      ->required();
  try {
    app.parse(argc, argv);
    if (from != "second" && from != "first")
      throw CLI::ValidationError("--from", Quoted(from) + " is neither second nor first.");
    options.from = from == "first" ? FromSide::First : FromSide::Second;
    const auto inputFormat = FormatOf(options.input);
    if (!inputFormat)
      throw CLI::ValidationError("IN", Quoted(options.input) +
                                           " does not end in .srt, .ass, .ssa or .vtt, so its format is unknown.");
    if (options.output != "-" && FormatOf(options.output) != inputFormat)
      throw CLI::ValidationError("OUT", Quoted(options.output) + " must be in the format of " + Quoted(options.input) +
                                            "; cutweave-retime moves times and does not convert.");
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), out);
    return {std::nullopt, 0};
  } catch (const CLI::Error& error) {
    std::fprintf(err, "cutweave-retime: %s\n%s", Sentence(error.what()).c_str(), Synopsis);
    return {std::nullopt, UsageError};
  }
  return {std::move(options), 0};
}

int RunRetime(const RetimeOptions& options) {
  try {
    const RetimeMap map = RetimeMap::Read(options.mapPath, options.from);
    EventMover mover(map, options.keepUnmatched);
    const std::string text = Retimed(options, *FormatOf(options.input), mover);
    if (options.output == "-") {
      OutputFile out = OutputFile::StandardOutput();
      out.Write(text);
      out.Commit();
    } else {
      WriteWholeFile(options.output, text);
    }
    if (!options.quiet)
      std::fprintf(stderr, "cutweave-retime: %s.\n", CountsSummary(mover.Counts(), options.from).c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cutweave-retime: %s\n", Sentence(error.what()).c_str());
    return 1;
  }
}

}  // namespace cutweave::retime
