// Writes the comparison clip's frame properties.
#include "vapoursynth/frame_properties.h"

#include <cstdint>
#include <string_view>

namespace cutweave::vapoursynth {
namespace {

class HostPropertyWriter final : public FramePropertyWriter {
 public:
  HostPropertyWriter(VSMap* properties, const VSAPI* vsapi) : properties_(properties), vsapi_(vsapi) {}

  void SetInteger(const char* name, std::int64_t value) override {
    vsapi_->mapSetInt(properties_, name, value, maReplace);
  }

  void SetText(const char* name, std::string_view text) override {
    vsapi_->mapSetData(properties_, name, text.data(), static_cast<int>(text.size()), dtUtf8, maReplace);
  }

  void Remove(const char* name) override { vsapi_->mapDeleteKey(properties_, name); }

 private:
  VSMap* properties_;
  const VSAPI* vsapi_;
};

}  // namespace

void SetShownFrameProperties(VSMap* properties, const ShownFrame& shown, const VSAPI* vsapi) {
  HostPropertyWriter writer(properties, vsapi);
  WriteShownFrameProperties(shown, writer);
}

}  // namespace cutweave::vapoursynth
