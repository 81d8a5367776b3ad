// Fuzz target: the whole construction through the host runtime and the
// plug-in module: decoded scene-list files, costs, pixel types and frame
// requests at arbitrary numbers. Checked: nothing crashes or leaks, the clip
// is 8 frames per pair, the report has one line per pair and is the one the
// alignment gives, and every frame is the one the frame plan names.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#include "align/alignment_table.h"
#include "align/scene_list_reader.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "host/live_counts.h"
#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_target.h"

namespace cutweave::fuzz {
namespace {

constexpr int kFirstId = 1;
constexpr int kSecondId = 2;
constexpr const char* kFirstFile = "first.txt";
constexpr const char* kSecondFile = "second.txt";
constexpr const char* kFormatError = "Cutweave requires YV12.";

// The report lands in the current directory, so every input runs in a
// scratch directory of the run's own, removed when the program ends. The
// fuzzer's own directory is restored after each input, since the fuzzer
// reads its corpus files by the names it was given, relative ones too.
class ScratchDirectory {
 public:
  ScratchDirectory()
      : path_(std::filesystem::temp_directory_path() / ("cutweave-construction-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Works in the scratch directory for its own lifetime.
class InScratchDirectory {
 public:
  InScratchDirectory() : previous_(std::filesystem::current_path()) {
    static const ScratchDirectory scratch;
    std::filesystem::current_path(scratch.Path());
  }
  ~InScratchDirectory() { std::filesystem::current_path(previous_); }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Keeps the module loaded for the whole run: each input gets a fresh
// environment (so that the texts of its script errors go with it), and
// loading the module afresh each time would register its coverage counters
// again and again. Loaded before the first input, its counters guide the
// fuzzer from the start.
void KeepModuleLoaded() {
  Check(::dlopen(CUTWEAVE_MODULE_PATH, RTLD_NOW) != nullptr, "the plug-in module cannot be loaded");
}

PatternFormat DecodeFormat(FuzzInput& input) {
  constexpr int kPixelTypes[] = {VideoInfo::CS_YV12, VideoInfo::CS_YV12, VideoInfo::CS_YV12, VideoInfo::CS_I420,
                                 VideoInfo::CS_YUY2, VideoInfo::CS_BGR24, VideoInfo::CS_BGR32, VideoInfo::CS_YV12};
  PatternFormat format;
  format.pixel_type = kPixelTypes[input.Byte() % 8];
  format.width = 8 + input.Byte() % 32;
  format.height = 1 + input.Byte() % 16;
  return format;
}

// A scene-list file: the total, then the boundaries, with varied white space;
// sometimes followed by bytes of the input as they are.
std::string DecodeListText(FuzzInput& input) {
  constexpr const char* kSeparators[] = {" ", "\n", "\r\n", "\t", "  \n"};
  const int numbers = input.Byte() % 48;
  const std::uint8_t style = input.Byte();
  std::string text;
  std::int32_t boundary = 0;
  std::vector<std::int32_t> values;
  for (int k = 1; k < numbers; ++k) values.push_back(boundary = input.NumberNear(boundary));
  if (numbers > 0) {
    text += std::to_string(input.NumberNear(boundary));
    for (std::int32_t value : values) text += kSeparators[style % 5] + std::to_string(value);
  }
  if ((style & 0x80) != 0) {
    const std::size_t tail = input.Byte() % 8;
    for (std::size_t k = 0; k < tail && !input.Empty(); ++k) text += static_cast<char>(input.Byte());
  }
  return text;
}

void WriteFile(const char* name, const std::string& text) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << text;
  Check(file.good(), "a scene-list file could not be written");
}

std::string ReadFile(const char* name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The alignment the module should have made, from the same files and costs;
// nothing when a file is refused.
std::optional<AlignedPairList> ExpectedPath(std::int32_t skipcost, std::int32_t mergecost) {
  std::optional<SceneList> first;
  std::optional<SceneList> second;
  try {
    second = ReadSceneList(kSecondFile);
    first = ReadSceneList(kFirstFile);
  } catch (const SceneListError&) {
    return std::nullopt;
  }
  const AlignmentTable table(*first, *second, skipcost, mergecost);
  return table.BestPath();
}

PClip Construct(FuzzInput& input, ScriptEnvironment& env, const PClip& first, const PClip& second, std::int32_t& skipcost,
                std::int32_t& mergecost) {
  const std::uint8_t costFlags = input.Byte();
  std::vector<AVSValue> args{kFirstFile, kSecondFile, first, second};
  std::vector<const char*> names(args.size(), nullptr);
  skipcost = 20;
  mergecost = 25;
  // A cost goes by name, or by position where every argument before it does.
  const bool giveSkip = (costFlags & 1) != 0;
  const bool byPosition = (costFlags & 4) != 0;
  if (giveSkip) {
    skipcost = input.NumberNear(20);
    args.emplace_back(skipcost);
    names.push_back(byPosition ? nullptr : "skipcost");
  }
  if ((costFlags & 2) != 0) {
    mergecost = input.NumberNear(25);
    args.emplace_back(mergecost);
    names.push_back(byPosition && giveSkip ? nullptr : "mergecost");
  }
  return env.Invoke("Cutweave", ArrayOf(args), names.data()).AsClip();
}

void CheckFrame(const PVideoFrame& frame, ComparisonFrame expected, const VideoFrame*& blank) {
  const auto row = std::span<const BYTE>(frame->GetReadPtr(), static_cast<std::size_t>(frame->GetRowSize()));
  const std::optional<FrameStamp> stamp = ReadFrameStamp(row);
  switch (expected.source) {
    case FrameSource::FirstClip:
      Check(stamp == FrameStamp{expected.frame, kFirstId}, "a first-side frame is not the planned frame");
      break;
    case FrameSource::SecondClip:
      Check(stamp == FrameStamp{expected.frame, kSecondId}, "a second-side frame is not the planned frame");
      break;
    case FrameSource::Blank:
      Check(stamp.has_value() && stamp->clip == 0 && row[0] == 0, "a blank position is not blank");
      if (blank == nullptr) blank = frame.get();
      Check(blank == frame.get(), "two blank positions gave different frames");
      break;
  }
}

void RunConstruction(FuzzInput& input, ScriptEnvironment& env) {
  const PatternFormat firstFormat = DecodeFormat(input);
  const PatternFormat secondFormat = DecodeFormat(input);
  WriteFile(kFirstFile, DecodeListText(input));
  WriteFile(kSecondFile, DecodeListText(input));
  std::filesystem::remove(ReportFileName);

  std::int32_t skipcost = 0;
  std::int32_t mergecost = 0;
  PClip clip;
  try {
    clip = Construct(input, env, MakePatternClip(firstFormat, kFirstId), MakePatternClip(secondFormat, kSecondId),
                     skipcost, mergecost);
  } catch (const AvisynthError&) {
    Check(!ExpectedPath(skipcost, mergecost), "the module refused lists that the reader accepts");
    Check(!std::filesystem::exists(ReportFileName), "a refused construction wrote a report");
    return;
  }
  const std::optional<AlignedPairList> path = ExpectedPath(skipcost, mergecost);
  Check(path.has_value() && clip, "the module made a clip of lists that the reader refuses");

  const VideoInfo& vi = clip->GetVideoInfo();
  Check(vi.num_frames == ComparisonFrameCount(*path), "the clip is not 8 frames per pair");
  std::ostringstream expectedReport;
  WriteAlignmentReport(*path, expectedReport);
  const std::string report = ReadFile(ReportFileName);
  Check(report == expectedReport.str(), "the report is not the alignment's");
  Check(static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')) == path->size(),
        "the report does not have one line per pair");

  const bool served = vi.IsYV12();
  const int requests = input.Byte() % (served ? 64 : 4);
  const VideoFrame* blank = nullptr;
  for (int k = 0; k < requests; ++k) {
    const std::int32_t n = (k % 3 == 2) ? input.Int32() : input.NumberNear(0);
    try {
      const PVideoFrame frame = clip->GetFrame(n, &env);
      Check(served, "a frame was served for material that is not YV12");
      CheckFrame(frame, MapComparisonFrame(*path, n), blank);
    } catch (const AvisynthError& error) {
      Check(!served && std::strcmp(error.msg, kFormatError) == 0, "a frame request raised an unexpected error");
    }
  }
}

}  // namespace
}  // namespace cutweave::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cutweave::fuzz::KeepModuleLoaded();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cutweave;
  const fuzz::InScratchDirectory inScratch;
  const long clipsBefore = LiveClipCount();
  const long framesBefore = LiveFrameCount();
  {
    ScriptEnvironment env;
    env.LoadPlugin(CUTWEAVE_MODULE_PATH);
    fuzz::FuzzInput input({data, size});
    fuzz::RunConstruction(input, env);
  }
  fuzz::Check(LiveClipCount() == clipsBefore, "clips are left alive after the comparison clip was released");
  fuzz::Check(LiveFrameCount() == framesBefore, "frames are left alive after the comparison clip was released");
  return 0;
}
