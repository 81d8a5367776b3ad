// A script environment for the plug-in's tests that loads the module itself and watches what it asks of the host.
#pragma once

#include <memory>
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

// Runs calls through the host runtime (signature checks included) while the
// module sees this environment: its entry gets it, and so does every callback
// it registers. New frames can be pre-filled with a marker byte over their
// whole pitch, so that bytes the module leaves alone show, and NewVideoFrame
// can be made to fail.
class TestEnvironment final : public IScriptEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment() override;
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  // Opens the module and calls its entry with this environment; returns the
  // entry's text. Fails the test (and returns null) when that is impossible.
  const char* LoadModule(const char* path);

  // Every byte of every plane of each later new frame is set to `marker`.
  void PrefillNewFrames(BYTE marker) { prefill = marker; }
  // Each later NewVideoFrame raises FailedNewVideoFrameMessage instead.
  void FailNewVideoFrame() { failNewVideoFrame = true; }

  const std::vector<Registration>& Registrations() const { return registrations; }
  const std::vector<FrameRequest>& FrameRequests() const { return frameRequests; }

  [[noreturn]] void ThrowError(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) override;
  bool FunctionExists(const char* name) override { return host.FunctionExists(name); }
  AVSValue Invoke(const char* name, const AVSValue args, const char* const* arg_names = nullptr) override {
    return host.Invoke(name, args, arg_names);
  }
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = FRAME_ALIGN) override;
  const char* SaveString(const char* s, int length = -1) override { return host.SaveString(s, length); }

 private:
  struct Forward;
  static AVSValue CallForwarded(AVSValue args, void* forward, IScriptEnvironment* hostEnv);

  ScriptEnvironment host;
  std::vector<std::unique_ptr<Forward>> forwards;
  std::vector<Registration> registrations;
  std::vector<FrameRequest> frameRequests;
  std::optional<BYTE> prefill;
  bool failNewVideoFrame = false;
  void* module = nullptr;
};

// What NewVideoFrame raises once FailNewVideoFrame was called.
inline constexpr const char* FailedNewVideoFrameMessage = "The test environment refused a new frame.";

}  // namespace cutweave::testing
