// The host runtime's script environment: loads plug-in modules, keeps their functions and runs calls.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave {

// An argument passed by name to Call.
struct NamedArgument {
  const char* name;
  AVSValue value;
};

// One script environment, as the frame server gives each script, with every
// function of the 2.5 interface. Calls run on the caller's thread;
// AddFunction, LoadPlugin, Invoke and the variable functions must not race
// each other, while NewVideoFrame, SaveString, Sprintf and ThrowError may be
// used from any thread. Every clip a module made must be released before the
// environment, which runs the AtExit functions, releases its variables and
// then unloads the modules.
class ScriptEnvironment : public IScriptEnvironment {
 public:
  ScriptEnvironment();
  ~ScriptEnvironment() override;
  ScriptEnvironment(const ScriptEnvironment&) = delete;
  ScriptEnvironment& operator=(const ScriptEnvironment&) = delete;

  // Loads the module at `path` and calls its AvisynthPluginInit2 with this
  // environment; returns the text the entry gave (kept by the environment).
  // Raises AvisynthError naming the path when the module cannot be loaded or
  // has no entry.
  const char* LoadPlugin(const char* path);

  // No CPU features are promised: modules take their plain code paths.
  long GetCPUFlags() override;
  // A copy of the text that lives as long as the environment.
  char* SaveString(const char* s, int length = -1) override;
  char* Sprintf(const char* format, ...) override CUTWEAVE_PRINTF_FORMAT(2, 3);
  char* VSprintf(const char* format, void* val) override;
  // Raises AvisynthError with the formatted text, kept by the environment.
  [[noreturn]] void ThrowError(const char* format, ...) override CUTWEAVE_PRINTF_FORMAT(2, 3);
  // Registers (or replaces) a function; raises AvisynthError for a malformed signature.
  void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) override;
  // True when `name` is registered, compared without regard to case.
  bool FunctionExists(const char* name) override;
  // Checks the call against the function's signature, then runs its
  // callback. Raises NotFound for an unknown function and AvisynthError for
  // a call that does not fit; whatever the callback throws reaches the
  // caller unchanged. An array the callback returns points into storage the
  // callback chose, as in the frame server.
  AVSValue Invoke(const char* name, const AVSValue args, const char* const* arg_names = nullptr) override;
  // Variables: the innermost scope that has the name, then the global ones;
  // NotFound when none has it. SetVar and SetGlobalVar keep clips counted and
  // strings copied, return true when they made a new variable, and raise
  // AvisynthError for an array, which they could not keep.
  AVSValue GetVar(const char* name) override;
  bool SetVar(const char* name, const AVSValue& val) override;
  bool SetGlobalVar(const char* name, const AVSValue& val) override;
  // A new scope for SetVar, and back to the one before (never past the first).
  void PushContext(int level = 0) override;
  void PopContext() override;
  // A new zeroed frame (see MakeVideoFrame); raises AvisynthError for a
  // format or size that frames cannot have.
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) override;
  // Replaces a shared frame by a copy of it, which is writable.
  bool MakeWritable(PVideoFrame* pvf) override;
  void BitBlt(BYTE* dstp, int dst_pitch, const BYTE* srcp, int src_pitch, int row_size, int height) override;
  // Runs at the environment's end, the last registered first.
  void AtExit(ShutdownFunc function, void* user_data) override;
  // Raises AvisynthError when `version` is newer than this interface.
  void CheckVersion(int version = AVISYNTH_INTERFACE_VERSION) override;
  // Raise AvisynthError: this host makes no frames that share a buffer.
  PVideoFrame Subframe(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size, int new_height) override;
  PVideoFrame SubframePlanar(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size, int new_height,
                             int rel_offsetU, int rel_offsetV, int new_pitchUV) override;
  // The runtime sets no memory limit: the value is kept and returned.
  int SetMemoryMax(int mem) override;
  // Changes the process's current directory; 0 on success, 1 otherwise.
  int SetWorkingDir(const char* newdir) override;
  // The runtime has no frame cache to manage: always null.
  void* ManageCache(int key, void* data) override;
  // Frames here always have their chroma rows aligned; the setting is kept.
  bool PlanarChromaAlignment(PlanarChromaAlignmentMode key) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// An array value over `values`, which must outlive it.
AVSValue ArrayOf(const std::vector<AVSValue>& values);

// Invoke with the positional arguments first, then the named ones.
AVSValue Call(IScriptEnvironment& env, const char* name, std::initializer_list<AVSValue> positional,
              std::initializer_list<NamedArgument> named = {});

}  // namespace cutweave
