// The formats the comparison clip serves, and its blank frame in each.
#pragma once

#include <string>

#include "avisynthplus/avisynth_interface.h"

namespace cutweave::avisynthplus {

// Planar YUV 4:2:0, 4:2:2 or 4:4:4, or planar RGB, of 8 to 16 bits a
// sample, without alpha.
bool IsServedFormat(const VideoInfo& info);

// The format and size, as messages name them: "YUV 4:2:0 10-bit 64x48".
std::string FormatDescription(const VideoInfo& info);

// Throws CallError unless the first clip's format is served and the second
// clip has the first's format and size: every frame of the comparison clip
// must have the clip's own.
void CheckFormats(const VideoInfo& first, const VideoInfo& second);

// A new frame of `info`'s format in its black, as the 2.5 module's blank
// frame is in YV12: luma 0 and chroma at its middle value (128 in 8 bits,
// 512 in 10), every RGB plane 0. Only each row's visible samples are set.
PVideoFrame NewBlankFrame(const VideoInfo& info, IScriptEnvironment* env);

}  // namespace cutweave::avisynthplus
