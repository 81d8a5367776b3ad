// A small plug-in module for the runtime's tests, built against the plug-in interface alone.
#include <stdexcept>
#include <string>

#include "host/plugin_interface.h"

namespace {

// One token per element of the argument array: 's:TEXT', 'c:WIDTHxHEIGHT',
// 'i:NUMBER' or '-' for an undefined one.
std::string Describe(const AVSValue& args) {
  std::string text;
  for (int i = 0; i < args.ArraySize(); ++i) {
    const AVSValue& value = args[i];
    if (i > 0) text += ' ';
    if (value.IsString()) {
      text += std::string("s:") + value.AsString();
    } else if (value.IsClip()) {
      const VideoInfo& vi = value.AsClip()->GetVideoInfo();
      text += "c:" + std::to_string(vi.width) + "x" + std::to_string(vi.height);
    } else if (value.IsInt()) {
      text += "i:" + std::to_string(value.AsInt());
    } else {
      text += value.Defined() ? "?" : "-";
    }
  }
  return text;
}

// Answers with the description of the argument array as the callback
// received it; the array itself lives only as long as the call.
AVSValue Echo(AVSValue args, void*, IScriptEnvironment* env) { return env->SaveString(Describe(args).c_str()); }

// Lets a standard exception escape the callback.
AVSValue ThrowStandard(AVSValue args, void*, IScriptEnvironment*) { throw std::runtime_error(args[0].AsString()); }

// Raises a script error through the host.
AVSValue RaiseScriptError(AVSValue args, void*, IScriptEnvironment* env) {
  env->ThrowError("StubError was asked to fail with %d.", args[0].AsInt());
  return {};  // not reached: an override of ThrowError need not be marked as never returning
}

// Serves every frame of its child as a new frame with the luma inverted.
class InvertLuma final : public GenericVideoFilter {
 public:
  explicit InvertLuma(PClip clip) : GenericVideoFilter(std::move(clip)) {}

  PVideoFrame CUTWEAVE_STDCALL GetFrame(int n, IScriptEnvironment* env) override {
    PVideoFrame source = child->GetFrame(n, env);
    PVideoFrame result = env->NewVideoFrame(vi);
    for (int y = 0; y < source->GetHeight(PLANAR_Y); ++y) {
      const BYTE* in = source->GetReadPtr(PLANAR_Y) + y * source->GetPitch(PLANAR_Y);
      BYTE* out = result->GetWritePtr(PLANAR_Y) + y * result->GetPitch(PLANAR_Y);
      for (int x = 0; x < source->GetRowSize(PLANAR_Y); ++x) out[x] = static_cast<BYTE>(255 - in[x]);
    }
    return result;
  }
};

AVSValue MakeInvertLuma(AVSValue args, void*, IScriptEnvironment*) { return new InvertLuma(args[0].AsClip()); }

}  // namespace

extern "C" CUTWEAVE_PLUGIN_EXPORT const char* CUTWEAVE_STDCALL AvisynthPluginInit2(IScriptEnvironment* env) {
  env->AddFunction("StubEcho", "sc[gain]i[label]s", Echo, nullptr);
  env->AddFunction("StubThrow", "s", ThrowStandard, nullptr);
  env->AddFunction("StubError", "i", RaiseScriptError, nullptr);
  env->AddFunction("StubInvertLuma", "c", MakeInvertLuma, nullptr);
  return "Stub plugin";
}
