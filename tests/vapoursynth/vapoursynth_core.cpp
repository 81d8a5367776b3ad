// The VapourSynth test host: a core, its calls and a stamped source clip registered by the test itself.
#include "tests/vapoursynth/vapoursynth_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

namespace cutweave::testing {
namespace {

// Bytes 0 to 3: the frame number, little-endian; byte 4: the clip; byte 5:
// this marker, so that a blank or foreign frame reads as unstamped.
constexpr std::size_t StampBytes = 6;
constexpr std::uint8_t StampMarker = 0xC5;
// Differs from both 0 and 128, so no filled plane can be taken for part of a blank frame.
constexpr std::uint8_t SourceFill = 77;

struct StampedSource {
  int clip = 0;
  VSVideoInfo info{};
  // Frame n's duration is (*durations)[n % size]; none for an empty cycle;
  // the rate's for a clip of constant rate without a cycle.
  std::optional<std::vector<FrameDuration>> durations;
};

std::optional<FrameDuration> StatedDuration(int n, const StampedSource& source) {
  if (!source.durations) {
    if (source.info.fpsNum <= 0) return std::nullopt;
    return FrameDuration{source.info.fpsDen, source.info.fpsNum};
  }
  if (source.durations->empty()) return std::nullopt;
  return (*source.durations)[static_cast<std::size_t>(n) % source.durations->size()];
}

const VSFrame* VS_CC GetStampedFrame(int n, int activationReason, void* instanceData, void** /*frameData*/,
                                     VSFrameContext* /*frameCtx*/, VSCore* core, const VSAPI* vsapi) {
  if (activationReason != arInitial) return nullptr;
  const auto& source = *static_cast<const StampedSource*>(instanceData);
  VSFrame* frame = vsapi->newVideoFrame(&source.info.format, source.info.width, source.info.height, nullptr, core);
  for (int plane = 0; plane < source.info.format.numPlanes; ++plane) {
    std::uint8_t* row = vsapi->getWritePtr(frame, plane);
    const std::ptrdiff_t stride = vsapi->getStride(frame, plane);
    const auto bytes = static_cast<std::size_t>(vsapi->getFrameWidth(frame, plane) * source.info.format.bytesPerSample);
    for (int y = 0; y < vsapi->getFrameHeight(frame, plane); ++y, row += stride) std::memset(row, SourceFill, bytes);
  }
  const auto number = static_cast<std::uint32_t>(n);
  const std::uint8_t stamp[StampBytes] = {static_cast<std::uint8_t>(number),       static_cast<std::uint8_t>(number >> 8),
                                          static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24),
                                          static_cast<std::uint8_t>(source.clip), StampMarker};
  std::memcpy(vsapi->getWritePtr(frame, 0), stamp, StampBytes);
  if (const std::optional<FrameDuration> stated = StatedDuration(n, source)) {
    VSMap* properties = vsapi->getFramePropertiesRW(frame);
    vsapi->mapSetInt(properties, "_DurationNum", stated->numerator, maReplace);
    vsapi->mapSetInt(properties, "_DurationDen", stated->denominator, maReplace);
  }
  return frame;
}

void VS_CC FreeStampedSource(void* instanceData, VSCore* /*core*/, const VSAPI* /*vsapi*/) {
  delete static_cast<StampedSource*>(instanceData);
}

// A configuration that keeps the core from loading the plug-ins installed
// on the machine, among them perhaps an installed Cutweave module.
void UseTestConfiguration() {
  // The static runs setenv once per process, however many cores the tests create.
  static const bool configured = [] {
    return ::setenv("XDG_CONFIG_HOME", CUTWEAVE_VAPOURSYNTH_CONFIG_HOME, 1) == 0;
  }();
  ASSERT_TRUE(configured);
}

}  // namespace

VapourSynthMap::VapourSynthMap(const VSAPI* vsapi) : map_(vsapi->createMap()), vsapi_(vsapi) {}

// The source is left with a null map, which its destructor skips, so the map is freed once.
VapourSynthMap::VapourSynthMap(VapourSynthMap&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)), vsapi_(other.vsapi_) {}

VapourSynthMap::~VapourSynthMap() {
  if (map_ != nullptr) vsapi_->freeMap(map_);
}

VapourSynthMap& VapourSynthMap::Set(const char* key, std::int64_t value) {
  vsapi_->mapSetInt(map_, key, value, maReplace);
  return *this;
}

VapourSynthMap& VapourSynthMap::Set(const char* key, const std::string& text) {
  // The length is passed explicitly, so an empty text is stored as an empty value and still counts
  // as given.
  vsapi_->mapSetData(map_, key, text.data(), static_cast<int>(text.size()), dtUtf8, maReplace);
  return *this;
}

VapourSynthMap& VapourSynthMap::Set(const char* key, VSNode* node) {
  vsapi_->mapSetNode(map_, key, node, maReplace);
  return *this;
}

std::optional<std::string> VapourSynthMap::Error() const {
  const char* error = vsapi_->mapGetError(map_);
  if (error == nullptr) return std::nullopt;
  // Copied, because the text belongs to the map and Error is often called on a temporary one.
  return std::string(error);
}

VapourSynthCore::VapourSynthCore(int threads) {
  // Must come before createCore, so that the configuration directory is already set when the core
  // starts.
  UseTestConfiguration();
  vsapi_ = getVapourSynthAPI(VAPOURSYNTH_API_VERSION);
  if (vsapi_ == nullptr) throw std::runtime_error("VapourSynth's library does not offer API 4.");
  core_ = vsapi_->createCore(ccfDisableAutoLoading);
  // Zero or a negative count leaves the core's own choice of threads.
  if (threads > 0) vsapi_->setThreadCount(threads, core_);
}

// Nodes and frames taken from this core must be released first, so owners declare them after it.
VapourSynthCore::~VapourSynthCore() { vsapi_->freeCore(core_); }

std::optional<std::string> VapourSynthCore::LoadPlugin(const std::string& path) {
  VapourSynthMap arguments = Arguments();
  arguments.Set("path", path);
  return Invoke("std", "LoadPlugin", arguments).Error();
}

VapourSynthMap VapourSynthCore::Invoke(const char* pluginNamespace, const char* function,
                                       const VapourSynthMap& arguments) const {
  VSPlugin* plugin = vsapi_->getPluginByNamespace(pluginNamespace, core_);
  if (plugin == nullptr) {
    // A missing plug-in is reported as an error map, so callers check Error() the same way as for
    // a failed call.
    VapourSynthMap missing(vsapi_);
    vsapi_->mapSetError(missing.Get(), (std::string("no plug-in with the namespace ") + pluginNamespace).c_str());
    return missing;
  }
  return VapourSynthMap(vsapi_->invoke(plugin, function, arguments.Get()), vsapi_);
}

vapoursynth::NodeReference VapourSynthCore::StampedClip(int clip, int frames, int format, int width,
                                                        int height) const {
  VSVideoInfo info{};
  vsapi_->getVideoFormatByID(&info.format, static_cast<std::uint32_t>(format), core_);
  info.fpsNum = 25;
  info.fpsDen = 1;
  info.width = width;
  info.height = height;
  info.numFrames = frames;
  return MakeStampedClip(clip, info);
}

vapoursynth::NodeReference VapourSynthCore::StampedClipAtRate(int clip, int frames, std::int64_t fpsNum,
                                                              std::int64_t fpsDen) const {
  return MakeStampedClip(clip, InfoAtRate(frames, fpsNum, fpsDen));
}

vapoursynth::NodeReference VapourSynthCore::StampedClipWithDurations(int clip, int frames, std::int64_t fpsNum,
                                                                     std::int64_t fpsDen,
                                                                     std::vector<FrameDuration> cycle) const {
  return MakeStampedClip(clip, InfoAtRate(frames, fpsNum, fpsDen), std::move(cycle));
}

VSVideoInfo VapourSynthCore::InfoAtRate(int frames, std::int64_t fpsNum, std::int64_t fpsDen) const {
  VSVideoInfo info{};
  vsapi_->getVideoFormatByID(&info.format, pfYUV420P8, core_);
  info.fpsNum = fpsNum;
  info.fpsDen = fpsDen;
  info.width = 64;
  info.height = 32;
  info.numFrames = frames;
  return info;
}

vapoursynth::NodeReference VapourSynthCore::MakeStampedClip(int clip, const VSVideoInfo& info,
                                                            std::optional<std::vector<FrameDuration>> cycle) const {
  if (clip < 1 || clip > 255) throw std::invalid_argument("a stamped clip's id must be 1 to 255");
  auto source = std::make_unique<StampedSource>();
  source->clip = clip;
  source->info = info;
  source->durations = std::move(cycle);
  VSNode* node = vsapi_->createVideoFilter2("StampedSource", &source->info, GetStampedFrame, FreeStampedSource,
                                            fmParallel, nullptr, 0, source.get(), core_);
  if (node != nullptr) source.release();
  return vapoursynth::NodeReference(node, vapoursynth::NodeRelease{vsapi_});
}

vapoursynth::FrameReference VapourSynthCore::GetFrame(VSNode* node, int n) const {
  char error[1024] = "";
  const VSFrame* frame = vsapi_->getFrame(n, node, error, sizeof error);
  // Records the failure without stopping, so the caller receives an empty reference and must test
  // it before use.
  EXPECT_NE(frame, nullptr) << "frame " << n << ": " << error;
  return vapoursynth::FrameReference(frame, vapoursynth::FrameRelease{vsapi_});
}

vapoursynth::NodeReference VapourSynthCore::ClipOf(const VapourSynthMap& result) const {
  int error = 0;
  VSNode* node = vsapi_->mapGetNode(result.Get(), "clip", 0, &error);
  // A map that holds an error or has no clip key gives an empty reference.
  return vapoursynth::NodeReference(error == 0 ? node : nullptr, vapoursynth::NodeRelease{vsapi_});
}

std::optional<SourceStamp> StampOf(const VSFrame* frame, const VSAPI* vsapi) {
  // Checked before reading, so that the six stamp bytes lie within the row.
  if (vsapi->getFrameWidth(frame, 0) < static_cast<int>(StampBytes)) return std::nullopt;
  const std::uint8_t* bytes = vsapi->getReadPtr(frame, 0);
  if (bytes[5] != StampMarker) return std::nullopt;
  // Each byte is widened before its shift, so a high top byte does not run into the sign bit of an
  // int.
  const std::uint32_t number = bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
                               (std::uint32_t{bytes[3]} << 24);
  return SourceStamp{bytes[4], static_cast<std::int32_t>(number)};
}

bool IsBlankFrame(const VSFrame* frame, const VSAPI* vsapi) {
  const VSVideoFormat& format = *vsapi->getVideoFrameFormat(frame);
  for (int plane = 0; plane < format.numPlanes; ++plane) {
    const std::uint8_t value = plane == 0 ? 0 : 128;
    const std::uint8_t* row = vsapi->getReadPtr(frame, plane);
    // Counts samples and is used as a byte count, so the comparison is meant for 8-bit formats.
    // Padding beyond the width is not examined.
    const auto width = static_cast<std::size_t>(vsapi->getFrameWidth(frame, plane));
    for (int y = 0; y < vsapi->getFrameHeight(frame, plane); ++y, row += vsapi->getStride(frame, plane)) {
      if (std::any_of(row, row + width, [value](std::uint8_t byte) { return byte != value; })) return false;
    }
  }
  return true;
}

}  // namespace cutweave::testing
