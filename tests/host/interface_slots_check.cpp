// Checks the virtual slot order and the value semantics of the plug-in interface on the target it is built for.
//
// A standalone program, without a test framework, so that it builds for
// every target the compilers here reach: natively, with -m32, and (compiled
// only) with the mingw-w64 cross compilers. Exit status 0 when every check
// holds; each failed check prints one line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/plugin_interface.h"

namespace {

int failures = 0;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::printf("failed: %s\n", what);
  ++failures;
}

// Under the Itanium C++ ABI (g++ and clang on Linux, mingw-w64) a pointer to
// a virtual member function holds 1 + the slot's byte offset in the vtable.
template <class Member>
std::ptrdiff_t SlotOf(Member member) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation representation;
  std::memcpy(&representation, &member, sizeof representation);
  return static_cast<std::ptrdiff_t>(representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

void CheckClipSlots() {
  Check(SlotOf(&IClip::GetVersion) == 0, "IClip::GetVersion in slot 0");
  Check(SlotOf(&IClip::GetFrame) == 1, "IClip::GetFrame in slot 1");
  Check(SlotOf(&IClip::GetParity) == 2, "IClip::GetParity in slot 2");
  Check(SlotOf(&IClip::GetAudio) == 3, "IClip::GetAudio in slot 3");
  Check(SlotOf(&IClip::SetCacheHints) == 4, "IClip::SetCacheHints in slot 4");
  Check(SlotOf(&IClip::GetVideoInfo) == 5, "IClip::GetVideoInfo in slot 5");
}

// The destructor takes slots 0 and 1; the 24 functions follow in order.
void CheckEnvironmentSlots() {
  using E = IScriptEnvironment;
  const std::ptrdiff_t slots[] = {
      SlotOf(&E::GetCPUFlags),   SlotOf(&E::SaveString),     SlotOf(&E::Sprintf),
      SlotOf(&E::VSprintf),      SlotOf(&E::ThrowError),     SlotOf(&E::AddFunction),
      SlotOf(&E::FunctionExists), SlotOf(&E::Invoke),        SlotOf(&E::GetVar),
      SlotOf(&E::SetVar),        SlotOf(&E::SetGlobalVar),   SlotOf(&E::PushContext),
      SlotOf(&E::PopContext),    SlotOf(&E::NewVideoFrame),  SlotOf(&E::MakeWritable),
      SlotOf(&E::BitBlt),        SlotOf(&E::AtExit),         SlotOf(&E::CheckVersion),
      SlotOf(&E::Subframe),      SlotOf(&E::SetMemoryMax),   SlotOf(&E::SetWorkingDir),
      SlotOf(&E::ManageCache),   SlotOf(&E::PlanarChromaAlignment), SlotOf(&E::SubframePlanar),
  };
  const char* const names[] = {"GetCPUFlags", "SaveString", "Sprintf", "VSprintf", "ThrowError", "AddFunction",
                               "FunctionExists", "Invoke", "GetVar", "SetVar", "SetGlobalVar", "PushContext",
                               "PopContext", "NewVideoFrame", "MakeWritable", "BitBlt", "AtExit", "CheckVersion",
                               "Subframe", "SetMemoryMax", "SetWorkingDir", "ManageCache", "PlanarChromaAlignment",
                               "SubframePlanar"};
  for (std::size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) {
    if (slots[i] == static_cast<std::ptrdiff_t>(i) + 2) continue;
    std::printf("failed: IScriptEnvironment::%s in slot %td, not %zu\n", names[i], slots[i], i + 2);
    ++failures;
  }
}

// The 2.5.8 header copied only 8 bytes of a value, which loses the payload
// on 64-bit targets; these copies must keep all of it.
void CheckValueCopies() {
  const char* const text = "kept";
  const AVSValue values[] = {AVSValue(12345), AVSValue(2.5f), AVSValue(true), AVSValue(text)};
  const AVSValue array(values, 4);
  AVSValue copy(array);
  AVSValue assigned;
  assigned = copy;
  Check(assigned.IsArray() && assigned.ArraySize() == 4, "a copied array keeps its size");
  Check(assigned[0].AsInt() == 12345, "a copied int keeps its value");
  Check(assigned[1].AsFloat() == 2.5f, "a copied float keeps its value");
  Check(assigned[2].AsBool(), "a copied bool keeps its value");
  Check(assigned[3].AsString() == text, "a copied string keeps its pointer");
  AVSValue element = assigned[0];
  element = assigned[3];
  Check(element.AsString() == text && element.AsInt(-1) == -1, "an assigned value takes the new type and payload");
  Check(AVSValue(1.5).AsFloat() == 1.5f && AVSValue(7).AsFloat() == 7.0f, "doubles narrow and ints read as floats");
  Check(!AVSValue().Defined() && AVSValue().AsInt(20) == 20, "an undefined value gives the default");
}

}  // namespace

int main() {
  CheckClipSlots();
  CheckEnvironmentSlots();
  CheckValueCopies();
  if (failures == 0) std::printf("the plug-in interface holds its slots and values on this target\n");
  return failures == 0 ? 0 : 1;
}
