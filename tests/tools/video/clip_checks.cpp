// Reads stamps, hashes and differences from the frames of a clip under test.
#include "tests/tools/video/clip_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/support/frame_stamp.h"

namespace cutweave::testing {

std::string ScratchFile(const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps builds that run the same test at the same time apart.
  std::string folder = std::string("cutweave-video-") + test->test_suite_name() + "-" + test->name() + "-" +
                       std::to_string(::getpid());
  for (char& c : folder) {
    if (c == '/') c = '_';
  }
  const auto directory = std::filesystem::path(::testing::TempDir()) / folder;
  std::filesystem::create_directories(directory);
  return (directory / name).string();
}

std::optional<int> StampOf(const PVideoFrame& frame) {
  return ReadFrameStamp(frame->GetReadPtr(PLANAR_Y), frame->GetPitch(PLANAR_Y), frame->GetRowSize(PLANAR_Y),
                        frame->GetHeight(PLANAR_Y));
}

std::uint64_t PictureHash(const VideoFrame& frame) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
    for (int y = 0; y < frame.GetHeight(plane); ++y) {
      const BYTE* row = frame.GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * frame.GetPitch(plane);
      for (int x = 0; x < frame.GetRowSize(plane); ++x) {
        hash = (hash ^ row[x]) * 1099511628211u;
      }
    }
  }
  return hash;
}

double MeanLumaDifference(const VideoFrame& a, const VideoFrame& b) {
  std::int64_t total = 0;
  const int width = a.GetRowSize(PLANAR_Y);
  const int height = a.GetHeight(PLANAR_Y);
  for (int y = 0; y < height; ++y) {
    const BYTE* rowA = a.GetReadPtr(PLANAR_Y) + static_cast<std::ptrdiff_t>(y) * a.GetPitch(PLANAR_Y);
    const BYTE* rowB = b.GetReadPtr(PLANAR_Y) + static_cast<std::ptrdiff_t>(y) * b.GetPitch(PLANAR_Y);
    for (int x = 0; x < width; ++x) total += std::abs(rowA[x] - rowB[x]);
  }
  return static_cast<double>(total) / (static_cast<double>(width) * height);
}

double MeanOfPlane(const VideoFrame& frame, int plane) {
  std::int64_t total = 0;
  for (int y = 0; y < frame.GetHeight(plane); ++y) {
    const BYTE* row = frame.GetReadPtr(plane) + static_cast<std::ptrdiff_t>(y) * frame.GetPitch(plane);
    for (int x = 0; x < frame.GetRowSize(plane); ++x) total += row[x];
  }
  return static_cast<double>(total) / (static_cast<double>(frame.GetRowSize(plane)) * frame.GetHeight(plane));
}

}  // namespace cutweave::testing
