// A script environment for the plug-in's tests that watches what the module asks of the host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/plugin_interface.h"
#include "host/script_environment.h"

namespace cutweave::testing {

// One AddFunction call as the module made it.
struct Registration {
  std::string name;
  std::string params;
  ApplyFunc apply = nullptr;
  void* userData = nullptr;
};

// One NewVideoFrame call as the module made it.
struct FrameRequest {
  VideoInfo vi;
  int align = 0;
};

// The host runtime (signature checks included) with a record of the
// module's registrations and frame requests. New frames can be pre-filled
// with a marker byte over their whole pitch, so that bytes the module leaves
// alone show, and NewVideoFrame can be made to fail.
class TestEnvironment final : public ScriptEnvironment {
 public:
  // Loads the module and calls its entry with this environment; returns the entry's text.
  const char* LoadModule(const char* path) { return LoadPlugin(path); }

  // Every byte of every plane of each later new frame is set to `marker`.
  void PrefillNewFrames(BYTE marker) { prefill_ = marker; }
  // Each later NewVideoFrame raises FailedNewVideoFrameMessage instead.
  void FailNewVideoFrame() { failNewVideoFrame_ = true; }

  const std::vector<Registration>& Registrations() const { return registrations_; }
  const std::vector<FrameRequest>& FrameRequests() const { return frameRequests_; }

  void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) override;
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) override;

 private:
  std::vector<Registration> registrations_;
  std::vector<FrameRequest> frameRequests_;
  std::optional<BYTE> prefill_;
  bool failNewVideoFrame_ = false;
};

// What NewVideoFrame raises once FailNewVideoFrame was called.
inline constexpr const char* FailedNewVideoFrameMessage = "The test environment refused a new frame.";

}  // namespace cutweave::testing
