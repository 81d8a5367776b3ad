// The input formats that `convert` reads, and how a file's format is recognised.
#pragma once

#include <span>
#include <string_view>

#include "tools/cutweave-scenes/text_file.h"

namespace cutweave::scenes {

enum class InputFormat {
  AegisubKeyframes,
  XvidPassLog,
  X264Stats,
  QpFile,
  PySceneDetectCsv,
  TransNetScenes,
  ScdetDump,
  FfprobeSections,
  FfprobeCompact,
  FfprobeJson,
  PlainCuts,
};

// One row of the table of formats: the name used in messages and a line for --help.
struct InputFormatInfo {
  InputFormat format;
  std::string_view name;
  std::string_view description;
};

// Every format, in the order in which --help and messages list them.
std::span<const InputFormatInfo> InputFormats();

// The name of `format` as messages print it.
std::string_view InputFormatName(InputFormat format);

// The format of `file`, from its first line's header or, without one, from the
// shape of that line; throws ToolError naming the file and the known formats
// when it is none of them. An empty file is a plain list without cuts.
InputFormat DetectInputFormat(const TextFile& file);

}  // namespace cutweave::scenes
