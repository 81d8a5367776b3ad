// The YUV4MPEG2 header, frame and plane writing, and the checks that keep the stream sound.
#include "tools/cutweave/y4m_writer.h"

#include <cstring>
#include <string_view>

#include "host/video_frames.h"
#include "tools/common/output_target.h"
#include "tools/cutweave/command_error.h"

namespace cutweave {
namespace {

constexpr std::string_view kFrameTag = "FRAME\n";
constexpr BYTE kNeutralChroma = 128;

// Y4M's 4:2:0 chroma planes cover odd edges, so they are half the picture
// rounded up; the host's are half rounded down. WritePlane pads the difference.
int StreamChromaSize(int lumaSize) { return lumaSize / 2 + lumaSize % 2; }

std::string PlaneSizes(int lumaWidth, int lumaHeight, int chromaWidth, int chromaHeight) {
  const std::string chroma = std::to_string(chromaWidth) + " x " + std::to_string(chromaHeight);
  return std::to_string(lumaWidth) + " x " + std::to_string(lumaHeight) + ", " + chroma + " and " + chroma;
}

std::string FramePlaneSizes(const VideoFrame& frame) {
  std::string sizes;
  for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
    if (!sizes.empty()) sizes += plane == PLANAR_V ? " and " : ", ";
    sizes += std::to_string(frame.GetRowSize(plane)) + " x " + std::to_string(frame.GetHeight(plane));
  }
  return sizes;
}

}  // namespace

Y4mWriter::Y4mWriter(const std::string& path) : out_(OpenOutput(path)) {}

void Y4mWriter::WriteHeader(const VideoInfo& vi, int aspectNumerator, int aspectDenominator) {
  if (!vi.IsYV12())
    throw CommandError("Y4M output takes YV12 or I420 frames, not " + PixelTypeName(vi.pixel_type) + ".");
  if (vi.width < 1 || vi.height < 1 || vi.fps_numerator == 0 || vi.fps_denominator == 0)
    throw CommandError("A clip of " + std::to_string(vi.width) + " x " + std::to_string(vi.height) + " at " +
                       std::to_string(vi.fps_numerator) + "/" + std::to_string(vi.fps_denominator) +
                       " frames a second cannot be written as Y4M.");
  width_ = vi.width;
  height_ = vi.height;
  // A square or unknown pixel stays A0:0, so such streams keep their bytes;
  // JPEG chroma siting, Y4M's meaning of plain 4:2:0.
  const bool shaped = aspectNumerator > 0 && aspectDenominator > 0 && aspectNumerator != aspectDenominator;
  const std::string aspect = shaped ? std::to_string(aspectNumerator) + ":" + std::to_string(aspectDenominator) : "0:0";
  const std::string header = "YUV4MPEG2 W" + std::to_string(width_) + " H" + std::to_string(height_) + " F" +
                             std::to_string(vi.fps_numerator) + ":" + std::to_string(vi.fps_denominator) + " Ip A" +
                             aspect + " C420jpeg\n";
  Write(header.data(), header.size());
}

void Y4mWriter::WriteFrame(const VideoFrame& frame, int frameNumber) {
  const bool fits = frame.GetRowSize(PLANAR_Y) == width_ && frame.GetHeight(PLANAR_Y) == height_ &&
                    frame.GetRowSize(PLANAR_U) == width_ / 2 && frame.GetHeight(PLANAR_U) == height_ / 2 &&
                    frame.GetRowSize(PLANAR_V) == width_ / 2 && frame.GetHeight(PLANAR_V) == height_ / 2;
  if (!fits)
    throw CommandError("Frame " + std::to_string(frameNumber) + " has planes of " + FramePlaneSizes(frame) +
                       " bytes, but the stream's frames have " +
                       PlaneSizes(width_, height_, width_ / 2, height_ / 2) + ".");
  Write(kFrameTag.data(), kFrameTag.size());
  WritePlane(frame, PLANAR_Y, width_, height_);
  WritePlane(frame, PLANAR_U, StreamChromaSize(width_), StreamChromaSize(height_));
  WritePlane(frame, PLANAR_V, StreamChromaSize(width_), StreamChromaSize(height_));
}

void Y4mWriter::Close() { out_.Commit(); }

void Y4mWriter::Write(const void* data, std::size_t size) {
  out_.Write(std::string_view(static_cast<const char*>(data), size));
}

// Rows of the frame go out as they are; a stream plane wider or taller than
// the frame's (odd sizes, chroma only) repeats the last column and row.
void Y4mWriter::WritePlane(const VideoFrame& frame, int plane, int planeWidth, int planeHeight) {
  const int rowSize = frame.GetRowSize(plane);
  const int rows = frame.GetHeight(plane);
  const auto streamRow = static_cast<std::size_t>(planeWidth);
  for (int y = 0; y < planeHeight; ++y) {
    const int sourceRow = y < rows ? y : rows - 1;
    const BYTE* row = sourceRow < 0 ? nullptr
                                    : frame.GetReadPtr(plane) + static_cast<std::ptrdiff_t>(sourceRow) * frame.GetPitch(plane);
    if (rowSize == planeWidth && row != nullptr) {
      Write(row, streamRow);
      continue;
    }
    padded_.assign(streamRow, row != nullptr && rowSize > 0 ? row[rowSize - 1] : kNeutralChroma);
    if (row != nullptr) std::memcpy(padded_.data(), row, static_cast<std::size_t>(rowSize));
    Write(padded_.data(), streamRow);
  }
}

}  // namespace cutweave
