// The contact sheet in the cutweave command: drawn and coded by the video module, loaded only by a run that asks for one.
#include "tools/cutweave/contact_sheet.h"
#include "tools/video/video_module_loader.h"

namespace cutweave {

void WriteContactSheet(const std::filesystem::path& file, const Alignment& summary, const PClip& comparison,
                       IScriptEnvironment& env, double pixelAspect) {
  video::LoadVideoModule().WriteContactSheet(file, summary, comparison, env, pixelAspect);
}

}  // namespace cutweave
