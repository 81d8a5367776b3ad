// The table every fill kernel takes, the kernels' one signature, and the kernels themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "align/cost.h"

namespace cutweave {

// Columns of zero-length scenes that follow the last real column in every
// column array, so that a vector block may run past the end of a row.
inline constexpr std::int32_t LanePadding = 32;

// The anti-diagonal fill runs over strips of up to WaveLanes rows, one
// row a lane, and writes the codes of WaveChunk pairs of steps at a time.
inline constexpr std::int32_t WaveLanes = 32;
inline constexpr std::int32_t WaveChunk = 32;

// The chunks a strip of `lanes` rows runs through in a table of `cols`
// columns: enough pairs of steps for its last row, a byte behind the row
// above it, to reach the last byte of the move grid's row.
constexpr std::int32_t WaveChunksFor(std::int32_t cols, std::int32_t lanes) noexcept {
  const std::int32_t rowBytes = cols / 2 + cols % 2;
  return (rowBytes + lanes) / WaveChunk + 1;
}

// A table prepared for the kernels: every value fits 32 bits, as
// LaneDifferenceCap has proven. Plain pointers only, because the kernel
// files that read it are compiled for instruction sets the rest of the
// program must not depend on.
struct KernelTable {
  const std::int32_t* firstLength;   // [c]: length of first c, 1 <= c < cols; 0 from cols on
  const std::int32_t* firstSpan;     // [c]: span from first c - 1 to first c, 2 <= c < cols; 0 from cols on
  const std::int32_t* secondLength;  // [r]: length of second r, 1 <= r < rows
  const std::int32_t* secondSpan;    // [r]: span from second r - 1 to second r, 2 <= r < rows
  std::int32_t* costRows;            // three zeroed rows of rowLength costs
  std::size_t rowLength;             // cols + LanePadding
  std::int32_t cols;
  std::int32_t rows;
  std::int32_t skipcost;
  std::int32_t mergecost;
  std::int32_t differenceCap;  // a length difference of this size or more always loses
  std::uint8_t* moves;         // the first byte of the move grid
  std::size_t moveStride;      // bytes from one row of the move grid to the next
  std::size_t moveRowBytes;    // bytes of a row that hold its codes, (cols + 1) / 2
  std::int32_t moveFirstRow;   // the row whose codes `moves` starts with: 0 but where only some rows are kept
  // Set only where NarrowLaneDifferenceCap proves 16-bit keys exact; a lane
  // kernel then fills the interior of each row in them.
  std::int16_t narrowCap;                // the tight clamp T; 0 when 16-bit lanes are not proven exact
  const std::int16_t* narrowFirstLength;  // firstLength in 16 bits
  const std::int16_t* narrowFirstSpan;    // firstSpan in 16 bits
  std::int16_t* narrowRows;               // three rows of rowLength keys, modulo 2^16;
                                          // laid out for every table, for the SSE2 kernel
  // For the anti-diagonal fill of strips of rows, set with narrowCap: the
  // first list's lengths and spans in 16 bits, each in two rows of
  // waveFirstStride, its even columns and its odd ones, reversed so that the
  // lanes of one anti-diagonal read them in one load (column 2m + p at
  // p * waveFirstStride + waveBase / 2 - m, zero outside the list); and four
  // rows of waveRowLength key increments, column c at waveBase - c, that
  // carry the last row of one strip to the next: those over the cell before
  // and over the cell above of the row a strip reads, then of the row it
  // writes.
  const std::int16_t* waveFirstLength;
  const std::int16_t* waveFirstSpan;
  std::size_t waveFirstStride;
  std::int32_t waveBase;
  std::uint16_t* waveRows;
  std::size_t waveRowLength;
};

// Whether the anti-diagonal fill takes this table in strips of `lanes`
// rows: 16-bit keys proven exact, its addends' table within one vector, a
// row of more than the two edge cells, and at least one whole strip.
inline bool WaveStripsFit(const KernelTable& table, int lanes) noexcept {
  return table.narrowCap != 0 && 2 * table.narrowCap + 1 < lanes && table.cols > 2 && table.rows >= 2 + lanes;
}

// What every kernel does: fills the move grid and the cost rows, and gives
// the final cell's cost.
using KernelFunction = Cost (*)(const KernelTable& table) noexcept;

// The plain fill that every kernel must match byte for byte: each cell
// through the exact rule, one after another.
Cost FillReference(const KernelTable& table) noexcept;
// For any x86-64: eight or four columns at a time in 16-bit or 32-bit keys
// in SSE2 where the costs allow them, otherwise one cell at a time, each
// candidate a 64-bit key.
Cost FillSse2(const KernelTable& table) noexcept;
// Strips of sixteen or thirty-two rows along anti-diagonals in 16-bit keys
// where the table allows them (the rows left over, and tables whose clamp
// T is too large for the strips' lookup, sixteen or thirty-two columns at a
// time in 16-bit keys), or eight or sixteen columns at a time in 32-bit
// lanes.
Cost FillAvx2(const KernelTable& table) noexcept;
Cost FillAvx512(const KernelTable& table) noexcept;
// The lane fills built for the baseline instruction set, so that the logic
// of every width can be checked on any CPU: 8 and 16 lanes of 32 bits, and
// 16 and 32 lanes of 16-bit keys (where the table allows them; the 32-bit
// ones otherwise).
Cost FillPortable8(const KernelTable& table) noexcept;
Cost FillPortable16(const KernelTable& table) noexcept;
Cost FillPortableNarrow16(const KernelTable& table) noexcept;
Cost FillPortableNarrow32(const KernelTable& table) noexcept;
// The anti-diagonal fill in strips of 16 and 32 rows, where the table
// allows it (the 16-bit row fills otherwise).
Cost FillPortableWave16(const KernelTable& table) noexcept;
Cost FillPortableWave32(const KernelTable& table) noexcept;

// The anti-diagonal fill of rows [begin, end) alone, for a table that
// WaveStripsFit takes in the function's lanes, into a grid that holds rows
// from moveFirstRow on. `begin` is 0 or a strip's first row, 2 + j x lanes;
// the state the fill carries into row begin, which it leaves in waveRows
// (both rows of increments) and in columns 0 and 1 of the three cost rows,
// must be as the fill of rows [0, begin) left it. `end` is a strip's first
// row or the table's rows; then the final cell's cost is given, 0
// otherwise.
using WaveRowsFunction = Cost (*)(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept;
Cost FillWaveRowsAvx2(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept;       // 16 lanes
Cost FillWaveRowsAvx512(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept;     // 32 lanes
Cost FillWaveRowsPortable16(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept;
Cost FillWaveRowsPortable32(const KernelTable& table, std::int32_t begin, std::int32_t end) noexcept;

}  // namespace cutweave
