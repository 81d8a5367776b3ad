// The script errors the plug-in raises itself.
#pragma once

namespace cutweave {

// What the plug-in puts in front of the library's messages, such as those of
// a scene list it cannot read.
inline constexpr const char* MessagePrefix = "Cutweave: ";

// Raised on every frame request of a comparison clip whose first clip is
// neither YV12 nor I420.
inline constexpr const char* RequiresYV12Message = "Cutweave requires YV12.";

// Raised by the creation callback when a clip argument holds no clip; the
// host's signature check keeps scripts from getting here.
inline constexpr const char* RequiresTwoClipsMessage = "Cutweave requires two clips.";

// Raised when a call asks for pictures and alignment by time together.
inline constexpr const char* PicturesNotByTimeMessage =
    "Cutweave: pictures=true aligns by frame counts and cannot be combined with bytime or timestamp files.";

}  // namespace cutweave
