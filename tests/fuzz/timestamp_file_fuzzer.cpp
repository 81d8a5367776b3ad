// Fuzz target: the Matroska timestamp-file reader on arbitrary bytes. It refuses with a TimingError or gives
// frame starts that increase, one per data line of a v2 file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "cutweave/frame_timing.h"
#include "cutweave/timestamp_file.h"
#include "tests/fuzz/fuzz_target.h"

namespace cutweave::fuzz {
namespace {

bool Earlier(const ExactSeconds& a, const ExactSeconds& b) {
  __extension__ using Wide = __int128;
  return Wide{a.numerator} * b.denominator < Wide{b.numerator} * a.denominator;
}

const std::string& InputFile() {
  static const std::string name =
      (std::filesystem::temp_directory_path() / ("cutweave-timestamps-fuzz-" + std::to_string(getpid()) + ".txt"))
          .string();
  return name;
}

}  // namespace
}  // namespace cutweave::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cutweave;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(fuzz::InputFile(), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  try {
    const FrameTiming timing = ReadTimestampFile(fuzz::InputFile());
    const std::int64_t bounds = timing.CoveredBounds();
    fuzz::Check(bounds == -1 || bounds >= 3, "timestamps cover fewer than two frames");
    // Rates cover every frame; look at the first few there, at every bound of timestamps (a few thousand at most here).
    const std::int64_t last = bounds == -1 ? 64 : bounds - 1;
    for (std::int64_t frame = 1; frame <= last; ++frame) {
      fuzz::Check(fuzz::Earlier(timing.Start(frame - 1, "x"), timing.Start(frame, "x")), "frame starts do not increase");
    }
  } catch (const TimingError&) {
  }
  std::filesystem::remove(fuzz::InputFile());
  return 0;
}
