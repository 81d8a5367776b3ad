// Writes the comparison clip's frame properties.
#include "avisynthplus/frame_properties.h"

#include <cstdint>
#include <string_view>

namespace cutweave::avisynthplus {
namespace {

class HostPropertyWriter final : public FramePropertyWriter {
 public:
  HostPropertyWriter(AVSMap* properties, int interfaceVersion, IScriptEnvironment* env)
      : properties_(properties), interfaceVersion_(interfaceVersion), env_(env) {}

  void SetInteger(const char* name, std::int64_t value) override {
    env_->propSetInt(properties_, name, value, PROPAPPENDMODE_REPLACE);
  }

  void SetText(const char* name, std::string_view text) override {
    const char* data = text.data();
    const auto size = static_cast<int>(text.size());
    if (interfaceVersion_ >= TextHintInterfaceVersion) {
      env_->propSetDataH(properties_, name, data, size, PROPDATATYPEHINT_UTF8, PROPAPPENDMODE_REPLACE);
    } else {
      env_->propSetData(properties_, name, data, size, PROPAPPENDMODE_REPLACE);
    }
  }

  void Remove(const char* name) override { env_->propDeleteKey(properties_, name); }

 private:
  AVSMap* properties_;
  int interfaceVersion_;
  IScriptEnvironment* env_;
};

}  // namespace

void SetShownFrameProperties(PVideoFrame& frame, const ShownFrame& shown, int interfaceVersion,
                             IScriptEnvironment* env) {
  HostPropertyWriter writer(env->getFramePropsRW(frame), interfaceVersion, env);
  WriteShownFrameProperties(shown, writer);
}

}  // namespace cutweave::avisynthplus
