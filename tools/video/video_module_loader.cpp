// Finds the video module beside the program or in its install and loads it with dlopen.
#include "tools/video/video_module_loader.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "tools/common/module_place.h"

namespace cutweave::video {
namespace {

std::filesystem::path ModulePath() {
  std::error_code error;
  std::filesystem::path path = ProgramModulePath(VideoModuleFileName, error);
  if (error) {
    throw VideoFileError(std::string("cannot find the directory of this program, from which the video module ") +
                         VideoModuleFileName + " is found: " + error.message());
  }
  return path;
}

const VideoModule& Load() {
  const std::string path = ModulePath().string();
  // Never closed: clips and frames made by the module may live until the process ends.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw VideoFileError("cannot load the video module \"" + path + "\", which reads and writes video: " +
                         (reason != nullptr ? reason : "no reason given"));
  }
  const auto entry = reinterpret_cast<VideoModuleEntry>(dlsym(handle, VideoModuleEntryName));
  const VideoModule* module = entry != nullptr ? entry(VideoModuleVersion) : nullptr;
  if (module == nullptr) {
    throw VideoFileError("the video module \"" + path + "\" belongs to another build of these tools");
  }
  return *module;
}

std::atomic<const VideoModule*> loadedModule{nullptr};

}  // namespace

const VideoModule& LoadVideoModule() {
  static std::once_flag loaded;
  std::call_once(loaded, [] { loadedModule = &Load(); });
  return *loadedModule;
}

const VideoModule* LoadedVideoModule() { return loadedModule; }

}  // namespace cutweave::video
