// The plug-in tests' script environment: recorded registrations and watched frames.
#include "tests/plugin/test_environment.h"

#include <cstring>

namespace cutweave::testing {

// Notes what the module asks of the host, then passes the call on to ScriptEnvironment, so tests
// can inspect registrations and frame requests while the module runs as usual.
void TestEnvironment::AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) {
  registrations_.push_back({name, params, apply, user_data});
  ScriptEnvironment::AddFunction(name, params, apply, user_data);
}

PVideoFrame TestEnvironment::NewVideoFrame(const VideoInfo& vi, int align) {
  // Recorded before the refusal, so a failed request still counts.
  frameRequests_.push_back({vi, align});
  if (failNewVideoFrame_) ThrowError("%s", FailedNewVideoFrameMessage);
  PVideoFrame frame = ScriptEnvironment::NewVideoFrame(vi, align);
  if (prefill_) {
    for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
      // Pitch times height takes in the padding; a plane the format lacks gives 0 and is skipped.
      const auto bytes = static_cast<std::size_t>(frame->GetPitch(plane)) * static_cast<std::size_t>(frame->GetHeight(plane));
      if (bytes != 0) std::memset(frame->GetWritePtr(plane), *prefill_, bytes);
    }
  }
  return frame;
}

}  // namespace cutweave::testing
