// The native AviSynth+ module's entry: the host's interface checked, the Cutweave function registered.
#include <cstdint>

#include "avisynthplus/avisynth_interface.h"
#include "avisynthplus/call_arguments.h"
#include "avisynthplus/comparison_clip.h"

// The host's table of the interface's non-virtual members, which the
// header's inline code calls through; set before any of it runs.
const AVS_Linkage* AVS_linkage = nullptr;

namespace cutweave::avisynthplus {
namespace {

// CheckVersion is older than interface 8 and throws on a host below the
// version asked for; the host's own message names no plug-in, so the
// module's says what it needs and what to load instead.
int CheckedInterfaceVersion(IScriptEnvironment* env) {
  try {
    env->CheckVersion(RequiredInterfaceVersion);
  } catch (const AvisynthError&) {
    env->ThrowError(
        "Cutweave: cutweave_avsplus needs AviSynth+ interface version %d or later (AviSynth+ 3.7.2 or later); "
        "on this host load the AviSynth 2.5 module, cutweave, instead.",
        RequiredInterfaceVersion);
  }
  return static_cast<int>(env->GetEnvProperty(AEP_INTERFACE_VERSION));
}

}  // namespace
}  // namespace cutweave::avisynthplus

extern "C" __attribute__((visibility("default"))) const char* __stdcall AvisynthPluginInit3(
    IScriptEnvironment* env, const AVS_Linkage* const vectors) {
  AVS_linkage = vectors;
  const int version = cutweave::avisynthplus::CheckedInterfaceVersion(env);
  env->AddFunction("Cutweave", cutweave::avisynthplus::CutweaveSignature.data(),
                   cutweave::avisynthplus::CreateComparisonClip,
                   reinterpret_cast<void*>(static_cast<std::intptr_t>(version)));
  return "Cutweave: aligns two versions' scene lists by scene length";
}
