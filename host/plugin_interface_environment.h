// The plug-in interface's script environment: the host as a plug-in sees it, and the error it raises.
#pragma once

#include "host/plugin_interface_abi.h"
#include "host/plugin_interface_frames.h"
#include "host/plugin_interface_values.h"
#include "host/plugin_interface_video_info.h"

// The interface version of the 2.5 header, which CheckVersion compares with.
inline constexpr int AVISYNTH_INTERFACE_VERSION = 3;

// A script error: the host's ThrowError raises it, hosts catch it by type.
// `msg` points into storage of the script environment that raised it.
class AvisynthError {
 public:
  explicit AvisynthError(const char* message) : msg(message) {}
  const char* const msg;
};

// The host as a plug-in sees it: the destructor, then 24 functions in this
// order, each slot filled whether or not a module uses it.
class IScriptEnvironment {
 public:
  // Thrown by Invoke and GetVar for a name that does not exist.
  class NotFound {};
  // The callback form of a script function: `args` is an array with one
  // element per signature parameter, in signature order.
  // `args` arrives as cutweave::PassedArgument; cutweave::CalleeArgument reads it.
  using ApplyFunc = AVSValue(CUTWEAVE_CDECL*)(cutweave::PassedArgument args, void* user_data, IScriptEnvironment* env);
  // A function AtExit runs when the environment ends.
  using ShutdownFunc = void(CUTWEAVE_CDECL*)(void* user_data, IScriptEnvironment* env);
  // Values of PlanarChromaAlignment's argument.
  enum PlanarChromaAlignmentMode { PlanarChromaAlignmentOff, PlanarChromaAlignmentOn, PlanarChromaAlignmentTest };

#if CUTWEAVE_MSVC_LAYOUT
  // The scalar deleting destructor's one slot; only the host calls it.
  virtual void DeleteScalar(unsigned flags) = 0;
#else
  virtual ~IScriptEnvironment() = default;
#endif

  // The CPU features the host detected.
  virtual long CUTWEAVE_STDCALL GetCPUFlags() = 0;
  // A copy of `s` (its first `length` bytes when length >= 0) that lives as
  // long as the environment.
  virtual char* CUTWEAVE_STDCALL SaveString(const char* s, int length = -1) = 0;
  // A printf-formatted text that lives as long as the environment.
  virtual char* Sprintf(const char* format, ...) CUTWEAVE_PRINTF_FORMAT(2, 3) = 0;
  // As Sprintf with the arguments in a va_list passed as `val`.
  virtual char* CUTWEAVE_STDCALL VSprintf(const char* format, void* val) = 0;
  // Raises AvisynthError with the printf-formatted text; never returns.
  [[noreturn]] virtual void ThrowError(const char* format, ...) CUTWEAVE_PRINTF_FORMAT(2, 3) = 0;
  // Registers script function `name` with parameter signature `params`
  // ("s" string, "c" clip, "i" int, "b" bool, "f" float; "[name]" before a
  // letter makes that parameter optional and nameable).
  virtual void CUTWEAVE_STDCALL AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) = 0;
  // True when a function of that name is registered.
  virtual bool CUTWEAVE_STDCALL FunctionExists(const char* name) = 0;
  // Calls function `name`. `args` holds the arguments (an array, or a single
  // value for one argument); `arg_names`, when not null, names each of them
  // (null for a positional one). Raises NotFound for an unknown function and
  // AvisynthError for a call that does not fit.
#if CUTWEAVE_MSVC_LAYOUT
  // `args` is a copy the host destroys.
  virtual AVSValue* CUTWEAVE_STDCALL InvokeInto(AVSValue* result, const char* name, cutweave::PassedArgument args,
                                                const char* const* arg_names) = 0;
  virtual AVSValue* CUTWEAVE_STDCALL GetVarInto(AVSValue* result, const char* name) = 0;
#else
  virtual AVSValue CUTWEAVE_STDCALL Invoke(const char* name, const AVSValue args, const char* const* arg_names = nullptr) = 0;
  // The value of variable `name`; raises NotFound when there is none.
  virtual AVSValue CUTWEAVE_STDCALL GetVar(const char* name) = 0;
#endif
  // Sets variable `name` in the current or the global scope.
  virtual bool CUTWEAVE_STDCALL SetVar(const char* name, const AVSValue& val) = 0;
  virtual bool CUTWEAVE_STDCALL SetGlobalVar(const char* name, const AVSValue& val) = 0;
  // Opens and closes a variable scope.
  virtual void CUTWEAVE_STDCALL PushContext(int level = 0) = 0;
  virtual void CUTWEAVE_STDCALL PopContext() = 0;
  // A new frame of vi's format and size that only the result refers to, with
  // every row starting on a multiple of `align` (at least FRAME_ALIGN) bytes.
#if CUTWEAVE_MSVC_LAYOUT
  virtual PVideoFrame* CUTWEAVE_STDCALL NewVideoFrameInto(PVideoFrame* result, const VideoInfo& vi, int align) = 0;
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) {
    cutweave::ReturnSlot<PVideoFrame> slot;
    NewVideoFrameInto(slot.Address(), vi, align);
    return slot.Take();
  }
#else
  virtual PVideoFrame CUTWEAVE_STDCALL NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) = 0;
#endif
  // Makes *pvf writable, copying it when it is shared; true when it copied.
  virtual bool CUTWEAVE_STDCALL MakeWritable(PVideoFrame* pvf) = 0;
  // Copies `height` rows of `row_size` bytes.
  virtual void CUTWEAVE_STDCALL BitBlt(BYTE* dstp, int dst_pitch, const BYTE* srcp, int src_pitch, int row_size,
                                       int height) = 0;
  // Runs `function` with `user_data` when the environment ends.
  virtual void CUTWEAVE_STDCALL AtExit(ShutdownFunc function, void* user_data) = 0;
  // Raises AvisynthError when the host is older than interface `version`.
  virtual void CUTWEAVE_STDCALL CheckVersion(int version = AVISYNTH_INTERFACE_VERSION) = 0;
  // A frame viewing part of `src`'s buffer.
#if CUTWEAVE_MSVC_LAYOUT
  virtual PVideoFrame* CUTWEAVE_STDCALL SubframeInto(PVideoFrame* result, cutweave::PassedFrameArgument src,
                                                     int rel_offset, int new_pitch, int new_row_size,
                                                     int new_height) = 0;
#else
  virtual PVideoFrame CUTWEAVE_STDCALL Subframe(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size,
                                                int new_height) = 0;
#endif
  virtual int CUTWEAVE_STDCALL SetMemoryMax(int mem) = 0;
  virtual int CUTWEAVE_STDCALL SetWorkingDir(const char* newdir) = 0;
  virtual void* CUTWEAVE_STDCALL ManageCache(int key, void* data) = 0;
  virtual bool CUTWEAVE_STDCALL PlanarChromaAlignment(PlanarChromaAlignmentMode key) = 0;
  // As Subframe, with the chroma planes' offsets and pitch.
#if CUTWEAVE_MSVC_LAYOUT
  virtual PVideoFrame* CUTWEAVE_STDCALL SubframePlanarInto(PVideoFrame* result, cutweave::PassedFrameArgument src,
                                                           int rel_offset, int new_pitch, int new_row_size,
                                                           int new_height, int rel_offsetU, int rel_offsetV,
                                                           int new_pitchUV) = 0;

 protected:
  ~IScriptEnvironment() = default;
#else
  virtual PVideoFrame CUTWEAVE_STDCALL SubframePlanar(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size,
                                                      int new_height, int rel_offsetU, int rel_offsetV,
                                                      int new_pitchUV) = 0;
#endif
};
// The callback form of a script function, as the environment names it.
using ApplyFunc = IScriptEnvironment::ApplyFunc;
