// The plug-in interface's calling-convention markers and ABI switch, and the forms
// a result or an argument takes to cross between a module and an MSVC-built host.
#pragma once

#include <memory>
#include <new>
#include <utility>


// 32-bit Windows hosts call methods as stdcall and callbacks as cdecl; every
// other target has one convention, so the markers vanish there. Destructors
// carry no marker: hosts declare theirs plain, so a GCC-built host calls them
// with `this` in a register, and the MSVC ABI ignores a convention written on
// a destructor.
#if defined(_WIN32) && !defined(_WIN64)
#define CUTWEAVE_STDCALL __stdcall
#define CUTWEAVE_CDECL __cdecl
#else
#define CUTWEAVE_STDCALL
#define CUTWEAVE_CDECL
#endif

// A GCC-built module for hosts built with MSVC (the usual Windows releases)
// defines CUTWEAVE_MSVC_HOST_ABI and gets the interface as the MSVC ABI lays
// it out: one destructor slot per class, where GCC gives two (the clip's is
// the scalar deleting destructor, which takes a flags argument); a result
// returned through memory with its address after `this`, where GCC puts it
// before; and a value argument of a class passed as MSVC passes it, the
// callee destroying it. Declared here in GCC's terms, each such slot has the
// form a GCC-built caller or callee must take to meet it.
#if defined(CUTWEAVE_MSVC_HOST_ABI) && defined(_WIN32) && !defined(_MSC_VER)
#define CUTWEAVE_MSVC_LAYOUT 1
#else
#define CUTWEAVE_MSVC_LAYOUT 0
#endif

#if defined(__GNUC__)
#define CUTWEAVE_NOINLINE __attribute__((noinline))
#define CUTWEAVE_PRINTF_FORMAT(formatIndex, firstIndex) __attribute__((format(printf, formatIndex, firstIndex)))
#else
#define CUTWEAVE_NOINLINE __declspec(noinline)
#define CUTWEAVE_PRINTF_FORMAT(formatIndex, firstIndex)
#endif

namespace cutweave {

// Storage for a result that a callee of the MSVC layout constructs in place.
template <class T>
class ReturnSlot {
 public:
  ReturnSlot() = default;
  ReturnSlot(const ReturnSlot&) = delete;
  ReturnSlot& operator=(const ReturnSlot&) = delete;

  T* Address() { return reinterpret_cast<T*>(storage_); }
  // The result the callee constructed, moved out; only once, and only after
  // the call returned.
  T Take() {
    T* built = std::launder(Address());
    T result(std::move(*built));
    std::destroy_at(built);
    return result;
  }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

// The bytes of an AVSValue or a PVideoFrame that MSVC passes by value on
// 32-bit Windows: a copy in the argument area, which the callee destroys.
struct PassedValue {
  short type;
  short array_size;
  void* payload;
};
struct PassedFrame {
  void* frame;
};
}  // namespace cutweave
