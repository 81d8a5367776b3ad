// The plug-in interface's script values, and the forms a value argument takes under each ABI.
#pragma once

#include <cstring>
#include <memory>

#include "host/plugin_interface_abi.h"
#include "host/plugin_interface_clips.h"
#include "host/plugin_interface_frames.h"

namespace cutweave {
struct InterfaceLayout;
class CalleeArgument;
}  // namespace cutweave

// A script value: a type code, an array size and one payload, 8 bytes on
// 32-bit targets and 16 on 64-bit ones. A clip value holds a counted
// reference; a string or an array only points at storage that someone else
// keeps (the host keeps script strings, SaveString keeps a module's, and an
// array points at its caller's elements). The As... calls never fail: asked
// for a type the value does not hold, they give the default.
class AVSValue {
 public:
  // An undefined value, as a left-out optional argument arrives.
  AVSValue() = default;
  AVSValue(IClip* c) : type('c') {  // NOLINT: implicit, as the host's
    value.clip = c;
    if (c) c->AddRef();
  }
  AVSValue(const PClip& c) : AVSValue(c.get()) {}  // NOLINT
  AVSValue(bool b) : type('b') { value.boolean = b; }  // NOLINT
  AVSValue(int i) : type('i') { value.integer = i; }  // NOLINT
  AVSValue(float f) : type('f') { value.floating_pt = f; }  // NOLINT
  AVSValue(double f) : type('f') { value.floating_pt = static_cast<float>(f); }  // NOLINT
  // A string value pointing at `s`, which must outlive the value.
  AVSValue(const char* s) : type('s') { value.string = s; }  // NOLINT
  // An array of the `size` values at `values`, which must outlive this value.
  AVSValue(const AVSValue* values, int size) : type('a'), array_size(static_cast<short>(size)) { value.array = values; }
  AVSValue(const AVSValue& other) { Assign(other, false); }
  AVSValue& operator=(const AVSValue& other) {
    Assign(other, true);
    return *this;
  }
  ~AVSValue() {
    if (IsClip() && value.clip) value.clip->Release();
  }

  bool Defined() const { return type != 'v'; }
  bool IsClip() const { return type == 'c'; }
  bool IsBool() const { return type == 'b'; }
  bool IsInt() const { return type == 'i'; }
  // Ints count as floats, as in scripts.
  bool IsFloat() const { return type == 'f' || type == 'i'; }
  bool IsString() const { return type == 's'; }
  bool IsArray() const { return type == 'a'; }

  // The clip; a null PClip when the value is no clip.
  PClip AsClip() const { return IsClip() ? PClip(value.clip) : PClip(); }
  bool AsBool(bool def = false) const { return IsBool() ? value.boolean : def; }
  int AsInt(int def = 0) const { return IsInt() ? value.integer : def; }
  // An int converts; `def` for anything else.
  float AsFloat(float def = 0) const {
    if (IsInt()) return static_cast<float>(value.integer);
    return type == 'f' ? value.floating_pt : def;
  }
  // The text, valid as long as its keeper keeps it; `def` when the value is no string.
  const char* AsString(const char* def = nullptr) const { return IsString() ? value.string : def; }

  // Elements of an array; a value that is no array counts as one element.
  int ArraySize() const { return IsArray() ? array_size : 1; }
  // Element `index` of an array (a non-array is its own element 0); an
  // undefined value for an index outside the array.
  const AVSValue& operator[](int index) const {
    if (!IsArray()) return index == 0 ? *this : Undefined();
    return index >= 0 && index < array_size ? value.array[index] : Undefined();
  }

 private:
  friend struct cutweave::InterfaceLayout;
  friend class cutweave::CalleeArgument;
  // A value that takes over the reference `passed` holds.
  static AVSValue Adopt(const cutweave::PassedValue& passed) {
    AVSValue adopted;
    adopted.type = passed.type;
    adopted.array_size = passed.array_size;
    std::memcpy(&adopted.value, &passed.payload, sizeof adopted.value);
    return adopted;
  }
  static const AVSValue& Undefined() {
    static const AVSValue undefined;
    return undefined;
  }
  // The new clip gains its reference before the old one loses its own, so
  // assigning a value to itself keeps the clip; the whole payload is copied,
  // all 8 bytes of it on 64-bit targets.
  void Assign(const AVSValue& other, bool replacing) {
    if (other.IsClip() && other.value.clip) other.value.clip->AddRef();
    if (replacing && IsClip() && value.clip) value.clip->Release();
    type = other.type;
    array_size = other.array_size;
    value = other.value;
  }

  union Payload {
    IClip* clip;
    bool boolean;
    int integer;
    float floating_pt;
    const char* string;
    const AVSValue* array;
  };
  short type = 'v';  // the type's character code: v, c, b, i, f, s or a
  short array_size = 0;
  Payload value{nullptr};
};

namespace cutweave {

// The argument of a script function's callback, as it arrives: an AVSValue
// by value that the caller destroys (GCC), or under the MSVC layout a copy
// the callee destroys, which this then does.
#if !CUTWEAVE_MSVC_LAYOUT
using PassedArgument = AVSValue;
#elif defined(_WIN64)
using PassedArgument = AVSValue*;  // a temporary of the caller's
#else
using PassedArgument = PassedValue;
#endif

class CalleeArgument {
 public:
#if !CUTWEAVE_MSVC_LAYOUT
  explicit CalleeArgument(const PassedArgument& passed) : value_(passed) {}
  const AVSValue& Value() const { return value_; }

 private:
  const AVSValue& value_;
#elif defined(_WIN64)
  explicit CalleeArgument(PassedArgument passed) : passed_(passed) {}
  ~CalleeArgument() { std::destroy_at(passed_); }
  const AVSValue& Value() const { return *passed_; }

 private:
  AVSValue* passed_;
#else
  explicit CalleeArgument(const PassedArgument& passed) : value_(AVSValue::Adopt(passed)) {}
  const AVSValue& Value() const { return value_; }

 private:
  AVSValue value_;
#endif

 public:
  CalleeArgument(const CalleeArgument&) = delete;
  CalleeArgument& operator=(const CalleeArgument&) = delete;
};

#if CUTWEAVE_MSVC_LAYOUT && defined(_WIN64)
using PassedFrameArgument = PVideoFrame*;
#else
using PassedFrameArgument = PassedFrame;
#endif

}  // namespace cutweave
