// The packed move codes of a table, and the cleared memory they live in.
#include "align/move_grid.h"

#include <cstring>
#include <utility>

#include "align/cleared_pages.h"

namespace cutweave {
namespace {

std::size_t StrideFor(std::size_t codeBytes) {
  return codeBytes % MoveGrid::PaddedStrideMultiple == 0 ? codeBytes + MoveGrid::PaddingBytes : codeBytes;
}

}  // namespace

MoveGrid::MoveGrid(std::int32_t cols, std::int32_t rows)
    : codeBytes_((static_cast<std::size_t>(cols) + 1) / 2),
      stride_(StrideFor(codeBytes_)),
      size_(stride_ * static_cast<std::size_t>(rows) + SlackBytes) {
  Allocate();
}

MoveGrid::~MoveGrid() { Release(); }

MoveGrid::MoveGrid(const MoveGrid& other)
    : codeBytes_(other.codeBytes_), stride_(other.stride_), size_(other.size_) {
  Allocate();
  std::memcpy(bytes_, other.bytes_, size_);
}

MoveGrid& MoveGrid::operator=(const MoveGrid& other) {
  if (this != &other) {
    MoveGrid copy(other);
    std::swap(codeBytes_, copy.codeBytes_);
    std::swap(stride_, copy.stride_);
    std::swap(size_, copy.size_);
    std::swap(mappedSize_, copy.mappedSize_);
    std::swap(bytes_, copy.bytes_);
  }
  return *this;
}

void MoveGrid::Allocate() {
  if (size_ < MappedFrom) {
    bytes_ = new CodePair[size_]();
    return;
  }
  std::size_t mappedSize = 0;
  bytes_ = static_cast<CodePair*>(TakeClearedPages(size_, mappedSize));
  mappedSize_ = mappedSize;
  // The fill writes every byte, so its pages may as well come in now, in
  // one request rather than a fault each.
  FaultInPages(bytes_, size_);
}

void MoveGrid::Release() noexcept {
  if (mappedSize_ != 0) {
    ReleasePages(bytes_, mappedSize_);
  } else {
    delete[] bytes_;
  }
}

}  // namespace cutweave
