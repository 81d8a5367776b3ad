// The frame server's 2.5 plug-in interface at its binary shape: clips, frames, values and the script environment.
//
// The real hosts (AviSynth 2.5/2.6, AviSynth+ on Windows and Linux) and a
// module built against this header share these objects in memory and call
// each other's virtual functions, so every size, field offset, virtual slot
// and calling convention below is the host's; host/plugin_interface_layout.h
// proves them in every build. The declarations live at global scope under the
// host's names because the module and the host match exceptions by type name
// (AvisynthError, IScriptEnvironment::NotFound).
//
// Everything here is inline, so a module needs no symbol of the host: the
// host reaches the module through its C-linkage entry and the module reaches
// the host through IScriptEnvironment. Frames are the host's: a module never
// creates or deletes one.
#pragma once

#include "host/plugin_interface_abi.h"
#include "host/plugin_interface_clips.h"
#include "host/plugin_interface_environment.h"
#include "host/plugin_interface_frames.h"
#include "host/plugin_interface_values.h"
#include "host/plugin_interface_video_info.h"

// The plug-in entry: the host calls it once after loading the module; it
// registers the module's functions and returns a text naming the module.
// On Windows the module's definition file exports it (on 32-bit Windows under
// every name a host looks up); elsewhere it is the one symbol of default
// visibility.
#if defined(_WIN32)
#define CUTWEAVE_PLUGIN_EXPORT
#else
#define CUTWEAVE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
extern "C" CUTWEAVE_PLUGIN_EXPORT const char* CUTWEAVE_STDCALL AvisynthPluginInit2(IScriptEnvironment* env);

#include "host/plugin_interface_layout.h"
