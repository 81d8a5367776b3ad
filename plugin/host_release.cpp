// Detecting AviSynth+'s 2.5 compatibility environment and lending the references its extra release takes.
#include "plugin/host_release.h"

#include <cstdint>

namespace cutweave {
namespace {

// AviSynth+'s MC_QueryAvs25 (avs_core/core/internal.h in 3.7.5): its 2.5
// compatibility environment answers 1 to a ManageCache call with this key,
// which it keeps for telling itself apart; other hosts have no such key and
// answer null.
constexpr int QueryAvs25Key = static_cast<int>(0xFFFF0200u);

}  // namespace

bool HostReleasesClipArgumentsAgain(IScriptEnvironment* env) {
#if defined(_MSC_VER) || CUTWEAVE_MSVC_LAYOUT
  // Under the MSVC ABI the module destroys its by-value argument itself,
  // which is what the host's release stands in for.
  (void)env;
  return false;
#else
  return env->ManageCache(QueryAvs25Key, nullptr) == reinterpret_cast<void*>(std::uintptr_t{1});
#endif
}

void LendReferencesForHostRelease(const AVSValue& args) noexcept {
  for (int i = 0; i < args.ArraySize(); ++i) {
    // AsClip() adds a reference and Detach() lets go of the pointer without
    // releasing it: the reference stays, for the host to release.
    if (args[i].IsClip()) args[i].AsClip().Detach();
  }
}

}  // namespace cutweave
