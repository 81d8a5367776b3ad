// The move codes of every cell of a table, packed two to a byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "align/move.h"

namespace cutweave {

// Cell (c, r) keeps its code in byte r * RowStride() + c / 2: the low nibble
// for even c, the high one for odd c. Each row starts on a byte so that a
// row's codes can be written whole; a little slack after the last row lets a
// vectorised writer store a full block past the end of a row (the next row
// rewrites those bytes, the last one spills into the slack).
//
// A row's codes take RowCodeBytes(); the stride is that, unless it is a
// multiple of PaddedStrideMultiple, when it is PaddingBytes more. Rows a
// power of two apart fall into the same few cache sets, and the fill writes
// 32 rows at once: the largest table's rows, 16 KiB apart, filled half as
// slowly again as those of its neighbouring sizes. A padded row's bytes past
// its codes may hold whatever a row writer spilled there; no cell reads them.
//
// Every cell starts empty. A large grid lives in a mapping of its own: the
// system hands out its pages already cleared, in ordinary pages (see
// cleared_pages.h for why not huge ones), so building a grid costs bringing
// its pages in rather than a pass over its bytes, and releasing it gives the
// pages straight back.
class MoveGrid {
 public:
  // Bytes after the last row that a row writer may overwrite.
  static constexpr std::size_t SlackBytes = 64;
  // Grids of at least this many bytes get a mapping of their own.
  static constexpr std::size_t MappedFrom = std::size_t{2} << 20;
  // Rows whose codes take a multiple of this many bytes are padded by
  // PaddingBytes, one cache line, which is also enough for a spilled block.
  static constexpr std::size_t PaddedStrideMultiple = 2048;
  static constexpr std::size_t PaddingBytes = 64;

  // A grid of cols x rows empty cells; cols and rows must be positive.
  // Throws std::bad_alloc when the memory cannot be had.
  MoveGrid(std::int32_t cols, std::int32_t rows);
  ~MoveGrid();

  MoveGrid(const MoveGrid& other);
  MoveGrid& operator=(const MoveGrid& other);

  // The code of cell (c, r); c and r must lie within the grid.
  Move Get(std::int32_t c, std::int32_t r) const noexcept {
    const auto pair = static_cast<std::uint8_t>(bytes_[Offset(r) + static_cast<std::size_t>(c) / 2]);
    return static_cast<Move>((c & 1) != 0 ? pair >> 4 : pair & 0x0F);
  }

  // Asks the processor to bring the byte of cell (c, r) into its cache, for a
  // reader that will get to it soon; c and r must lie within the grid.
  void Prefetch(std::int32_t c, std::int32_t r) const noexcept {
    __builtin_prefetch(bytes_ + Offset(r) + static_cast<std::size_t>(c) / 2);
  }
  // Sets the code of cell (c, r); c and r must lie within the grid.
  void Set(std::int32_t c, std::int32_t r, Move move) noexcept {
    CodePair& pair = bytes_[Offset(r) + static_cast<std::size_t>(c) / 2];
    const auto old = static_cast<std::uint8_t>(pair);
    const auto code = static_cast<std::uint8_t>(move);
    pair = static_cast<CodePair>((c & 1) != 0 ? (old & 0x0F) | (code << 4) : (old & 0xF0) | code);
  }

  // The first byte of row r, for writers of whole rows.
  std::uint8_t* RowBytes(std::int32_t r) noexcept { return reinterpret_cast<std::uint8_t*>(bytes_ + Offset(r)); }

  // Bytes from the start of one row to the start of the next.
  std::size_t RowStride() const noexcept { return stride_; }

  // Bytes of a row that hold its codes: (cols + 1) / 2.
  std::size_t RowCodeBytes() const noexcept { return codeBytes_; }

  // Bytes held, slack included.
  std::size_t ByteSize() const noexcept { return size_; }

  // Whether the bytes live in a mapping of their own rather than on the heap.
  bool Mapped() const noexcept { return mappedSize_ != 0; }

 private:
  // One byte of two codes. Not a character type, so that writing codes does
  // not make the compiler assume every other object may have changed.
  enum class CodePair : std::uint8_t {};

  std::size_t Offset(std::int32_t r) const noexcept { return static_cast<std::size_t>(r) * stride_; }

  // Takes `size_` cleared bytes, mapped or from the heap by their number.
  void Allocate();
  void Release() noexcept;

  std::size_t codeBytes_;
  std::size_t stride_;
  std::size_t size_;
  std::size_t mappedSize_ = 0;
  CodePair* bytes_ = nullptr;
};

}  // namespace cutweave
