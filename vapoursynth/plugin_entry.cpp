// The VapourSynth module's entry: the plug-in's identity and its one filter.
#include <VapourSynth4.h>

#include "vapoursynth/comparison_filter.h"
#include "vapoursynth/filter_arguments.h"

// Called once when VapourSynth loads the module.
VS_EXTERNAL_API(void) VapourSynthPluginInit2(VSPlugin* plugin, const VSPLUGINAPI* vspapi) {
  vspapi->configPlugin("org.cutweave.cutweave", "cutweave", "Cutweave: aligns two versions' scene lists by scene length",
                       VS_MAKE_VERSION(CUTWEAVE_VERSION_MAJOR, CUTWEAVE_VERSION_MINOR), VAPOURSYNTH_API_VERSION, 0, plugin);
  vspapi->registerFunction(cutweave::vapoursynth::FilterName, cutweave::vapoursynth::FilterArgumentList,
                           cutweave::vapoursynth::FilterReturnType, cutweave::vapoursynth::CreateComparisonFilter,
                           nullptr, plugin);
}
