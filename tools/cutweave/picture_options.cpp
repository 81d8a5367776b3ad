// Parsing and checking --pictures and --picture-weight.
#include "tools/cutweave/picture_options.h"

#include <charconv>
#include <variant>

#include "cutweave/pictures.h"
#include "support/quoting.h"
#include "tools/cutweave/command_line.h"

namespace cutweave {
namespace {

// More than a few seconds either way is no refinement of a shift, and every
// frame searched is decoded.
constexpr int MaxRefineFrames = 250;

// Decimal digits only, from 0 to `most`.
int ParseCount(const std::string& option, const std::string& text, int most) {
  int value = -1;
  const char* end = text.data() + text.size();
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const auto result =
      digits ? std::from_chars(text.data(), end, value) : std::from_chars_result{end, std::errc::invalid_argument};
  if (result.ec != std::errc() || result.ptr != end || value > most)
    throw CLI::ValidationError(option, Quoted(text) + " is not a whole number from 0 to " + std::to_string(most) + ".");
  return value;
}

}  // namespace

void AddPictureOptions(CLI::App& app, CutweaveOptions& options, PictureOptionTexts& texts) {
  app.add_flag("--pictures", options.pictures,
               "Weigh the pictures too: the middle frame of every scene of each clip is decoded and compared (a "
               "distance of 0 for the same shot, about 50 for unrelated pictures), and a match or merge costs the "
               "weight times (distance - 15) more, so that alike pictures pair and unlike ones part; needs video "
               "files as both clips and --align-by frames");
  app.add_option(
         "--picture-weight", texts.weight,
         "With --pictures, what one step of picture distance costs (default: " + std::to_string(DefaultPictureWeight) +
             ", chosen on generated pairs with swapped, replaced and trimmed scenes)")
      ->type_name("N");
  app.add_option("--refine", texts.refine,
                 "With --pictures and --map or --html, the frames searched around each match's shift, beyond its length "
                 "difference, for the shift at which the frames of its head and tail look most alike: the map's "
                 "refined_shift, head_trim and tail_trim (default: " +
                     std::to_string(DefaultRefineFrames) + ")")
      ->type_name("N");
}

void ReadPictureOptions(const PictureOptionTexts& texts, CutweaveOptions& options) {
  if (texts.weight) options.pictureWeight = ParseCount("--picture-weight", *texts.weight, MaxPictureWeight);
  if (texts.refine) options.refineFrames = ParseCount("--refine", *texts.refine, MaxRefineFrames);
  if (!options.pictures) {
    if (texts.weight) throw CLI::ValidationError("--picture-weight", "a picture weight is used only with --pictures.");
    if (texts.refine) throw CLI::ValidationError("--refine", "frame-exact shifts are searched only with --pictures.");
    return;
  }
  for (const auto& [clip, option] :
       {std::pair{&options.firstClip, "--first-clip"}, std::pair{&options.secondClip, "--second-clip"}}) {
    if (!std::holds_alternative<VideoFileSource>(*clip))
      throw CLI::ValidationError("--pictures", std::string("the pictures come from video files, and ") + option +
                                                   " is a test pattern; name a video file as each clip.");
  }
  if (options.alignByTime || options.alignByAuto)
    throw CLI::ValidationError("--pictures",
                               "the pictures weigh scenes by frame counts and cannot be combined with --align-by " +
                                   std::string(options.alignByTime ? "time." : "auto."));
}

}  // namespace cutweave
