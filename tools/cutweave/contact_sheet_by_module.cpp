// The contact sheet in the cutweave command: drawn and coded by the video module, loaded only by a run that asks for one.
#include "tools/cutweave/contact_sheet.h"
#include "tools/video/video_module_loader.h"

namespace cutweave {

std::unique_ptr<ContactSheet> NewContactSheet(const std::filesystem::path& file, const Alignment& summary,
                                              const VideoInfo& comparison, double pixelAspect) {
  return video::LoadVideoModule().NewContactSheet(file, summary, comparison, pixelAspect);
}

}  // namespace cutweave
