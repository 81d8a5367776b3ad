// One reader per input format; each throws ToolError naming the file and line it cannot read.
#pragma once

#include <optional>

#include "tools/cutweave-scenes/cut_list.h"
#include "tools/cutweave-scenes/text_file.h"

namespace cutweave::scenes {

// Keyframes after the "# keyframe format v1" header and its fps line; no frame count.
CutList ReadAegisubKeyframes(const TextFile& file);

// One line per frame after the comment lines; "i" frames are cuts; the count is the frame lines.
CutList ReadXvidPassLog(const TextFile& file);

// One line per frame after "#options:"; "type:I" frames (by their "in:" number) are cuts.
CutList ReadX264Stats(const TextFile& file);

// "FRAME TYPE [QP]" lines; types I and K are cuts; no frame count.
CutList ReadQpFile(const TextFile& file);

// Scene rows under the header row; starts count from 1 (from 0 in layouts before
// 0.6); the count is the last scene's end frame when the layout has one.
CutList ReadPySceneDetectCsv(const TextFile& file);

// "START END" lines, 0-based with inclusive ends; the count is the last end + 1.
CutList ReadTransNetScenes(const TextFile& file);

// The frame of each lavfi.scd.time: the metadata filter's "frame:N" before
// it where the dump has one, else the time times `fps`, rounded to the
// nearest frame; no frame count. Throws ToolError when a time without a
// frame number needs `fps` and it is missing.
CutList ReadScdetDump(const TextFile& file, std::optional<double> fps);

// ffprobe's -show_frames output, by its video frames in output order: a
// frame with key_frame=1 (or, without key_frame, pict_type=I) starts a scene;
// the count is the number of video frames. With several video streams, the
// one with the most frames. Default output ([FRAME] sections), compact or CSV
// output (a "frame|..." or "frame,..." line per frame), and JSON.
CutList ReadFfprobeSections(const TextFile& file);
CutList ReadFfprobeCompact(const TextFile& file);
CutList ReadFfprobeJson(const TextFile& file);

// One frame number per line, from 0, or from 1 when `oneBased`; no frame count.
CutList ReadPlainCuts(const TextFile& file, bool oneBased);

}  // namespace cutweave::scenes
