// The names of a contact sheet's pages.
#include "tools/cutweave/sheet_pages.h"

#include <algorithm>
#include <filesystem>

#include "tools/cutweave/contact_sheet.h"

namespace cutweave {

std::vector<std::string> SheetPageNames(const std::string& file, std::size_t rows) {
  const std::size_t lines = std::max<std::size_t>(1, (rows + SheetColumns - 1) / SheetColumns);
  const std::size_t pages = (lines + SheetLinesPerPage - 1) / SheetLinesPerPage;
  std::vector<std::string> names{file};
  const std::filesystem::path path(file);
  for (std::size_t page = 2; page <= pages; ++page) {
    names.push_back((path.parent_path() / (path.stem().string() + "-" + std::to_string(page) + path.extension().string()))
                        .string());
  }
  return names;
}

}  // namespace cutweave
