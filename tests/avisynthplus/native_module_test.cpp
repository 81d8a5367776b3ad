// The native module inside a real AviSynth+: the 2.5 module's report and frames, frame properties, formats, Prefetch.
//
// Like the 2.5 module's test, this program is a host built against
// AviSynth+'s installed headers and library, never the project's interface
// header. The 2.5 module runs in an environment of its own beside the
// native one, so that each call is made in both and compared.
#include <avisynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <ostream>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cutweave/alignment.h"
#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "cutweave/scene_list.h"
#include "tests/avisynthplus/exact_teardown.h"
#include "tests/support/random_scene_list.h"
#include "tests/support/scratch_directory.h"

namespace cutweave::testing {
namespace {

// Sources alive, counted so that teardown can tell a clip never freed.
std::atomic<int> liveNativeSources{0};

// Bytes 0 to 3 of the first plane's first row: the frame number,
// little-endian; byte 4: the clip; every other visible byte of every plane 77.
constexpr BYTE SourceFill = 77;

// The property every source frame carries, which the comparison clip must
// leave on the frames it shows.
constexpr const char* SourceProperty = "StampedClip";

// Once armed, holds the first source frame request until a second one comes
// in while it waits: an event, so that the test knows two requests ran at
// once. The bound only keeps a clip served one frame at a time from hanging
// the test; a clip served in parallel opens the gate at once.
class ConcurrencyGate {
 public:
  void Arm() {
    const std::lock_guard lock(mutex_);
    armed_ = true;
    opened_ = false;
    arrivals_ = 0;
  }
  void Enter() {
    std::unique_lock lock(mutex_);
    if (!armed_ || opened_) return;
    if (++arrivals_ >= 2) {
      opened_ = true;
      changed_.notify_all();
      return;
    }
    // Given up, the gate stays shut: a later request is no longer at once.
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [this] { return opened_; })) armed_ = false;
  }
  bool Opened() {
    const std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool opened_ = false;
  int arrivals_ = 0;
};
ConcurrencyGate sourceGate;

class FormatSource final : public IClip {
 public:
  FormatSource(int id, int frames, int pixelType, int fpsNumerator, int fpsDenominator) : id_(id) {
    vi_.width = 64;
    vi_.height = 48;
    vi_.fps_numerator = static_cast<unsigned>(fpsNumerator);
    vi_.fps_denominator = static_cast<unsigned>(fpsDenominator);
    vi_.num_frames = frames;
    vi_.pixel_type = pixelType;
    ++liveNativeSources;
  }
  ~FormatSource() override { --liveNativeSources; }

  PVideoFrame __stdcall GetFrame(int n, IScriptEnvironment* env) override {
    sourceGate.Enter();
    PVideoFrame frame = env->NewVideoFrame(vi_);
    for (const int plane : Planes(vi_)) {
      BYTE* row = frame->GetWritePtr(plane);
      for (int y = 0; y < frame->GetHeight(plane); ++y, row += frame->GetPitch(plane)) {
        std::memset(row, SourceFill, static_cast<std::size_t>(frame->GetRowSize(plane)));
      }
    }
    const auto number = static_cast<std::uint32_t>(n);
    const BYTE stamp[5] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                           static_cast<BYTE>(number >> 24), static_cast<BYTE>(id_)};
    std::memcpy(frame->GetWritePtr(Planes(vi_).front()), stamp, sizeof stamp);
    env->propSetInt(env->getFramePropsRW(frame), SourceProperty, id_, PROPAPPENDMODE_REPLACE);
    return frame;
  }
  bool __stdcall GetParity(int) override { return false; }
  void __stdcall GetAudio(void*, int64_t, int64_t, IScriptEnvironment*) override {}
  int __stdcall SetCacheHints(int hints, int) override { return hints == CACHE_GET_MTMODE ? MT_NICE_FILTER : 0; }
  const VideoInfo& __stdcall GetVideoInfo() override { return vi_; }

  static std::vector<int> Planes(const VideoInfo& info) {
    if (info.IsPlanarRGB()) return {PLANAR_G, PLANAR_B, PLANAR_R};
    if (info.IsPlanar()) return {PLANAR_Y, PLANAR_U, PLANAR_V};
    return {DEFAULT_PLANE};
  }

 private:
  VideoInfo vi_{};
  int id_;
};

int PixelTypeByName(const std::string& name) {
  static const std::pair<const char*, int> types[] = {
      {"yv12", VideoInfo::CS_YV12},           {"yuv420p10", VideoInfo::CS_YUV420P10},
      {"yuv422p12", VideoInfo::CS_YUV422P12}, {"yuv444p16", VideoInfo::CS_YUV444P16},
      {"yv24", VideoInfo::CS_YV24},           {"rgbp8", VideoInfo::CS_RGBP8},
      {"rgbp16", VideoInfo::CS_RGBP16},       {"rgbp10", VideoInfo::CS_RGBP10},
      {"yuy2", VideoInfo::CS_YUY2},           {"rgb32", VideoInfo::CS_BGR32},
      {"y8", VideoInfo::CS_Y8},               {"yuva420", VideoInfo::CS_YUVA420},
      {"yuv420ps", VideoInfo::CS_YUV420PS},   {"yv411", VideoInfo::CS_YV411},
  };
  for (const auto& [typeName, type] : types) {
    if (name == typeName) return type;
  }
  return VideoInfo::CS_UNKNOWN;
}

// FormatSource(id, frames [, pixel_type, fpsnum, fpsden]) for scripts.
AVSValue __cdecl CreateFormatSource(AVSValue args, void*, IScriptEnvironment* env) {
  const int pixelType = PixelTypeByName(args[2].AsString("yv12"));
  if (pixelType == VideoInfo::CS_UNKNOWN) env->ThrowError("FormatSource: unknown pixel type");
  return new FormatSource(args[0].AsInt(), args[1].AsInt(), pixelType, args[3].AsInt(25), args[4].AsInt(1));
}

struct Stamp {
  std::int32_t frame;
  int clip;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

Stamp StampOf(const PVideoFrame& frame, const VideoInfo& info) {
  const BYTE* row = frame->GetReadPtr(FormatSource::Planes(info).front());
  return {static_cast<std::int32_t>(std::uint32_t{row[0]} | std::uint32_t{row[1]} << 8 | std::uint32_t{row[2]} << 16 |
                                    std::uint32_t{row[3]} << 24),
          row[4]};
}

// Every plane's visible bytes, row after row: what a frame shows.
std::vector<BYTE> VisibleBytes(const PVideoFrame& frame, const VideoInfo& info) {
  std::vector<BYTE> bytes;
  for (const int plane : FormatSource::Planes(info)) {
    const BYTE* row = frame->GetReadPtr(plane);
    for (int y = 0; y < frame->GetHeight(plane); ++y, row += frame->GetPitch(plane)) {
      bytes.insert(bytes.end(), row, row + frame->GetRowSize(plane));
    }
  }
  return bytes;
}

// The blank frame's black in `info`'s format: every sample of the luma and
// RGB planes 0, every chroma sample at its middle value.
bool IsBlack(const PVideoFrame& frame, const VideoInfo& info) {
  const int bits = info.BitsPerComponent();
  for (const int plane : FormatSource::Planes(info)) {
    const bool chroma = plane == PLANAR_U || plane == PLANAR_V;
    const std::uint32_t expected = chroma ? 1u << (bits - 1) : 0;
    const BYTE* row = frame->GetReadPtr(plane);
    const int samples = frame->GetRowSize(plane) / info.ComponentSize();
    for (int y = 0; y < frame->GetHeight(plane); ++y, row += frame->GetPitch(plane)) {
      for (int x = 0; x < samples; ++x) {
        std::uint32_t sample = row[x * info.ComponentSize()];
        if (info.ComponentSize() == 2) {
          std::uint16_t wide = 0;
          std::memcpy(&wide, row + 2 * x, sizeof wide);
          sample = wide;
        }
        if (sample != expected) return false;
      }
    }
  }
  return true;
}

// The properties a frame of the comparison clip carries, read back.
struct ShownProperties {
  std::optional<std::int64_t> row, cost, frame, shift, sourceClip;
  std::optional<std::string> kind, side;
  friend bool operator==(const ShownProperties&, const ShownProperties&) = default;
};

template <typename Value>
void PrintField(std::ostream* out, const char* name, const std::optional<Value>& value) {
  *out << name << "=";
  if (value) {
    *out << *value;
  } else {
    *out << "(absent)";
  }
  *out << " ";
}

void PrintTo(const ShownProperties& shown, std::ostream* out) {
  PrintField(out, "row", shown.row);
  PrintField(out, "kind", shown.kind);
  PrintField(out, "side", shown.side);
  PrintField(out, "cost", shown.cost);
  PrintField(out, "frame", shown.frame);
  PrintField(out, "shift", shown.shift);
  PrintField(out, "source", shown.sourceClip);
}

void PrintTo(const Stamp& stamp, std::ostream* out) { *out << "frame " << stamp.frame << " of clip " << stamp.clip; }

std::optional<std::int64_t> IntProperty(const AVSMap* map, const char* key, IScriptEnvironment* env) {
  if (env->propGetType(map, key) != PROPTYPE_INT) return std::nullopt;
  int error = 0;
  return env->propGetInt(map, key, 0, &error);
}

// Text as VapourSynth has it: data marked as UTF-8.
std::optional<std::string> TextProperty(const AVSMap* map, const char* key, IScriptEnvironment* env) {
  if (env->propGetType(map, key) != PROPTYPE_DATA) return std::nullopt;
  int error = 0;
  if (env->propGetDataTypeHint(map, key, 0, &error) != PROPDATATYPEHINT_UTF8) return "(not marked as text)";
  const char* data = env->propGetData(map, key, 0, &error);
  return std::string(data, static_cast<std::size_t>(env->propGetDataSize(map, key, 0, &error)));
}

ShownProperties PropertiesOf(const PVideoFrame& frame, IScriptEnvironment* env) {
  const AVSMap* map = env->getFramePropsRO(frame);
  return {IntProperty(map, "CutweaveRow", env),   IntProperty(map, "CutweaveCost", env),
          IntProperty(map, "CutweaveFrame", env), IntProperty(map, "CutweaveShift", env),
          IntProperty(map, SourceProperty, env),  TextProperty(map, "CutweaveKind", env),
          TextProperty(map, "CutweaveSide", env)};
}

// What frame n must carry for rows `rows` over sources of these lengths, as
// the VapourSynth module labels its frames.
ShownProperties ExpectedProperties(std::span<const AlignmentRow> rows, int n, int firstFrames, int secondFrames) {
  const std::vector<AlignedPair> pairs = Pairs(rows);
  const ComparisonFrame pick = MapComparisonFrame(pairs, n);
  const AlignmentRow& row = rows[static_cast<std::size_t>(n / FramesPerPair)];
  ShownProperties expected;
  expected.row = n / FramesPerPair;
  expected.cost = row.cost;
  expected.kind = std::string(RowKindName(row.kind));
  expected.shift = Shift(row.pair);
  switch (pick.source) {
    case FrameSource::FirstClip:
      expected.side = "first";
      expected.frame = std::clamp(pick.frame, 0, firstFrames - 1);
      expected.sourceClip = 1;
      break;
    case FrameSource::SecondClip:
      expected.side = "second";
      expected.frame = std::clamp(pick.frame, 0, secondFrames - 1);
      expected.sourceClip = 2;
      break;
    case FrameSource::Blank: expected.side = "blank"; break;
  }
  return expected;
}

// A script environment with one of the modules loaded; every source made
// in it must be gone once the environment is.
class HostWithModule {
 public:
  explicit HostWithModule(const char* modulePath) : env_(CreateScriptEnvironment(AVISYNTH_INTERFACE_VERSION)) {
    env_->Invoke("LoadPlugin", AVSValue(modulePath));
    env_->AddFunction("FormatSource", "ii[pixel_type]s[fpsnum]i[fpsden]i", CreateFormatSource, nullptr);
  }
  HostWithModule(const HostWithModule&) = delete;
  HostWithModule& operator=(const HostWithModule&) = delete;
  ~HostWithModule() { env_->DeleteScriptEnvironment(); }

  IScriptEnvironment* Env() const { return env_; }
  PClip Eval(const std::string& script) const { return env_->Invoke("Eval", AVSValue(script.c_str())).AsClip(); }

  // The script error Eval of `script` raises, or nothing.
  std::optional<std::string> ErrorOf(const std::string& script) const {
    try {
      Eval(script);
    } catch (const AvisynthError& error) {
      return std::string(error.msg);
    }
    return std::nullopt;
  }

 private:
  IScriptEnvironment* env_;
};

class NativeModule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ExactTeardown) {
      ASSERT_EQ(liveNativeSources, 0);
    }
  }
  void TearDown() override {
    native_.reset();
    if (ExactTeardown) {
      EXPECT_EQ(liveNativeSources, 0) << "clips outlived the script environment";
    }
  }

  // Every frame of `clip` labelled as `rows` say, and showing the source
  // frame they name, or black.
  void ExpectLabelledFrames(const PClip& clip, std::span<const AlignmentRow> rows, int firstFrames,
                            int secondFrames) {
    const VideoInfo& info = clip->GetVideoInfo();
    const std::vector<AlignedPair> pairs = Pairs(rows);
    ASSERT_EQ(info.num_frames, ComparisonFrameCount(pairs));
    for (int n = 0; n < info.num_frames; ++n) {
      const PVideoFrame frame = clip->GetFrame(n, native_->Env());
      const ShownProperties expected = ExpectedProperties(rows, n, firstFrames, secondFrames);
      ASSERT_EQ(PropertiesOf(frame, native_->Env()), expected) << "frame " << n;
      if (expected.frame) {
        ASSERT_EQ(StampOf(frame, info), (Stamp{static_cast<std::int32_t>(*expected.frame),
                                               static_cast<int>(*expected.sourceClip)}))
            << "frame " << n;
      } else {
        ASSERT_TRUE(IsBlack(frame, info)) << "frame " << n;
      }
    }
  }

  ScratchDirectory scratch_;
  std::optional<HostWithModule> native_{std::in_place, CUTWEAVE_NATIVE_MODULE_PATH};
};

// Generated lists and costs, every fourth case by time with the second clip
// at 30000/1001 fps: the same call in both modules gives the same report
// bytes and the same visible bytes in every frame, and the native module's
// frames carry the rows' properties.
TEST_F(NativeModule, GivesThe25ModulesReportAndFramesWithPropertiesOnEveryFrame) {
  HostWithModule classic(CUTWEAVE_MODULE_PATH);
  std::mt19937 random(20270105);
  int framesCompared = 0;
  for (int index = 0; index < 40; ++index) {
    SCOPED_TRACE("case " + std::to_string(index));
    const int firstFrames = WriteRandomSceneList(random, "first.txt");
    const int secondFrames = WriteRandomSceneList(random, "second.txt");
    std::uniform_int_distribution<int> cost(-5, 80);
    const AlignmentCosts costs{cost(random), cost(random)};
    const bool byTime = index % 4 == 3;
    const std::string script =
        "Cutweave(\"first.txt\", \"second.txt\", FormatSource(1, " + std::to_string(firstFrames) +
        "), FormatSource(2, " + std::to_string(secondFrames) + (byTime ? ", fpsnum=30000, fpsden=1001" : "") +
        "), " + std::to_string(costs.skipcost) + ", mergecost=" + std::to_string(costs.mergecost) +
        (byTime ? ", bytime=true" : "") + ")";

    const PClip classicClip = classic.Eval(script);
    const std::string classicReport = ReadWholeFile(ReportFileName);
    std::filesystem::remove(ReportFileName);
    const PClip nativeClip = native_->Eval(script);
    ASSERT_EQ(ReadWholeFile(ReportFileName), classicReport);

    const VideoInfo& info = nativeClip->GetVideoInfo();
    ASSERT_EQ(info.num_frames, classicClip->GetVideoInfo().num_frames);
    for (int n = 0; n < info.num_frames; ++n) {
      ASSERT_EQ(VisibleBytes(nativeClip->GetFrame(n, native_->Env()), info),
                VisibleBytes(classicClip->GetFrame(n, classic.Env()), info))
          << "frame " << n;
      ++framesCompared;
    }
    // By frames the rows are the library's alignment; by time the 2.5
    // module's report, which the agreement above ties to these frames.
    if (!byTime) {
      ExpectLabelledFrames(nativeClip, Align(ReadScenes("first.txt"), ReadScenes("second.txt"), costs).rows,
                           firstFrames, secondFrames);
    }
  }
  RecordProperty("frames_compared", framesCompared);
}

// Lists with a skip, so that every pair has blank frames as well as source ones.
void WriteListsWithSkips() {
  WriteWholeFile("split.txt", "100 0 40\n");
  WriteWholeFile("whole.txt", "100 0\n");
}

TEST_F(NativeModule, ServesEveryPlanarFormatWithItsOwnBlack) {
  WriteListsWithSkips();
  const Alignment alignment = Align(ReadScenes("split.txt"), ReadScenes("whole.txt"), {20, 61});
  for (const char* format : {"yv12", "yuv420p10", "yuv422p12", "yuv444p16", "yv24", "rgbp8", "rgbp10", "rgbp16"}) {
    SCOPED_TRACE(format);
    const std::string source = std::string("\"") + format + "\"";
    const PClip clip = native_->Eval("Cutweave(\"split.txt\", \"whole.txt\", FormatSource(1, 100, " + source +
                                     "), FormatSource(2, 100, " + source + "), mergecost=61)");
    EXPECT_EQ(clip->GetVideoInfo().pixel_type, PixelTypeByName(format));
    ExpectLabelledFrames(clip, alignment.rows, 100, 100);
  }
}

// Refused when the script is built, before any report is written.
TEST_F(NativeModule, ClipsItCannotServeAreRefusedAtCreation) {
  WriteListsWithSkips();
  std::filesystem::create_directory("folder");
  const auto call = [](const std::string& first, const std::string& second, const std::string& more = "") {
    return "Cutweave(\"split.txt\", \"whole.txt\", " + first + ", " + second + more + ")";
  };
  const std::string served = "FormatSource(1, 100, \"yuv420p10\")";
  struct Refusal {
    const char* name;
    std::string script;
    std::string message;
  };
  const std::string formats = "Cutweave: the first clip must be planar YUV 4:2:0, 4:2:2 or 4:4:4 or planar RGB, of "
                              "8 to 16 bits and without alpha, not ";
  const Refusal refusals[] = {
      {"packed YUV", call("FormatSource(1, 100, \"yuy2\")", "FormatSource(2, 100, \"yuy2\")"),
       formats + "YUY2 8-bit 64x48; convert it first."},
      {"packed RGB", call("FormatSource(1, 100, \"rgb32\")", "FormatSource(2, 100, \"rgb32\")"),
       formats + "packed RGB 8-bit 64x48; convert it first."},
      {"greyscale", call("FormatSource(1, 100, \"y8\")", "FormatSource(2, 100, \"y8\")"),
       formats + "greyscale Y 8-bit 64x48; convert it first."},
      {"alpha", call("FormatSource(1, 100, \"yuva420\")", "FormatSource(2, 100, \"yuva420\")"),
       formats + "YUVA 4:2:0 8-bit 64x48; convert it first."},
      {"float", call("FormatSource(1, 100, \"yuv420ps\")", "FormatSource(2, 100, \"yuv420ps\")"),
       formats + "YUV 4:2:0 32-bit 64x48; convert it first."},
      {"4:1:1", call("FormatSource(1, 100, \"yv411\")", "FormatSource(2, 100, \"yv411\")"),
       formats + "YUV of other subsampling 8-bit 64x48; convert it first."},
      {"the second clip's depth", call(served, "FormatSource(2, 100, \"yv12\")"),
       "Cutweave: the second clip must have the first clip's format and size (YUV 4:2:0 10-bit 64x48), not YUV "
       "4:2:0 8-bit 64x48; convert or resize it first."},
      {"the second clip's size", call(served, "FormatSource(2, 100, \"yuv420p10\").Crop(0, 0, 32, 0)"),
       "Cutweave: the second clip must have the first clip's format and size (YUV 4:2:0 10-bit 64x48), not YUV "
       "4:2:0 10-bit 32x48; convert or resize it first."},
      {"an empty report name", call(served, "FormatSource(2, 100, \"yuv420p10\")", ", report=\"\""),
       "Cutweave: report must name a file."},
      {"a report over its own scene list", call(served, "FormatSource(2, 100, \"yuv420p10\")", ", report=\"split.txt\""),
       "Cutweave: report \"split.txt\" is the same file as first_scenes \"split.txt\", which the run would "
       "overwrite."},
      {"a cost past 32 bits", call(served, "FormatSource(2, 100, \"yuv420p10\")", ", skipcost=3000000000"),
       "Cutweave: skipcost 3000000000 is outside the range of 32-bit integers."},
      {"an empty timestamp file name", call(served, "FormatSource(2, 100, \"yuv420p10\")", ", firsttimestamps=\"\""),
       "Cutweave: firsttimestamps must name a file."},
      {"pictures by time", call(served, "FormatSource(2, 100, \"yuv420p10\")", ", pictures=true, bytime=true"),
       "Cutweave: pictures=true aligns by frame counts and cannot be combined with bytime or timestamp files."},
      {"a negative picture weight", call(served, "FormatSource(2, 100, \"yuv420p10\")", ", pictureweight=-1"),
       "Cutweave: pictureweight -1 lies outside 0 to 1000000."},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    EXPECT_EQ(native_->ErrorOf(refusal.script).value_or("(no error)"), refusal.message);
  }
  EXPECT_FALSE(std::filesystem::exists(ReportFileName)) << "a refused call wrote a report";

  const std::optional<std::string> unwritable =
      native_->ErrorOf(call(served, "FormatSource(2, 100, \"yuv420p10\")", ", report=\"folder\""));
  ASSERT_TRUE(unwritable);
  EXPECT_NE(unwritable->find("folder"), std::string::npos) << *unwritable;
}

// Two swapped scenes of equal length, the colour bars and their mirror
// image: with pictures=true both modules pair the one they can in order and
// leave the other one-sided, where lengths alone pair them crosswise.
TEST_F(NativeModule, WeighsThePicturesAsThe25ModuleDoes) {
  HostWithModule classic(CUTWEAVE_MODULE_PATH);
  WriteWholeFile("scenes.txt", "60 0 30\n");
  const std::string clips =
      "bars = ColorBars(64, 48, pixel_type=\"YV12\").Trim(0, 29)\n"
      "mirrored = bars.FlipHorizontal()\n";
  const std::string call = "Cutweave(\"scenes.txt\", \"scenes.txt\", bars + mirrored, mirrored + bars";
  static_cast<void>(native_->Eval(clips + call + ")"));
  EXPECT_EQ(ReadWholeFile(ReportFileName), "0...29\t0...29\t0\n30...59\t30...59\t0\n");
  static_cast<void>(native_->Eval(clips + call + ", pictures=true)"));
  const std::string byPictures = ReadWholeFile(ReportFileName);
  EXPECT_EQ(byPictures, "\t0...29\t\n0...29\t30...59\t30\n30...59\t\t\n");
  std::filesystem::remove(ReportFileName);
  static_cast<void>(classic.Eval(clips + call + ", pictures=true)"));
  EXPECT_EQ(ReadWholeFile(ReportFileName), byPictures);
}

TEST_F(NativeModule, WritesTheReportUnderTheNameTheCallGives) {
  WriteListsWithSkips();
  native_->Eval("Cutweave(\"split.txt\", \"whole.txt\", FormatSource(1, 100), FormatSource(2, 100), "
                "report=\"named.txt\")");
  EXPECT_EQ(ReadWholeFile("named.txt"), "0...99\t0...99\t0\n");
  EXPECT_FALSE(std::filesystem::exists(ReportFileName));
}

// Without report=, the report is "cutweave.txt", refused like a named one
// when the call reads that file, through a link too.
TEST_F(NativeModule, TheDefaultReportThatIsAnInputIsRefusedAndTheInputKept) {
  WriteListsWithSkips();
  WriteWholeFile(ReportFileName, "100 0 40\n");
  std::filesystem::create_symlink(ReportFileName, "link.txt");
  const std::string clips = "FormatSource(1, 100), FormatSource(2, 100)";
  const std::string overwrite = ", which the run would overwrite.";
  EXPECT_EQ(native_->ErrorOf("Cutweave(\"cutweave.txt\", \"whole.txt\", " + clips + ")").value_or("(no error)"),
            "Cutweave: report \"cutweave.txt\" is the same file as first_scenes \"cutweave.txt\"" + overwrite);
  EXPECT_EQ(native_->ErrorOf("Cutweave(\"split.txt\", \"whole.txt\", " + clips + ", firsttimestamps=\"link.txt\")")
                .value_or("(no error)"),
            "Cutweave: report \"cutweave.txt\" is the same file as firsttimestamps \"link.txt\"" + overwrite);
  EXPECT_EQ(ReadWholeFile(ReportFileName), "100 0 40\n");
  // Named elsewhere, the report leaves "cutweave.txt" to be read.
  native_->Eval("Cutweave(\"link.txt\", \"whole.txt\", " + clips + ", report=\"named.txt\")");
  EXPECT_EQ(ReadWholeFile("named.txt"), "0...99\t0...99\t0\n");
  EXPECT_EQ(ReadWholeFile(ReportFileName), "100 0 40\n");
}

// Prefetch(4) serves frames from four threads of the host. The first source
// frame asked for once the gate is armed waits for a second request to come
// in meanwhile, which only a clip served in parallel can make; every frame,
// in order and then in a random order, equals the one the clip gives
// without Prefetch.
TEST_F(NativeModule, PrefetchServesFramesInParallelAndTheSame) {
  std::mt19937 random(4);
  const int firstFrames = WriteRandomSceneList(random, "first.txt");
  const int secondFrames = WriteRandomSceneList(random, "second.txt");
  const std::string call = "Cutweave(\"first.txt\", \"second.txt\", FormatSource(1, " + std::to_string(firstFrames) +
                           ", \"yuv420p10\"), FormatSource(2, " + std::to_string(secondFrames) + ", \"yuv420p10\"))";
  const PClip plain = native_->Eval(call);
  const VideoInfo& info = plain->GetVideoInfo();
  std::vector<std::vector<BYTE>> expectedBytes;
  std::vector<ShownProperties> expectedProperties;
  for (int n = 0; n < info.num_frames; ++n) {
    const PVideoFrame frame = plain->GetFrame(n, native_->Env());
    expectedBytes.push_back(VisibleBytes(frame, info));
    expectedProperties.push_back(PropertiesOf(frame, native_->Env()));
  }

  const PClip prefetched = native_->Eval(call + ".Prefetch(4)");
  ASSERT_EQ(prefetched->GetVideoInfo().num_frames, info.num_frames);
  sourceGate.Arm();
  std::vector<int> order(static_cast<std::size_t>(info.num_frames));
  for (int round = 0; round < 2; ++round) {
    std::iota(order.begin(), order.end(), 0);
    if (round == 1) std::shuffle(order.begin(), order.end(), random);
    for (const int n : order) {
      const PVideoFrame served = prefetched->GetFrame(n, native_->Env());
      const auto index = static_cast<std::size_t>(n);
      ASSERT_EQ(VisibleBytes(served, info), expectedBytes[index]) << "frame " << n;
      ASSERT_EQ(PropertiesOf(served, native_->Env()), expectedProperties[index]) << "frame " << n;
    }
  }
  EXPECT_TRUE(sourceGate.Opened()) << "no two source frames were asked for at once";
}

// Called inside a frame request, where the references the 2.5 module lends
// the host are never given back: here each call's clip and its two sources
// go with the frame, leaving the ScriptClip's own source alone.
TEST_F(NativeModule, CallsInsideFrameRequestsLeaveNoClipAlive) {
  WriteListsWithSkips();
  PClip clip = native_->Eval(
      R"avs(FormatSource(3, 100).ScriptClip("""Cutweave("split.txt", "whole.txt", FormatSource(1, 100), FormatSource(2, 100))"""))avs");
  for (int n = 0; n < 40; ++n) {
    const PVideoFrame frame = clip->GetFrame(n, native_->Env());
    ASSERT_EQ(PropertiesOf(frame, native_->Env()).row, 0) << "frame " << n;
  }
  if (ExactTeardown) {
    EXPECT_EQ(liveNativeSources, 1);
  }
  clip = nullptr;
  if (ExactTeardown) {
    EXPECT_EQ(liveNativeSources, 0);
  }
}

// A comparison clip of comparison clips: every frame keeps its source's own
// properties but carries the outer clip's labels, the inner clip's
// CutweaveShift gone where the outer row has one side only.
TEST_F(NativeModule, AnOuterComparisonClipsLabelsReplaceTheInnerOnes) {
  WriteListsWithSkips();
  WriteWholeFile("eight.txt", "8 0\n");
  WriteWholeFile("one-seven.txt", "8 0 1\n");
  const PClip clip = native_->Eval(
      "inner = Cutweave(\"split.txt\", \"whole.txt\", FormatSource(1, 100), FormatSource(2, 100))\n"
      "Cutweave(\"eight.txt\", \"one-seven.txt\", inner, inner, skipcost=0)");
  const std::vector<AlignmentRow> rows = Align(ReadScenes("eight.txt"), ReadScenes("one-seven.txt"), {0, 25}).rows;
  ASSERT_EQ(rows.front().kind, RowKind::SecondOnly);  // the case needs rows with one side
  for (int n = 0; n < clip->GetVideoInfo().num_frames; ++n) {
    const ShownProperties shown = PropertiesOf(clip->GetFrame(n, native_->Env()), native_->Env());
    ShownProperties expected = ExpectedProperties(rows, n, 8, 8);
    // The inner clip's frames are those of its own sources, 1 and 2.
    if (expected.sourceClip) expected.sourceClip = shown.sourceClip;
    ASSERT_EQ(shown, expected) << "frame " << n;
    if (expected.frame) {
      ASSERT_TRUE(shown.sourceClip == 1 || shown.sourceClip == 2) << "frame " << n << " lost its source's property";
    }
  }
}

}  // namespace
}  // namespace cutweave::testing
