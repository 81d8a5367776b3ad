// The host runtime's script environment: loads plug-in modules, keeps their functions and runs calls.
#pragma once

#include <initializer_list>
#include <memory>

#include "host/plugin_interface.h"

namespace cutweave {

// An argument passed by name to Call.
struct NamedArgument {
  const char* name;
  AVSValue value;
};

// One script environment, as the frame server gives each script. Calls run
// on the caller's thread; AddFunction, LoadPlugin and Invoke must not race
// each other, while NewVideoFrame, SaveString and ThrowError may be used from
// any thread. Every clip a module made must be released before the
// environment, which unloads the modules.
class ScriptEnvironment final : public IScriptEnvironment {
 public:
  ScriptEnvironment();
  ~ScriptEnvironment() override;
  ScriptEnvironment(const ScriptEnvironment&) = delete;
  ScriptEnvironment& operator=(const ScriptEnvironment&) = delete;

  // Loads the module at `path` and calls its AvisynthPluginInit2; returns the
  // text the entry gave (kept by the environment). Raises AvisynthError naming
  // the path when the module cannot be loaded or has no entry.
  const char* LoadPlugin(const char* path);

  // Raises AvisynthError with the formatted text, kept by the environment.
  [[noreturn]] void ThrowError(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  // Registers (or replaces) a function; raises AvisynthError for a malformed signature.
  void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) override;
  // True when `name` is registered, compared without regard to case.
  bool FunctionExists(const char* name) override;
  // Checks the call against the function's signature, then runs its
  // callback. Raises AvisynthError for an unknown function or a call that does
  // not fit; whatever the callback throws reaches the caller unchanged.
  AVSValue Invoke(const char* name, const AVSValue args, const char* const* arg_names = nullptr) override;
  // A new zeroed frame (see MakeVideoFrame); raises AvisynthError for a
  // format or size that frames cannot have.
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) override;
  // A copy of the text that lives as long as the environment.
  const char* SaveString(const char* s, int length = -1) override;

 private:
  struct State;
  std::unique_ptr<State> state;
};

// Invoke with the positional arguments first, then the named ones.
AVSValue Call(IScriptEnvironment& env, const char* name, std::initializer_list<AVSValue> positional,
              std::initializer_list<NamedArgument> named = {});

}  // namespace cutweave
