// Counted references to VapourSynth's nodes and frames, released with their holder.
#pragma once

#include <memory>

#include <VapourSynth4.h>

namespace cutweave::vapoursynth {

struct NodeRelease {
  const VSAPI* vsapi = nullptr;
  void operator()(VSNode* node) const noexcept { vsapi->freeNode(node); }
};

struct FrameRelease {
  const VSAPI* vsapi = nullptr;
  void operator()(const VSFrame* frame) const noexcept { vsapi->freeFrame(frame); }
};

using NodeReference = std::unique_ptr<VSNode, NodeRelease>;
using FrameReference = std::unique_ptr<const VSFrame, FrameRelease>;

}  // namespace cutweave::vapoursynth
