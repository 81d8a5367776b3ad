// The plug-in tests' script environment: module loading, forwarded callbacks and watched frames.
#include "tests/plugin/test_environment.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>

namespace cutweave::testing {

// What the runtime calls in place of a registered callback: the callback
// itself, with this environment in place of the runtime's.
struct TestEnvironment::Forward {
  ApplyFunc apply;
  void* userData;
  TestEnvironment* env;
};

TestEnvironment::TestEnvironment() = default;

TestEnvironment::~TestEnvironment() {
  if (module != nullptr) dlclose(module);
}

const char* TestEnvironment::LoadModule(const char* path) {
  module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": " << dlerror();
    return nullptr;
  }
  void* entry = dlsym(module, "AvisynthPluginInit2");
  if (entry == nullptr) {
    ADD_FAILURE() << path << " has no AvisynthPluginInit2";
    return nullptr;
  }
  using Entry = const char* (*)(IScriptEnvironment*);
  return reinterpret_cast<Entry>(entry)(this);
}

void TestEnvironment::ThrowError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  throw AvisynthError(host.SaveString(text.c_str()));
}

void TestEnvironment::AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) {
  registrations.push_back({name, params, apply, user_data});
  forwards.push_back(std::make_unique<Forward>(Forward{apply, user_data, this}));
  host.AddFunction(name, params, CallForwarded, forwards.back().get());
}

AVSValue TestEnvironment::CallForwarded(AVSValue args, void* forward, IScriptEnvironment*) {
  const auto& target = *static_cast<const Forward*>(forward);
  return target.apply(std::move(args), target.userData, target.env);
}

PVideoFrame TestEnvironment::NewVideoFrame(const VideoInfo& vi, int align) {
  frameRequests.push_back({vi, align});
  if (failNewVideoFrame) ThrowError("%s", FailedNewVideoFrameMessage);
  PVideoFrame frame = host.NewVideoFrame(vi, align);
  if (prefill) {
    for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
      const auto bytes = static_cast<std::size_t>(frame->GetPitch(plane)) * static_cast<std::size_t>(frame->GetHeight(plane));
      if (bytes != 0) std::memset(frame->GetWritePtr(plane), *prefill, bytes);
    }
  }
  return frame;
}

}  // namespace cutweave::testing
