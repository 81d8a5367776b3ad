// The command's options of the alignment that weighs the pictures: --pictures, --picture-weight, --refine.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace cutweave {

struct CutweaveOptions;

// What the options ask for, as given on the command line.
struct PictureOptionTexts {
  std::optional<std::string> weight;
  std::optional<std::string> refine;
};

// Adds --pictures, --picture-weight and --refine to `app`, --pictures into `options`.
void AddPictureOptions(CLI::App& app, CutweaveOptions& options, PictureOptionTexts& texts);

// Reads the given texts into `options` and checks that they fit together:
// the weight and the refinement only with --pictures, --pictures only with
// video files as both clips and alignment by frames. Throws
// CLI::ValidationError naming the option at fault.
void ReadPictureOptions(const PictureOptionTexts& texts, CutweaveOptions& options);

}  // namespace cutweave
