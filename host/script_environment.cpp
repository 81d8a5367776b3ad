// The script environment: module loading, the function table, calls, frames and script errors.
#include "host/script_environment.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/signature.h"
#include "host/video_frames.h"

namespace cutweave {
namespace {

using PluginEntry = const char* (*)(IScriptEnvironment*);

// The entry's plain C name, then its name in a 32-bit Windows export table,
// which a module may also carry.
constexpr const char* kEntryNames[] = {"AvisynthPluginInit2", "_AvisynthPluginInit2@4"};

struct Function {
  std::string name;
  std::vector<Parameter> parameters;
  ApplyFunc apply = nullptr;
  void* userData = nullptr;
};

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::string FormatText(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return format;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// dlerror's text, without the path it starts with for a file it cannot open.
std::string LoadFailureReason(const char* path) {
  const char* text = dlerror();
  std::string reason = text ? text : "unknown reason";
  const std::string prefix = std::string(path) + ": ";
  if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
  return reason;
}

}  // namespace

struct ScriptEnvironment::State {
  std::map<std::string, Function> functions;  // by case-folded name
  std::vector<void*> modules;                 // in load order
  std::mutex stringsMutex;
  std::deque<std::string> strings;  // a deque never moves its elements
};

ScriptEnvironment::ScriptEnvironment() : state(std::make_unique<State>()) {}

ScriptEnvironment::~ScriptEnvironment() {
  // Callbacks live in the modules: forget them before unloading.
  state->functions.clear();
  for (auto module = state->modules.rbegin(); module != state->modules.rend(); ++module) dlclose(*module);
}

const char* ScriptEnvironment::LoadPlugin(const char* path) {
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) ThrowError("Cannot load the plug-in module \"%s\": %s.", path, LoadFailureReason(path).c_str());
  state->modules.push_back(module);
  for (const char* entryName : kEntryNames) {
    if (void* entry = dlsym(module, entryName)) {
      const char* text = reinterpret_cast<PluginEntry>(entry)(this);
      return SaveString(text ? text : "");
    }
  }
  ThrowError("The plug-in module \"%s\" has no entry AvisynthPluginInit2.", path);
}

void ScriptEnvironment::ThrowError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  throw AvisynthError(SaveString(text.c_str()));
}

void ScriptEnvironment::AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) {
  auto parameters = ParseSignature(params);
  if (!parameters) ThrowError("The signature \"%s\" of the function %s is malformed.", params, name);
  state->functions[FoldCase(name)] = Function{name, std::move(*parameters), apply, user_data};
}

bool ScriptEnvironment::FunctionExists(const char* name) { return state->functions.contains(FoldCase(name)); }

AVSValue ScriptEnvironment::Invoke(const char* name, const AVSValue args, const char* const* arg_names) {
  const auto found = state->functions.find(FoldCase(name));
  if (found == state->functions.end()) ThrowError("There is no function named \"%s\".", name);
  const Function& function = found->second;
  FittedCall call = FitArguments(function.name, function.parameters, args, arg_names);
  if (!call.error.empty()) ThrowError("%s", call.error.c_str());
  return function.apply(std::move(call.arguments), function.userData, this);
}

PVideoFrame ScriptEnvironment::NewVideoFrame(const VideoInfo& vi, int align) {
  if (auto problem = FrameFormatProblem(vi, align); !problem.empty()) ThrowError("%s", problem.c_str());
  return MakeVideoFrame(vi, align);
}

const char* ScriptEnvironment::SaveString(const char* s, int length) {
  std::string copy;
  if (s != nullptr) copy = length < 0 ? std::string(s) : std::string(s, strnlen(s, static_cast<std::size_t>(length)));
  std::lock_guard lock(state->stringsMutex);
  return state->strings.emplace_back(std::move(copy)).c_str();
}

AVSValue Call(IScriptEnvironment& env, const char* name, std::initializer_list<AVSValue> positional,
              std::initializer_list<NamedArgument> named) {
  std::vector<AVSValue> values(positional);
  std::vector<const char*> names(positional.size(), nullptr);
  for (const NamedArgument& argument : named) {
    values.push_back(argument.value);
    names.push_back(argument.name);
  }
  return env.Invoke(name, AVSValue(std::move(values)), names.data());
}

}  // namespace cutweave
