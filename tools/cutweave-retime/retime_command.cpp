// Command-line parsing with CLI11, the choice of format by file name, and the run.
#include "tools/cutweave-retime/retime_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>
#include <stdexcept>

#include "support/quoting.h"
#include "tools/cutweave-retime/audio_command.h"
#include "tools/cutweave-retime/audio_sink.h"
#include "tools/cutweave-retime/event_mover.h"
#include "tools/cutweave-retime/matroska_chapters.h"
#include "tools/cutweave-retime/ogm_chapters.h"
#include "tools/cutweave-retime/subtitle_remux.h"
#include "tools/cutweave-retime/webvtt_retime.h"
#include "support/file_identity.h"
#include "support/output_file.h"
#include "tools/common/bounded_input.h"
#include "tools/common/command_line_conventions.h"
#include "tools/common/diagnostics.h"

namespace cutweave::retime {
namespace {

// Differs from the 1 that RunRetime returns, so a calling script can tell a command line that was
// refused from a run that failed.
constexpr int UsageError = 2;

// Messages come from CLI11, the standard library and this tool, some with a closing period and
// some without; this evens them out before printing. "no such key" gains a period, "Cannot read
// it." stays, and an empty text stays empty.
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// SubStation stands for both .ass and .ssa, so moving an .ssa file into an .ass one counts as the
// same format when the parser compares IN with OUT.
enum class FileFormat { SubRip, SubStation, WebVtt, MatroskaChapters, OgmChapters };

// The result keeps its dot: "Film.EN.SRT" gives ".srt", and a path without an extension gives an
// empty string.
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold in a non-ASCII name.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// An empty result is no error in itself: for IN it leads on to the content, and for OUT the parser
// decides whether it will do.
std::optional<FileFormat> FormatByExtension(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".srt") return FileFormat::SubRip;
  if (extension == ".ass" || extension == ".ssa") return FileFormat::SubStation;
  if (extension == ".vtt") return FileFormat::WebVtt;
  if (extension == ".xml") return FileFormat::MatroskaChapters;
  return std::nullopt;
}

// A SubRip file's first block: a number, then a timing line.
bool LooksLikeSubRip(std::string_view head) {
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] < '0' || head[first] > '9') return false;
  const std::size_t lineEnd = head.find('\n', first);
  if (lineEnd == std::string_view::npos) return false;
  const std::string_view next = head.substr(lineEnd + 1, head.find('\n', lineEnd + 1) - lineEnd - 1);
  return next.find("-->") != std::string_view::npos;
}

// Chapter files often end in .txt: Matroska XML chapters by their root
// element, OGM chapters by their first line. A pipe has no extension at all:
// subtitles by their header, or SubRip by its first block.
std::optional<FileFormat> FormatByContent(std::string_view text) {
  std::string_view head = text.substr(0, 4096);
  if (head.find("<Chapters") != std::string_view::npos) return FileFormat::MatroskaChapters;
  if (LooksLikeOgmChapters(head)) return FileFormat::OgmChapters;
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  if (head.starts_with("WEBVTT")) return FileFormat::WebVtt;
  if (head.starts_with("[Script Info]")) return FileFormat::SubStation;
  if (LooksLikeSubRip(head)) return FileFormat::SubRip;
  return std::nullopt;
}

// The head of a regular file (nothing for a name that leads nowhere), for
// telling its format on the command line; a pipe is read once, by the run,
// and its format told then.
std::optional<std::string> HeadOfRegularFile(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

std::string UnknownFormatMessage(const std::string& path) {
  return Quoted(path) + " does not end in .srt, .ass, .ssa, .vtt or .xml, nor holds Matroska or OGM chapters, so its "
                        "format is unknown.";
}

bool IsChapters(FileFormat format) {
  return format == FileFormat::MatroskaChapters || format == FileFormat::OgmChapters;
}

std::string Retimed(const std::string& text, const RetimeOptions& options, FileFormat format, EventMover& mover) {
  switch (format) {
    case FileFormat::SubRip:
      return RemuxSubtitles(text, options.input, "srt", mover);
    case FileFormat::SubStation:
      return RemuxSubtitles(text, options.input, "ass", mover);
    case FileFormat::WebVtt:
      return RetimeWebVtt(text, options.input, mover);
    case FileFormat::MatroskaChapters:
      return RetimeMatroskaChapters(text, options.input, mover);
    case FileFormat::OgmChapters:
      return RetimeOgmChapters(text, options.input, mover);
  }
  throw std::logic_error("unknown file format");
}

// OUT must be neither the map nor IN, whatever links lead there: writing it
// would replace what the run reads.
void CheckOutputApart(const RetimeOptions& options) {
  if (options.output == "-") return;
  std::vector<NamedFile> inputs = {{"the map", options.mapPath}, {"IN", options.input}};
  if (!options.gapAudio.empty()) inputs.push_back({"--gap-audio", options.gapAudio});
  CheckFilesApart(inputs, {{"OUT", options.output}});
}

}  // namespace

ParsedRetimeCommandLine ParseRetimeCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app("Moves the events of a subtitle file (SubRip .srt, SubStation Alpha .ass or .ssa, WebVTT .vtt) or "
               "the chapters of a chapter file (Matroska XML, OGM CHAPTERnn= lines), or an audio track when OUT ends in "
               ".wav, .flac, .mka or .opus, from one version's timing onto the other's, through the alignment map of "
               "cutweave --map FILE.json.",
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
               "Keep an event or chapter that starts in a scene the other version lacks, moved as the nearest "
               "scene both versions have, rather than drop it");
  app.add_option("--stream", options.stream,
                 "Audio: the stream of IN to move, numbered over all its streams as ffprobe lists them; by default "
                 "its main audio stream")
      ->type_name("N");
  app.add_option("--rate", options.rate, "Audio: the sample rate of OUT; by default that of IN")
      ->type_name("HZ")
      ->check(CLI::Range(1000, 768000));
  app.add_option("--keep-pitch", options.keepPitch,
                 "Audio: keep the pitch of a scene whose speed changes, with FFmpeg's rubberband or atempo filter, "
                 "rather than let it follow the speed")
      ->type_name("rubberband|atempo")
      ->check(CLI::IsMember({"rubberband", "atempo"}));
  app.add_option("--gap-audio", options.gapAudio,
                 "Audio: fill the scenes IN lacks with the main audio of FILE, timed for the target version, rather "
                 "than with silence")
      ->type_name("FILE");
  app.add_flag("--quiet", options.quiet, "Print nothing on success");
  FollowConventions(app, "cutweave-retime");
  app.add_option("IN", options.input,
                 "The subtitle or chapter file; its format follows its extension (.xml: Matroska chapters), or "
                 "for chapters its content; or, for audio, any file with an audio stream")
      ->required();
  app.add_option("OUT", options.output,
                 "The file to write, in the same format, or - for standard output; for audio, a .wav, .flac, .mka "
                 "or .opus file")
      ->required();
  try {
    app.parse(argc, argv);
    if (from != "second" && from != "first")
      throw CLI::ValidationError("--from", Quoted(from) + " is neither second nor first.");
    options.from = from == "first" ? FromSide::First : FromSide::Second;
    if (IsAudioFileName(options.output)) {
      if (options.rate && IsOpusFileName(options.output) && *options.rate != 48000)
        throw CLI::ValidationError("--rate", "Opus is always at 48000 Hz, so " + Quoted(options.output) +
                                                 " cannot be at " + std::to_string(*options.rate) + " Hz.");
      return {std::move(options), 0};
    }
    if (options.stream || options.rate || !options.gapAudio.empty() || !options.keepPitch.empty())
      throw CLI::ValidationError(options.stream ? "--stream" : options.rate ? "--rate" : !options.gapAudio.empty() ? "--gap-audio" : "--keep-pitch",
                                 "--stream, --rate, --keep-pitch and --gap-audio are for audio, and " + Quoted(options.output) +
                                     " does not end in .wav, .flac, .mka or .opus.");
    std::optional<FileFormat> inputFormat = FormatByExtension(options.input);
    if (!inputFormat) {
      const auto head = HeadOfRegularFile(options.input);
      if (head) inputFormat = FormatByContent(*head);
      if (head && !inputFormat) throw CLI::ValidationError("IN", UnknownFormatMessage(options.input));
    }
    // A format read from the content asks only that OUT's extension names no other one.
    const auto outputFormat = FormatByExtension(options.output);
    const bool fromContent = !FormatByExtension(options.input);
    if (options.output != "-" && inputFormat && outputFormat != inputFormat && (!fromContent || outputFormat))
      throw CLI::ValidationError("OUT", Quoted(options.output) + " must be in the format of " + Quoted(options.input) +
                                            "; cutweave-retime moves times and does not convert.");
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), out);
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion& version) {
    std::fprintf(out, "%s\n", version.what());
    return {std::nullopt, 0};
  } catch (const CLI::Error& error) {
    std::fprintf(err, "cutweave-retime: %s\n%s", UsageErrorMessage(app, error).c_str(),
                 UsageSynopsis(app).c_str());
    return {std::nullopt, UsageError};
  }
  return {std::move(options), 0};
}

int RunRetime(const RetimeOptions& options) {
  try {
    CheckOutputApart(options);
    if (IsAudioFileName(options.output)) {
      MoveAudioTrack(options);
      return 0;
    }
    const RetimeMap map = RetimeMap::Read(options.mapPath, options.from);
    EventMover mover(map, options.keepUnmatched);
    const std::string input = ReadBoundedInput(options.input, {"cutweave-retime", "reads"});
    std::optional<FileFormat> format = FormatByExtension(options.input);
    if (!format) {
      format = FormatByContent(input);
      if (!format) throw std::runtime_error(UnknownFormatMessage(options.input));
      const auto outputFormat = FormatByExtension(options.output);
      if (options.output != "-" && outputFormat && outputFormat != format)
        throw std::runtime_error(Quoted(options.output) + " must be in the format of " + Quoted(options.input) +
                                 "; cutweave-retime moves times and does not convert.");
    }
    const std::string text = Retimed(input, options, *format, mover);
    if (options.output == "-") {
      OutputFile out = OutputFile::StandardOutput();
      out.Write(text);
      out.Commit();
    } else {
      WriteWholeFile(options.output, text);
    }
    const char* noun = IsChapters(*format) ? "chapter" : "event";
    if (!options.quiet) {
      if (auto warning = WrongSideWarning(mover.Counts(), options.from, noun))
        PrintWarning(stderr, "cutweave-retime", *warning);
      std::fprintf(stderr, "cutweave-retime: %s.\n", CountsSummary(mover.Counts(), options.from, noun).c_str());
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cutweave-retime: %s\n", Sentence(cutweave::FailureMessage(error)).c_str());
    return 1;
  }
}

}  // namespace cutweave::retime
