// The audio path of cutweave-retime: a track moved onto the other version's timeline.
#pragma once

#include "tools/cutweave-retime/retime_command.h"

namespace cutweave::retime {

// Moves the audio of `options.input` through the map into `options.output`,
// whose name says the format (IsAudioFileName), and prints the summary to
// standard error unless quiet. Throws std::runtime_error with a sentence on failure.
void MoveAudioTrack(const RetimeOptions& options);

}  // namespace cutweave::retime
