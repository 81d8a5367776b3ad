// Opens a page in headless Chromium over its DevTools pipe and reports what the page did.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cutweave::testing {

// The installed Chromium program, if any.
std::optional<std::filesystem::path> FindChromium();

// What happened while a page loaded and while `expression` ran on it.
struct PageVisit {
  std::vector<std::string> errors;    // console errors, uncaught exceptions, failed loads, policy violations
  std::vector<std::string> requests;  // the URL of every request the page made, its own included
  nlohmann::json result;              // the value `expression` gave (awaited when it is a promise)
};

// Loads `page` (a file) in a fresh headless Chromium with its profile in
// `profile`, in a window `windowWidth` pixels wide (0: Chromium's own),
// waits for the load event, runs `expression` in the page and closes the
// browser. Throws std::runtime_error when Chromium cannot be started, closes
// its pipe before the visit is over, or the expression throws.
PageVisit VisitPage(const std::filesystem::path& chromium, const std::filesystem::path& page,
                    const std::string& expression, const std::filesystem::path& profile, int windowWidth = 0);

}  // namespace cutweave::testing
