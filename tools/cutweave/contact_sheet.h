// The contact sheet: one PNG picture of the whole alignment, a cell per row, for pasting where a page cannot go.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cutweave/alignment.h"
#include "host/plugin_interface.h"
#include "tools/cutweave/frame_pass.h"
#include "tools/cutweave/picture_marks.h"

namespace cutweave {

// The sheet's geometry for a number of rows and a sample size: under a
// header of SheetHeader pixels, cells of two samples side by side over a band
// in the row's kind colour with its number, kind and time, SheetColumns cells
// a line.
struct SheetLayout {
  int sampleWidth = 0;
  int sampleHeight = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int columns = 0;
  int lines = 0;
  int width = 0;
  int height = 0;
};

inline constexpr int SheetColumns = 4;
inline constexpr int SheetSampleWidth = 160;
inline constexpr int SheetGap = 4;
inline constexpr int SheetBand = 16;
// Above the cells: a line naming both clips, then the legend of the colours.
inline constexpr int SheetHeaderLine = 16;
inline constexpr int SheetHeader = 2 * SheetHeaderLine + SheetGap;

SheetLayout SheetLayoutFor(std::size_t rows, int sampleWidth, int sampleHeight);

// The band colours, as 8-bit RGB: a match, a merge, a scene in one clip only, a row marked for review.
inline constexpr unsigned SheetMatchColour = 0x1f6fb4;
inline constexpr unsigned SheetMergeColour = 0xe07b00;
inline constexpr unsigned SheetSkipColour = 0x8a55b5;
inline constexpr unsigned SheetReviewColour = 0xd62728;
// A side without a scene: a plain grey field.
inline constexpr unsigned SheetAbsentColour = 0x9a9a9a;

// What the sheet says besides its pictures: both clips' names for the
// header, and each row's time (where its scene starts, as H:MM:SS) for its
// band; a row without one shows none.
struct SheetLabels {
  std::string firstClip;
  std::string secondClip;
  std::vector<std::string> rowTimes;
};

// The sheet while the frame pass feeds it its samples: frames 8k + 1 and
// 8k + 5 of the rows' present sides.
class ContactSheet : public ServedFrameSink {
 public:
  // Draws the header (the clips' names and a legend of the colours) and the
  // bands (red also for a row with a picture mark in `checks`, none or one
  // per row), and writes the file.
  virtual void Finish(std::span<const RowPictureCheck> checks = {}, const SheetLabels& labels = {}) = 0;
};

// A sheet of the rows, to be written to `file`; the rows must outlive it. Its
// samples are scaled by libswscale and the picture coded by libavcodec, in
// the video module for the command. Throws std::runtime_error naming the
// file when the sheet would be too large.
std::unique_ptr<ContactSheet> NewContactSheet(const std::filesystem::path& file, const Alignment& summary,
                                              const VideoInfo& comparison, double pixelAspect);

// Writes the sheet of the rows as a PNG file: for row k, the comparison
// clip's frames 8k + 1 and 8k + 5 (a third into each side's scene) at
// SheetSampleWidth pixels wide in the display aspect (`pixelAspect` is the
// first clip's), a grey field for a side without a scene. The file is
// replaced whole or not at all; throws OutputFileError naming it when it
// cannot be written.
void WriteContactSheet(const std::filesystem::path& file, const Alignment& summary, const PClip& comparison,
                       IScriptEnvironment& env, double pixelAspect, const SheetLabels& labels = {});

}  // namespace cutweave
