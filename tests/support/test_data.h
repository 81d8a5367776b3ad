// Where the real test material is: the folder the build's cache variable CUTWEAVE_TEST_DATA_DIR names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cutweave::testing {

// `relative` within the test-data folder (testdata/real/... for real clips and lists).
inline std::filesystem::path TestDataPath(std::string_view relative) {
  return std::filesystem::path(CUTWEAVE_TEST_DATA_DIR) / relative;
}

// Why a test that needs `missing` is skipped without it.
inline std::string MissingTestData(const std::filesystem::path& missing) {
  return "no test material at " + missing.string() + " (CUTWEAVE_TEST_DATA_DIR names its folder)";
}

}  // namespace cutweave::testing
