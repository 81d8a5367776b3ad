// Which files a contact sheet of many rows is written to, a page each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cutweave {

// A page holds this many lines of four cells (64 rows): 1,332 pixels by
// 1,864 at the default sample size, about 1.5 MB as PNG for video frames.
inline constexpr std::size_t SheetLinesPerPage = 16;

// The pages' files for a sheet of `rows` rows named `file`: `file` alone for
// one page; else `file` for the first and STEM-2.EXT, STEM-3.EXT, ... beside
// it for the others ("sheet.png", "sheet-2.png").
std::vector<std::string> SheetPageNames(const std::string& file, std::size_t rows);

}  // namespace cutweave
