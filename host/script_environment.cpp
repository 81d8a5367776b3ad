// The script environment: module loading, the function table, calls, variables, frames and script errors.
#include "host/script_environment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/signature.h"
#include "host/video_frames.h"

namespace cutweave {
namespace {

using PluginEntry = const char* (*)(IScriptEnvironment*);

// The entry's plain C name, then its name in a 32-bit Windows export table,
// which a module may also carry.
constexpr const char* kEntryNames[] = {"AvisynthPluginInit2", "_AvisynthPluginInit2@4"};

// One entry of the function table. `name` keeps the spelling given at registration for use in
// messages, since the map key is case-folded; `userData` is handed back to `apply` untouched and
// is not owned here.
struct Function {
  std::string name;
  std::vector<Parameter> parameters;
  ApplyFunc apply = nullptr;
  void* userData = nullptr;
};

struct ShutdownCall {
  IScriptEnvironment::ShutdownFunc function;
  void* userData;
};

using Scope = std::map<std::string, AVSValue>;  // by case-folded name

// Function and variable names pass through here before lookup, so "Blur" and "BLUR" meet at
// "blur". The cast to unsigned char is needed because tolower is undefined for the negative values
// a plain char can hold.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Formats in two passes: the first only measures, the second writes. A va_list can be walked only
// once, so the measuring pass gets its own copy and `args` stays fresh for the real one.
std::string FormatText(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return format;
  // One byte more for the terminator that vsnprintf writes: "%d" with 42 measures 2, gets a buffer
  // of 3 and is cut back to 2.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// VSprintf's list arrives as a plain pointer: the list itself where va_list
// is a pointer, the address of its one element where va_list is an array
// (x86-64), which is what an array argument decays to.
template <class List = va_list>
std::string FormatPassedList(const char* format, void* list) {
  // `List` is a template parameter so that the branch for the other ABI is discarded uncompiled;
  // in an ordinary function both casts would have to be valid.
  if constexpr (std::is_array_v<List>) {
    return FormatText(format, static_cast<std::remove_extent_t<List>*>(list));
  } else {
    return FormatText(format, reinterpret_cast<List>(list));
  }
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
  std::vector<ShutdownCall> shutdownCalls;    // in registration order
  Scope globals;
  // An int does not convert to a map, so the braces give one empty scope, not a list of values.
  // PopContext keeps that first scope, so SetVar has one to write to.
  std::vector<Scope> scopes{1};  // the innermost last
  int memoryMax = 0;
  bool chromaAligned = true;
  std::mutex stringsMutex;
  std::deque<std::string> strings;  // a deque never moves its elements
};

ScriptEnvironment::ScriptEnvironment() : state_(std::make_unique<State>()) {}

ScriptEnvironment::~ScriptEnvironment() {
  // The callbacks may be module code and receive this environment, so they run first, while
  // modules, functions and variables are still in place.
  for (auto call = state_->shutdownCalls.rbegin(); call != state_->shutdownCalls.rend(); ++call)
    call->function(call->userData, this);
  // Variables may hold the modules' clips and the table their callbacks:
  // both go before the modules.
  state_->scopes.clear();
  state_->globals.clear();
  state_->functions.clear();
  for (auto module = state_->modules.rbegin(); module != state_->modules.rend(); ++module) dlclose(*module);
}

const char* ScriptEnvironment::LoadPlugin(const char* path) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL keeps one
  // module's symbols from resolving another's, which matters because modules share an entry name.
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) ThrowError("Cannot load the plug-in module \"%s\": %s.", path, LoadFailureReason(path).c_str());
  // Recorded before the entry runs, so the destructor closes the module even when the entry is
  // missing or throws. Loading one file twice records its handle twice, matching dlopen's count.
  state_->modules.push_back(module);
  for (const char* entryName : kEntryNames) {
    if (void* entry = dlsym(module, entryName)) {
      const char* text = reinterpret_cast<PluginEntry>(entry)(this);
      return SaveString(text ? text : "");
    }
  }
  throw AvisynthError(Sprintf("The plug-in module \"%s\" has no entry AvisynthPluginInit2.", path));
}

long ScriptEnvironment::GetCPUFlags() { return 0; }

char* ScriptEnvironment::SaveString(const char* s, int length) {
  std::string copy;
  // With a length, the copy ends at that many bytes or at an earlier terminator: "abcdef" with 3
  // gives "abc", and "abc" with 10 gives "abc". A null `s` gives an empty string.
  if (s != nullptr) copy = length < 0 ? std::string(s) : std::string(s, strnlen(s, static_cast<std::size_t>(length)));
  std::lock_guard lock(state_->stringsMutex);
  return state_->strings.emplace_back(std::move(copy)).data();
}

char* ScriptEnvironment::Sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  return SaveString(text.c_str());
}

char* ScriptEnvironment::VSprintf(const char* format, void* val) {
  return SaveString(FormatPassedList(format, val).c_str());
}

void ScriptEnvironment::ThrowError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  // The exception carries only a pointer and `text` dies during unwinding, so the message goes
  // into the string store first.
  throw AvisynthError(SaveString(text.c_str()));
}

void ScriptEnvironment::AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) {
  auto parameters = ParseSignature(params);
  if (!parameters) ThrowError("The signature \"%s\" of the function %s is malformed.", params, name);
  // ThrowError does not return, so `parameters` holds a value here. A second registration under
  // the same folded name replaces the first; there is no overloading by signature.
  state_->functions[FoldCase(name)] = Function{name, std::move(*parameters), apply, user_data};
}

bool ScriptEnvironment::FunctionExists(const char* name) { return state_->functions.contains(FoldCase(name)); }

AVSValue ScriptEnvironment::Invoke(const char* name, const AVSValue args, const char* const* arg_names) {
  const auto found = state_->functions.find(FoldCase(name));
  if (found == state_->functions.end()) throw NotFound();
  const Function& function = found->second;
  FittedCall call = FitArguments(function.name, function.parameters, args, arg_names);
  // The message can contain names chosen by the caller, so it is passed as data; a '%' in it would
  // otherwise be read as a conversion.
  if (!call.error.empty()) ThrowError("%s", call.error.c_str());
  // The array value refers to the storage of `call.arguments`, so `call` must live until the
  // callback has returned. The callback gets one element per parameter in signature order,
  // undefined where an optional one was left out.
  return function.apply(AVSValue(call.arguments.data(), static_cast<int>(call.arguments.size())), function.userData,
                        this);
}

AVSValue ScriptEnvironment::GetVar(const char* name) {
  const std::string key = FoldCase(name);
  for (auto scope = state_->scopes.rbegin(); scope != state_->scopes.rend(); ++scope) {
    if (const auto found = scope->find(key); found != scope->end()) return found->second;
  }
  if (const auto found = state_->globals.find(key); found != state_->globals.end()) return found->second;
  throw NotFound();
}

namespace {

// Puts `value` into `scope`, its string copied by `save`; true when the name was new.
template <class Save>
bool Store(Scope& scope, const char* name, const AVSValue& value, Save save) {
  const AVSValue kept = value.IsString() ? AVSValue(save(value.AsString())) : value;
  return scope.insert_or_assign(FoldCase(name), kept).second;
}

}  // namespace

// Writes to the innermost scope only, so an outer variable of the same name is hidden, not
// changed: with x = 1, after PushContext, setting x = 2 returns true and GetVar gives 2; after
// PopContext it gives 1 again.
bool ScriptEnvironment::SetVar(const char* name, const AVSValue& val) {
  if (val.IsArray()) ThrowError("The variable \"%s\" cannot hold an array in this host.", name);
  return Store(state_->scopes.back(), name, val, [this](const char* s) { return SaveString(s); });
}

bool ScriptEnvironment::SetGlobalVar(const char* name, const AVSValue& val) {
  if (val.IsArray()) ThrowError("The variable \"%s\" cannot hold an array in this host.", name);
  return Store(state_->globals, name, val, [this](const char* s) { return SaveString(s); });
}

void ScriptEnvironment::PushContext(int) { state_->scopes.emplace_back(); }

void ScriptEnvironment::PopContext() {
  if (state_->scopes.size() > 1) state_->scopes.pop_back();
}

PVideoFrame ScriptEnvironment::NewVideoFrame(const VideoInfo& vi, int align) {
  if (auto problem = FrameFormatProblem(vi, align); !problem.empty()) ThrowError("%s", problem.c_str());
  return MakeVideoFrame(vi, align);
}

bool ScriptEnvironment::MakeWritable(PVideoFrame* pvf) {
  // False means the caller's pointer was left alone. After true it refers to a new frame, and data
  // pointers taken from the old one do not lead to it.
  if ((*pvf)->IsWritable()) return false;
  *pvf = CopyVideoFrame(**pvf);
  return true;
}

void ScriptEnvironment::BitBlt(BYTE* dstp, int dst_pitch, const BYTE* srcp, int src_pitch, int row_size, int height) {
  // A negative row size would become a huge std::size_t in memcpy, so it ends here; a height of
  // zero or less simply runs no rows.
  if (row_size <= 0) return;
  for (int y = 0; y < height; ++y)
    std::memcpy(dstp + std::ptrdiff_t{y} * dst_pitch, srcp + std::ptrdiff_t{y} * src_pitch, static_cast<std::size_t>(row_size));
}

void ScriptEnvironment::AtExit(ShutdownFunc function, void* user_data) {
  state_->shutdownCalls.push_back({function, user_data});
}

void ScriptEnvironment::CheckVersion(int version) {
  if (version > AVISYNTH_INTERFACE_VERSION)
    ThrowError("A plug-in asked for interface version %d; this host offers version %d.", version,
               AVISYNTH_INTERFACE_VERSION);
}

PVideoFrame ScriptEnvironment::Subframe(PVideoFrame, int, int, int, int) {
  throw AvisynthError(SaveString("Subframe is not offered by this host: its frames never share a buffer."));
}

PVideoFrame ScriptEnvironment::SubframePlanar(PVideoFrame, int, int, int, int, int, int, int) {
  throw AvisynthError(SaveString("SubframePlanar is not offered by this host: its frames never share a buffer."));
}

int ScriptEnvironment::SetMemoryMax(int mem) {
  if (mem > 0) state_->memoryMax = mem;
  return state_->memoryMax;
}

int ScriptEnvironment::SetWorkingDir(const char* newdir) { return chdir(newdir) == 0 ? 0 : 1; }

void* ScriptEnvironment::ManageCache(int, void*) { return nullptr; }

bool ScriptEnvironment::PlanarChromaAlignment(PlanarChromaAlignmentMode key) {
  const bool before = state_->chromaAligned;
  // The Test key only asks; another key sets the flag, to true just for On. The result is the
  // setting from before the call.
  if (key != PlanarChromaAlignmentTest) state_->chromaAligned = key == PlanarChromaAlignmentOn;
  return before;
}

AVSValue ArrayOf(const std::vector<AVSValue>& values) { return AVSValue(values.data(), static_cast<int>(values.size())); }

AVSValue Call(IScriptEnvironment& env, const char* name, std::initializer_list<AVSValue> positional,
              std::initializer_list<NamedArgument> named) {
  std::vector<AVSValue> values(positional);
  // Runs parallel to `values`, with null marking a positional argument: {clip, 4} followed by
  // {"mode", 1} gives the names {null, null, "mode"}. Both vectors live until Invoke returns.
  std::vector<const char*> names(positional.size(), nullptr);
  for (const NamedArgument& argument : named) {
    values.push_back(argument.value);
    names.push_back(argument.name);
  }
  return env.Invoke(name, ArrayOf(values), names.data());
}

}  // namespace cutweave
