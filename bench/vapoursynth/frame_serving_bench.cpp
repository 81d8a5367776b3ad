// Frames served per second by the comparison clip in each host, over sources that cost nothing.
//
// Both hosts get sources that hand out one ready frame, so that the figures
// are the cost of the comparison clip and of its host: the AviSynth plug-in
// in the project's host (a call of GetFrame per frame, on one thread), and
// the VapourSynth module in a VapourSynth core (each frame requested and
// handed on when ready, the core's cache off, so that every request reaches
// the module), synchronously from one thread or asynchronously with the
// core's thread pool kept busy.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

#include <VapourSynth4.h>

#include "host/plugin_interface.h"
#include "host/script_environment.h"

namespace cutweave {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;
constexpr int SourceFrames = 200000;

// Two scene lists of 2,000 scenes each (16,000 comparison frames) in the
// temporary folder, the second a jittered copy of the first.
struct SceneFiles {
  SceneFiles() {
    const auto folder = std::filesystem::temp_directory_path();
    first = (folder / "cutweave-bench-first.txt").string();
    second = (folder / "cutweave-bench-second.txt").string();
    report = (folder / "cutweave-bench-report.txt").string();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(20, 80);
    std::uniform_int_distribution<int> jitter(-2, 2);
    std::string firstList;
    std::string secondList;
    int firstFrame = 0;
    int secondFrame = 0;
    for (int k = 0; k < 2000; ++k) {
      firstList += " " + std::to_string(firstFrame);
      secondList += " " + std::to_string(secondFrame);
      const int scene = length(random);
      firstFrame += scene;
      secondFrame += scene + jitter(random);
    }
    std::ofstream(first) << firstFrame << firstList << "\n";
    std::ofstream(second) << secondFrame << secondList << "\n";
  }
  std::string first;
  std::string second;
  std::string report;
};

const SceneFiles& Files() {
  static const SceneFiles files;
  return files;
}

// An AviSynth source clip that hands out one frame made beforehand.
class ReadyFrameClip final : public IClip {
 public:
  explicit ReadyFrameClip(IScriptEnvironment& env) {
    vi_.width = Width;
    vi_.height = Height;
    vi_.pixel_type = VideoInfo::CS_YV12;
    vi_.fps_numerator = 25;
    vi_.num_frames = SourceFrames;
    frame_ = env.NewVideoFrame(vi_);
  }
  PVideoFrame GetFrame(int, IScriptEnvironment*) override { return frame_; }
  bool GetParity(int) override { return false; }
  void GetAudio(void*, std::int64_t, std::int64_t, IScriptEnvironment*) override {}
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

 private:
  VideoInfo vi_;
  PVideoFrame frame_;
};

void AviSynthPlugin(benchmark::State& state) {
  ScriptEnvironment env;
  env.LoadPlugin(CUTWEAVE_AVISYNTH_MODULE_PATH);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  PClip clip = Call(env, "Cutweave", {Files().first.c_str(), Files().second.c_str(), PClip(new ReadyFrameClip(env)),
                                      PClip(new ReadyFrameClip(env))})
                   .AsClip();
  std::filesystem::current_path(previous);
  const int frames = clip->GetVideoInfo().num_frames;
  int n = 0;
  for (auto _ : state) {
    PVideoFrame frame = clip->GetFrame(n, &env);
    benchmark::DoNotOptimize(frame.get());
    if (++n == frames) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// A VapourSynth core with the module loaded and the comparison clip of two
// blank clips that keep one frame; the core's cache of the clip is off.
class VapourSynthComparison {
 public:
  explicit VapourSynthComparison(int threads) {
    vsapi = getVapourSynthAPI(VAPOURSYNTH_API_VERSION);
    if (vsapi == nullptr) throw std::runtime_error("VapourSynth's library does not offer API 4.");
    core = vsapi->createCore(ccfDisableAutoLoading);
    vsapi->setThreadCount(threads, core);
    VSMap* arguments = vsapi->createMap();
    // An installed module is loaded from the plug-in folder already.
    if (vsapi->getPluginByNamespace("cutweave", core) == nullptr) {
      vsapi->mapSetData(arguments, "path", CUTWEAVE_VAPOURSYNTH_MODULE_PATH, -1, dtUtf8, maReplace);
      vsapi->freeMap(Check(vsapi->invoke(vsapi->getPluginByNamespace("std", core), "LoadPlugin", arguments)));
      vsapi->clearMap(arguments);
    }
    vsapi->mapSetInt(arguments, "width", Width, maReplace);
    vsapi->mapSetInt(arguments, "height", Height, maReplace);
    vsapi->mapSetInt(arguments, "format", pfYUV420P8, maReplace);
    vsapi->mapSetInt(arguments, "length", SourceFrames, maReplace);
    vsapi->mapSetInt(arguments, "keep", 1, maReplace);
    VSMap* blank = Check(vsapi->invoke(vsapi->getPluginByNamespace("std", core), "BlankClip", arguments));
    source = vsapi->mapGetNode(blank, "clip", 0, nullptr);
    vsapi->freeMap(blank);
    vsapi->clearMap(arguments);
    vsapi->mapSetNode(arguments, "first", source, maReplace);
    vsapi->mapSetNode(arguments, "second", source, maReplace);
    vsapi->mapSetData(arguments, "first_scenes", Files().first.c_str(), -1, dtUtf8, maReplace);
    vsapi->mapSetData(arguments, "second_scenes", Files().second.c_str(), -1, dtUtf8, maReplace);
    vsapi->mapSetData(arguments, "report", Files().report.c_str(), -1, dtUtf8, maReplace);
    VSMap* result = Check(vsapi->invoke(vsapi->getPluginByNamespace("cutweave", core), "Cutweave", arguments));
    vsapi->freeMap(arguments);
    clip = vsapi->mapGetNode(result, "clip", 0, nullptr);
    vsapi->freeMap(result);
    vsapi->setCacheMode(clip, cmForceDisable);
    vsapi->setCacheMode(source, cmForceDisable);
    frames = vsapi->getVideoInfo(clip)->numFrames;
  }
  ~VapourSynthComparison() {
    vsapi->freeNode(clip);
    vsapi->freeNode(source);
    vsapi->freeCore(core);
  }

  const VSAPI* vsapi = nullptr;
  VSCore* core = nullptr;
  VSNode* source = nullptr;  // the blank clip both sides show
  VSNode* clip = nullptr;
  int frames = 0;

 private:
  VSMap* Check(VSMap* result) const {
    if (const char* error = vsapi->mapGetError(result)) {
      const std::string message = error;
      vsapi->freeMap(result);
      throw std::runtime_error(message);
    }
    return result;
  }
};

// Frames asked for one at a time from one thread, as a host program asks:
// of the comparison clip, or of its source clip alone, which is what
// VapourSynth itself costs a frame without the comparison clip in between.
void VapourSynthOneThread(benchmark::State& state, bool sourceAlone) {
  VapourSynthComparison comparison(1);
  VSNode* node = sourceAlone ? comparison.source : comparison.clip;
  int n = 0;
  for (auto _ : state) {
    const VSFrame* frame = comparison.vsapi->getFrame(n, node, nullptr, 0);
    benchmark::DoNotOptimize(frame);
    comparison.vsapi->freeFrame(frame);
    if (++n == comparison.frames) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Keeps a fixed number of asynchronous requests in flight, as vspipe does.
class RequestWindow {
 public:
  RequestWindow(const VapourSynthComparison& comparison, int window) : comparison_(comparison), window_(window) {}

  void Request(int n) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return inFlight_ < window_; });
    ++inFlight_;
    lock.unlock();
    comparison_.vsapi->getFrameAsync(n, comparison_.clip, &RequestWindow::Done, this);
  }

  void Drain() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return inFlight_ == 0; });
  }

 private:
  static void VS_CC Done(void* userData, const VSFrame* frame, int, VSNode*, const char*) {
    auto& self = *static_cast<RequestWindow*>(userData);
    self.comparison_.vsapi->freeFrame(frame);
    std::lock_guard lock(self.mutex_);
    --self.inFlight_;
    self.done_.notify_all();
  }

  const VapourSynthComparison& comparison_;
  const int window_;
  std::mutex mutex_;
  std::condition_variable done_;
  int inFlight_ = 0;
};

void VapourSynthModuleThreadPool(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  VapourSynthComparison comparison(threads);
  RequestWindow window(comparison, 2 * threads);
  int n = 0;
  for (auto _ : state) {
    window.Request(n);
    if (++n == comparison.frames) n = 0;
  }
  window.Drain();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(AviSynthPlugin);
BENCHMARK_CAPTURE(VapourSynthOneThread, SourceAlone, true)->UseRealTime();
BENCHMARK_CAPTURE(VapourSynthOneThread, Module, false)->UseRealTime();
BENCHMARK(VapourSynthModuleThreadPool)->Arg(1)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace
}  // namespace cutweave

BENCHMARK_MAIN();
