// Compile-time proof that the plug-in interface has the host's binary layout on every target built.
//
// The figures are the host's, measured on 32-bit Windows (MSVC and mingw),
// 64-bit Windows (MSVC and mingw) and 64-bit Linux. 32-bit Linux follows the
// 32-bit Windows figures except that its 8-byte members are 4-aligned there,
// which moves GenericVideoFilter's `vi`. The slot order of the virtual
// functions cannot be read at compile time; tests/host/interface_slots_test.cpp
// checks it where the ABI lets a program see it.
#pragma once

#include <cstddef>
#include <type_traits>

namespace cutweave {

// A friend of every interface class, so that private fields can be measured.
struct InterfaceLayout {
#if defined(_WIN64)
  static constexpr std::size_t Pointer = 8, Long = 4, VideoInfoAlign = 8, FilterVideoInfo = 24, FilterSize = 72;
#elif defined(_WIN32)
  static constexpr std::size_t Pointer = 4, Long = 4, VideoInfoAlign = 8, FilterVideoInfo = 16, FilterSize = 64;
#elif defined(__x86_64__) || defined(__LP64__)
  static constexpr std::size_t Pointer = 8, Long = 8, VideoInfoAlign = 8, FilterVideoInfo = 24, FilterSize = 72;
#elif defined(__i386__)
  static constexpr std::size_t Pointer = 4, Long = 4, VideoInfoAlign = 4, FilterVideoInfo = 12, FilterSize = 60;
#else
#error "The plug-in interface's layout is known for x86 and x86-64 Windows and Linux only."
#endif
  static constexpr std::size_t P = Pointer;

  static_assert(sizeof(void*) == Pointer && sizeof(long) == Long && sizeof(int) == 4 && sizeof(bool) == 1);

  // VideoInfo: the same 48 bytes everywhere.
  static_assert(std::is_standard_layout_v<VideoInfo>);
  static_assert(offsetof(VideoInfo, width) == 0 && offsetof(VideoInfo, height) == 4);
  static_assert(offsetof(VideoInfo, fps_numerator) == 8 && offsetof(VideoInfo, fps_denominator) == 12);
  static_assert(offsetof(VideoInfo, num_frames) == 16 && offsetof(VideoInfo, pixel_type) == 20);
  static_assert(offsetof(VideoInfo, audio_samples_per_second) == 24 && offsetof(VideoInfo, sample_type) == 28);
  static_assert(offsetof(VideoInfo, num_audio_samples) == 32 && offsetof(VideoInfo, nchannels) == 40);
  static_assert(offsetof(VideoInfo, image_type) == 44);
  static_assert(sizeof(VideoInfo) == 48 && alignof(VideoInfo) == VideoInfoAlign);

  // VideoFrameBuffer: pointer, int, then two longs.
  static_assert(std::is_standard_layout_v<VideoFrameBuffer> && !std::is_polymorphic_v<VideoFrameBuffer>);
  static_assert(offsetof(VideoFrameBuffer, data) == 0 && offsetof(VideoFrameBuffer, data_size) == P);
  static_assert(offsetof(VideoFrameBuffer, sequence_number) == (Long == 8 ? 16 : P + 4));
  static_assert(offsetof(VideoFrameBuffer, refcount) == offsetof(VideoFrameBuffer, sequence_number) + Long);
  static_assert(sizeof(VideoFrameBuffer) == (P == 4 ? 16 : Long == 8 ? 32 : 24) && alignof(VideoFrameBuffer) == P);

  // VideoFrame: no vptr, the count first, then the buffer and seven ints.
  static_assert(std::is_standard_layout_v<VideoFrame> && !std::is_polymorphic_v<VideoFrame>);
  static_assert(offsetof(VideoFrame, refcount) == 0 && offsetof(VideoFrame, vfb) == P);
  static_assert(offsetof(VideoFrame, offset) == 2 * P && offsetof(VideoFrame, pitch) == 2 * P + 4);
  static_assert(offsetof(VideoFrame, row_size) == 2 * P + 8 && offsetof(VideoFrame, height) == 2 * P + 12);
  static_assert(offsetof(VideoFrame, offsetU) == 2 * P + 16 && offsetof(VideoFrame, offsetV) == 2 * P + 20);
  static_assert(offsetof(VideoFrame, pitchUV) == 2 * P + 24);
  static_assert(sizeof(VideoFrame) == (P == 4 ? 36 : 48) && alignof(VideoFrame) == P);

  // The counted references: one pointer each, and not trivially copyable, so
  // that every target passes and returns them through memory.
  static_assert(sizeof(PClip) == P && sizeof(PVideoFrame) == P);
  static_assert(offsetof(PClip, p) == 0 && offsetof(PVideoFrame, p) == 0);
  static_assert(!std::is_trivially_copyable_v<PClip> && !std::is_trivially_copyable_v<PVideoFrame>);

  // AVSValue: short type, short array size, then one pointer-sized payload.
  static_assert(std::is_standard_layout_v<AVSValue> && !std::is_trivially_copyable_v<AVSValue>);
  static_assert(offsetof(AVSValue, type) == 0 && offsetof(AVSValue, array_size) == 2);
  static_assert(offsetof(AVSValue, value) == P && sizeof(AVSValue::Payload) == P);
  static_assert(sizeof(AVSValue) == 2 * P && alignof(AVSValue) == P);

  static_assert(offsetof(AvisynthError, msg) == 0 && sizeof(AvisynthError) == P);
  static_assert(sizeof(IScriptEnvironment) == P && sizeof(IScriptEnvironment::NotFound) == 1);
  static_assert(sizeof(IScriptEnvironment::PlanarChromaAlignmentMode) == 4);

  // The polymorphic classes: the vptr, then their fields. offsetof is only
  // conditionally supported on them, and every compiler used supports it.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
  static_assert(offsetof(IClip, refcnt) == P && sizeof(IClip) == 2 * P && alignof(IClip) == P);
  static_assert(offsetof(GenericVideoFilter, child) == 2 * P);
  static_assert(offsetof(GenericVideoFilter, vi) == FilterVideoInfo && sizeof(GenericVideoFilter) == FilterSize);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

  // The constants scripts and hosts exchange.
  static_assert(VideoInfo::CS_BGR24 == 0x50000001 && VideoInfo::CS_BGR32 == 0x50000002);
  static_assert(VideoInfo::CS_YUY2 == 0x60000004);
  static_assert(VideoInfo::CS_YV12 == static_cast<int>(0xA0000008u) && VideoInfo::CS_YV12 == -1610612728);
  static_assert(VideoInfo::CS_I420 == static_cast<int>(0xA0000010u) && VideoInfo::CS_IYUV == VideoInfo::CS_I420);
  static_assert(PLANAR_Y_ALIGNED == 9 && PLANAR_U_ALIGNED == 10 && PLANAR_V_ALIGNED == 12);
  static_assert(AVISYNTH_INTERFACE_VERSION == 3 && FRAME_ALIGN == 16);
};

}  // namespace cutweave
