// Video file clips over generated files: every frame number gives its picture whatever the order, plus sizes, formats and damage.
#include "tools/video/video_file_clip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/live_counts.h"
#include "tests/support/test_video.h"
#include "tests/tools/video/clip_checks.h"
#include "tools/video/ffmpeg_handles.h"
#include "tools/video/video_reader.h"

namespace cutweave::video {
namespace {

using cutweave::testing::EncodeTestVideo;
using cutweave::testing::PictureHash;
using cutweave::testing::ScratchFile;
using cutweave::testing::StampedPainter;
using cutweave::testing::StampOf;
using cutweave::testing::TestVideoOptions;
using cutweave::testing::TruncateFile;
using ::testing::HasSubstr;

// Checks clips opened from generated files, most of which carry their frame number as a stamp in
// the picture. A test usually encodes a file into its scratch folder, may damage it, opens it with
// a warning collector, then asks for frames and compares the stamps with the numbers requested.
// Where a stamp could be right on a wrongly decoded picture, as with open GOPs, hashes of a plain
// decode are the reference instead. Collected hands out options that refer back to itself, so it
// must stay in place and outlive each clip opened with them.
struct Collected {
  std::vector<std::string> warnings;
  VideoFileOptions Options() {
    VideoFileOptions options;
    options.warn = [this](const std::string& text) { warnings.push_back(text); };
    return options;
  }
};

// Files go into the running test's own folder, so two calls with the same name in one test write
// to the same path.
std::string Encoded(const std::string& name, TestVideoOptions options) {
  const std::string path = ScratchFile(name);
  EncodeTestVideo(path, options, StampedPainter());
  return path;
}

// The frame rate is left at its default, which the format test expects to read back as 25/1.
TestVideoOptions Small(const std::string& codec, int frames, int keyframeInterval) {
  TestVideoOptions options;
  options.width = 160;
  options.height = 120;
  options.codec = codec;
  options.frameCount = frames;
  options.keyframeInterval = keyframeInterval;
  return options;
}

// The four samples the comparison clip takes of each scene, for scenes of
// random lengths laid end to end: mostly forward, with repeats in short scenes.
std::vector<int> SceneSamples(int frames, std::mt19937& random) {
  std::vector<int> requests;
  std::uniform_int_distribution<int> length(1, 40);
  // There is no step in the loop header: `start` moves to the scene's end, and a length of at
  // least 1 guarantees progress.
  for (int start = 0; start < frames;) {
    const int end = std::min(frames, start + length(random));
    // A scene [10, 20) gives 10, 13, 16, 19. A scene of one frame gives that frame four times, and
    // one of two frames gives the first three times and then the second.
    for (int e = 0; e < 4; ++e) requests.push_back(start + ((end - start - 1) * e) / 3);
    start = end;
  }
  return requests;
}

// Each order puts a different load on seeking: steady decoding, constant steps back, jumps, short
// skips with an immediate repeat, and the program's own sampling pattern.
std::vector<std::pair<std::string, std::vector<int>>> RequestOrders(int frames) {
  std::mt19937 random(20261220);
  std::vector<int> forward(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) forward[static_cast<std::size_t>(n)] = n;
  std::vector<int> reverse(forward.rbegin(), forward.rend());
  std::vector<int> shuffled = forward;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  // Needs at least 120 frames: for a shorter clip resize would append zeros, asking for frame 0
  // again and again. The format cases have 200 or 240.
  shuffled.resize(120);
  std::vector<int> strided;
  for (int n = 0; n < frames; n += 7) strided.insert(strided.end(), {n, n});
  // Braced lists are evaluated left to right, and the scene lengths continue the generator that
  // the shuffle has already advanced. Changing the shuffle therefore changes the scenes too.
  return {{"in order", forward},
          {"in reverse", reverse},
          {"at random", shuffled},
          {"forward in strides with repeats", strided},
          {"as scene samples", SceneSamples(frames, random)}};
}

struct FormatCase {
  const char* name;
  const char* file;
  const char* codec;
  int frames;
  int keyframeInterval;
};

void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

class VideoFileFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VideoFileFormatTest, EveryFrameNumberGivesItsPictureInAnyOrder) {
  const FormatCase& format = GetParam();
  const std::string path = Encoded(format.file, Small(format.codec, format.frames, format.keyframeInterval));
  Collected collected;
  // Taken before opening, so the checks below measure this clip alone, whatever else is alive.
  const long clipsBefore = LiveClipCount();
  {
    const PClip clip = OpenVideoFileClip(path, collected.Options());
    const VideoInfo& vi = clip->GetVideoInfo();
    EXPECT_EQ(vi.width, 160);
    EXPECT_EQ(vi.height, 120);
    EXPECT_TRUE(vi.IsYV12());
    EXPECT_EQ(vi.fps_numerator, 25u);
    EXPECT_EQ(vi.fps_denominator, 1u);
    ASSERT_EQ(vi.num_frames, format.frames);
    EXPECT_FALSE(vi.HasAudio());

    for (const auto& [order, requests] : RequestOrders(format.frames)) {
      int wrong = 0;
      for (const int n : requests) {
        const std::optional<int> stamp = StampOf(clip->GetFrame(n, nullptr));
        // An empty stamp also differs from `n`, so an unreadable picture counts as wrong. Every
        // mismatch raises the counter, but only the first three are reported, which keeps a broken
        // order from flooding the log.
        if (stamp != n && ++wrong <= 3) ADD_FAILURE() << order << ": frame " << n << " shows " << stamp.value_or(-1);
      }
      EXPECT_EQ(wrong, 0) << order;
    }
    // After all the requests exactly one more clip lives than before, so serving frames left no
    // further clips behind.
    EXPECT_EQ(LiveClipCount(), clipsBefore + 1);
  }
  // The block has released the last reference held here, so the count must be back where it began.
  EXPECT_EQ(LiveClipCount(), clipsBefore);
  EXPECT_THAT(collected.warnings, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoFileFormatTest,
    ::testing::Values(FormatCase{"H264InMp4", "clip.mp4", "libx264", 240, 25},
                      FormatCase{"H264InMatroska", "clip.mkv", "libx264", 240, 30},
                      FormatCase{"H264InTransportStream", "clip.ts", "libx264", 200, 24},
                      FormatCase{"Mpeg4InAvi", "clip.avi", "mpeg4", 200, 20},
                      FormatCase{"Mpeg2InProgramStream", "clip.mpg", "mpeg2video", 200, 15}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.name; });

TEST(VideoFileClipTest, FitsFramesToTheSizeAskedFor) {
  TestVideoOptions large = Small("libx264", 50, 10);
  large.width = 320;
  large.height = 240;
  const std::string path = Encoded("large.mkv", large);
  // The source is 320 x 240, so the three sizes cover shrinking, enlarging with another aspect
  // ratio, and no change.
  for (const FrameSize size : {FrameSize{160, 120}, FrameSize{352, 288}, FrameSize{320, 240}}) {
    VideoFileOptions options;
    options.fitTo = size;
    const PClip clip = OpenVideoFileClip(path, options);
    EXPECT_EQ(clip->GetVideoInfo().width, size.width);
    EXPECT_EQ(clip->GetVideoInfo().height, size.height);
    // The final 3 after 49 makes the clip go back, so fitting is checked after a seek as well.
    for (const int n : {0, 17, 49, 3}) {
      const PVideoFrame frame = clip->GetFrame(n, nullptr);
      EXPECT_EQ(frame->GetRowSize(PLANAR_Y), size.width);
      EXPECT_EQ(frame->GetHeight(PLANAR_Y), size.height);
      // YV12 halves the chroma width: 176 bytes a row for a width of 352.
      EXPECT_EQ(frame->GetRowSize(PLANAR_U), size.width / 2);
      EXPECT_EQ(StampOf(frame), n) << size.width << " x " << size.height;
    }
  }
}

TEST(VideoFileClipTest, ConvertsOtherPixelFormatsToYv12) {
  struct Case {
    const char* file;
    const char* codec;
    const char* pixelFormat;
  };
  // The four cases differ from YV12 in chroma height, full-size chroma, sample depth and packed
  // layout.
  for (const Case& c : {Case{"422.mkv", "libx264", "yuv422p"}, Case{"444.mkv", "ffv1", "yuv444p"},
                        Case{"10bit.mkv", "libx264", "yuv420p10le"}, Case{"packed.avi", "rawvideo", "yuyv422"}}) {
    TestVideoOptions options = Small(c.codec, 30, 10);
    options.pixelFormat = c.pixelFormat;
    const PClip clip = OpenVideoFileClip(Encoded(c.file, options));
    EXPECT_TRUE(clip->GetVideoInfo().IsYV12());
    for (const int n : {29, 0, 14}) {
      const PVideoFrame frame = clip->GetFrame(n, nullptr);
      EXPECT_EQ(StampOf(frame), n) << c.pixelFormat;
      // The test pictures are colourless, so chroma must average near 128. For the 10-bit file
      // this also checks the depth conversion, where neutral 512 has to become 128.
      EXPECT_NEAR(cutweave::testing::MeanOfPlane(*frame, PLANAR_U), 128, 2) << c.pixelFormat;
      EXPECT_NEAR(cutweave::testing::MeanOfPlane(*frame, PLANAR_V), 128, 2) << c.pixelFormat;
    }
  }
}

TEST(VideoFileClipTest, DropsAnOddLastRowAndColumn) {
  TestVideoOptions odd = Small("libx264", 20, 10);
  odd.width = 161;
  odd.height = 121;
  odd.pixelFormat = "yuv444p";  // 4:2:0 cannot have odd sizes in the encoder
  const PClip clip = OpenVideoFileClip(Encoded("odd.mkv", odd));
  // YV12 shares each chroma sample among two by two pixels, so both sizes must be even: 161 x 121
  // becomes 160 x 120.
  EXPECT_EQ(clip->GetVideoInfo().width, 160);
  EXPECT_EQ(clip->GetVideoInfo().height, 120);
  EXPECT_EQ(StampOf(clip->GetFrame(7, nullptr)), 7);
}

TEST(VideoFileClipTest, ARequestOutsideTheFileGetsTheNearestFrameAndOneWarning) {
  const std::string path = Encoded("short.mp4", Small("libx264", 40, 10));
  Collected collected;
  const PClip clip = OpenVideoFileClip(path, collected.Options());
  EXPECT_EQ(StampOf(clip->GetFrame(45, nullptr)), 39);
  EXPECT_EQ(StampOf(clip->GetFrame(-3, nullptr)), 0);
  // The largest int checks that the range test does not overflow on its way to the last frame.
  EXPECT_EQ(StampOf(clip->GetFrame(INT_MAX, nullptr)), 39);
  EXPECT_EQ(StampOf(clip->GetFrame(39, nullptr)), 39);
  // Four requests leave a single warning, which names the first number outside, 45. The later -3
  // and INT_MAX add none, and 39 is within the range.
  EXPECT_THAT(collected.warnings,
              ::testing::ElementsAre("\"" + path +
                                     "\": frame 45 was asked for, but the file has frames 0 to 39; this and any "
                                     "later request outside gets the nearest frame"));
}

// A WAV file of a tenth of a second of silence: a real file without video.
std::string SilentWav() {
  const std::string path = ScratchFile("silence.wav");
  std::ofstream out(path, std::ios::binary);
  // The bytes are written lowest first, as WAV requires, whatever the byte order of the machine:
  // 1636 becomes 64 06 00 00 in hexadecimal.
  const auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
  const auto put16 = [&](std::uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); };
  const std::uint32_t samples = 800;
  out << "RIFF";
  // This size counts what follows the field: 36 header bytes and 1600 bytes of samples, 1636 in
  // all.
  put32(36 + samples * 2);
  out << "WAVEfmt ";
  put32(16);
  put16(1);      // PCM
  put16(1);      // mono
  put32(8000);   // samples a second
  put32(16000);  // bytes a second
  // Bytes for one sample of all channels, then bits for each sample: one channel of 16 bits takes
  // 2 bytes, hence the 16000 bytes a second above.
  put16(2);
  put16(16);
  out << "data";
  put32(samples * 2);
  for (std::uint32_t i = 0; i < samples * 2; ++i) out.put('\0');
  return path;
}

TEST(VideoFileClipTest, AFileThatGivesNoVideoIsAClearError) {
  const std::string text = ScratchFile("notes.mkv");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is opened as video.
  std::ofstream(text) << "These are no video frames.\n";
  const std::string empty = ScratchFile("empty.mp4");
  // Braces make this a temporary that creates an empty file. With parentheses the line would
  // declare a new variable called `empty`.
  std::ofstream{empty};
  const std::string missing = ScratchFile("missing.mp4");
  const std::string wav = SilentWav();
  const std::string video = Encoded("one.mkv", Small("libx264", 5, 5));
  struct Case {
    std::string path;
    int stream;
    std::string message;
  };
  // Stream -1 asks for no particular stream. The WAV file appears with both -1 and 0, because
  // finding no video and being pointed at an audio stream have different messages.
  const std::vector<Case> cases{
      {missing, -1, "cannot open video file \"" + missing + "\": No such file or directory"},
      {text, -1, "cannot open video file \"" + text + "\": Invalid data found when processing input"},
      {empty, -1, "cannot open video file \"" + empty + "\": Invalid data found when processing input"},
      {wav, -1, "\"" + wav + "\" has no video stream"},
      {wav, 0, "stream 0 of \"" + wav + "\" is audio, not video"},
      {video, 1, "\"" + video + "\" has no stream 1 (it has 1, numbered from 0)"},
  };
  for (const Case& c : cases) {
    VideoFileOptions options;
    options.stream = c.stream;
    try {
      OpenVideoFileClip(c.path, options);
      // Reached only if nothing was thrown; the loop then goes on with the remaining cases.
      ADD_FAILURE() << c.path << " opened";
    } catch (const VideoFileError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // Naming the video stream by its number must work too, so the errors above do not come merely
  // from setting `stream`.
  VideoFileOptions first;
  first.stream = 0;
  EXPECT_EQ(OpenVideoFileClip(video, first)->GetVideoInfo().num_frames, 5);
}

// Throws because GoogleTest's ASSERT macros can only be used in functions returning void, and the
// caller returns a path.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("cannot write the noise file: ") + what);
}

// Writes an MPEG-2 stream whose packets are noise: it opens, but nothing decodes.
std::string UndecodableFile(const std::string& name) {
  const std::string path = ScratchFile(name);
  AVFormatContext* raw = nullptr;
  Check(avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str()) >= 0, "context");
  // The file is closed first because its handle is reached through the context. The deleter also
  // runs when a later Check throws, and on a normal return it closes the file before the caller
  // opens it.
  const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> output(raw, [](AVFormatContext* context) {
    avio_closep(&context->pb);
    avformat_free_context(context);
  });
  AVStream* stream = avformat_new_stream(raw, nullptr);
  Check(stream != nullptr, "stream");
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_MPEG2VIDEO;
  stream->codecpar->width = 160;
  stream->codecpar->height = 120;
  stream->time_base = AVRational{1, 25};
  Check(avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0, "open");
  Check(avformat_write_header(raw, nullptr) >= 0, "header");
  std::mt19937 random(9);
  const PacketHandle packet(av_packet_alloc());
  for (int n = 0; n < 30; ++n) {
    Check(av_new_packet(packet.get(), 300) >= 0, "packet");
    // Setting the lowest bit makes every byte odd, so none is zero. MPEG-2 start codes begin with
    // two zero bytes, so the noise cannot contain one by chance.
    for (int i = 0; i < 300; ++i) packet->data[i] = static_cast<std::uint8_t>(random() | 1);
    packet->pts = packet->dts = n;
    // Every packet claims to be a keyframe, so the flags alone offer 30 places to start decoding.
    packet->flags = AV_PKT_FLAG_KEY;
    packet->stream_index = stream->index;
    // Writing the header may replace the stream's time base, so the conversion has to come after
    // it. With a base of 1/1000, packet 1 moves from 1 to 40.
    av_packet_rescale_ts(packet.get(), AVRational{1, 25}, stream->time_base);
    Check(av_write_frame(raw, packet.get()) >= 0, "write");
    // av_write_frame leaves the packet with its caller, so its data is released here before the
    // next round allocates more.
    av_packet_unref(packet.get());
  }
  Check(av_write_trailer(raw) >= 0, "trailer");
  return path;
}

TEST(VideoFileClipTest, AStreamThatDecodesToNothingFailsWhenOpened) {
  // Matroska tells the picture size, a transport stream leaves it to the pictures.
  for (const char* name : {"noise.mkv", "noise.ts"}) {
    const std::string path = UndecodableFile(name);
    try {
      OpenVideoFileClip(path);
      ADD_FAILURE() << name << " opened";
    } catch (const VideoFileError& error) {
      EXPECT_THAT(error.what(), ::testing::StartsWith("no picture of \"" + path + "\" decodes: "));
    }
  }
}

TEST(VideoFileClipTest, ATruncatedFileServesTheFramesItStillHas) {
  const std::string path = Encoded("cut.mkv", Small("libx264", 200, 20));
  TruncateFile(path, 0.5);
  Collected collected;
  const PClip clip = OpenVideoFileClip(path, collected.Options());
  const int frames = clip->GetVideoInfo().num_frames;
  // The bounds are wide because frames take unequal space: half of the bytes is not half of the
  // 200 frames.
  EXPECT_GT(frames, 50);
  EXPECT_LT(frames, 200);
  // Pictures whose packets lie beyond the cut are missing from the numbering
  // (B-frames come after the pictures they show before); the others keep
  // their order, and those before the last keyframe their numbers.
  std::vector<int> stamps;
  for (int n = 0; n < frames; ++n) {
    const std::optional<int> stamp = StampOf(clip->GetFrame(n, nullptr));
    ASSERT_TRUE(stamp) << n;
    // The margin is one keyframe interval. If 100 frames remain, 0 to 79 must show their own
    // number, and the last 20 need only be in order.
    if (n < frames - 20) {
      EXPECT_EQ(stamp, n);
    }
    if (!stamps.empty()) {
      // Strictly greater, so a picture given twice fails just as one out of order does.
      EXPECT_GT(*stamp, stamps.back()) << n;
    }
    stamps.push_back(*stamp);
  }
  // Backwards, each number gives the same picture as going forwards.
  for (int n = frames - 1; n >= 0; n -= 3) {
    EXPECT_EQ(StampOf(clip->GetFrame(n, nullptr)), stamps[static_cast<std::size_t>(n)]) << n;
  }
}

TEST(VideoFileClipTest, ATruncatedMp4WithoutItsIndexIsAClearError) {
  const std::string path = Encoded("cut.mp4", Small("libx264", 100, 20));
  // An MP4 file written in the usual way has its index at the end, so losing the last 30 percent
  // removes it and the file cannot be opened at all.
  TruncateFile(path, 0.7);
  try {
    OpenVideoFileClip(path);
    ADD_FAILURE() << "opened";
  } catch (const VideoFileError& error) {
    EXPECT_THAT(error.what(), ::testing::StartsWith("cannot open video file \"" + path + "\": "));
  }
}

TEST(VideoFileClipTest, ADamagedPacketIsSkippedWithAWarning) {
  const int frames = 150;
  const std::string path = Encoded("damaged.ts", Small("mpeg2video", frames, 15));
  // Noise over a stretch in the middle of the file, container and all.
  {
    // Opening for both reading and writing keeps the contents, so the noise replaces bytes in
    // place and the size stays the same. The block closes the file before the clip opens it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
    file.seekp(size / 2);
    std::mt19937 random(5);
    // Transport stream packets are 188 bytes long, so 3000 bytes spoil about sixteen in a row.
    for (int i = 0; i < 3000; ++i) file.put(static_cast<char>(random()));
  }
  Collected collected;
  const PClip clip = OpenVideoFileClip(path, collected.Options());
  const int count = clip->GetVideoInfo().num_frames;
  // More than 135 of the 150 frames must remain.
  EXPECT_GT(count, frames * 9 / 10);
  // Frames before the damage keep their numbers; after it, the numbers of
  // the frames lost with it are taken by the next ones, all shifted alike.
  std::vector<int> shifts;
  for (int n = 0; n < count; ++n) {
    const std::optional<int> stamp = StampOf(clip->GetFrame(n, nullptr));
    // The middle fifth is left unchecked, since half of the file's bytes need not be exactly half
    // of its frames. With 148 frames, numbers up to 58 must be exact and those from 89 on must be
    // shifted.
    if (n < count * 2 / 5) {
      EXPECT_EQ(stamp, n);
    } else if (n > count * 3 / 5) {
      ASSERT_TRUE(stamp) << n;
      shifts.push_back(*stamp - n);
    }
  }
  EXPECT_EQ(std::count(shifts.begin(), shifts.end(), shifts.front()), static_cast<long>(shifts.size()));
  // The shift equals the number of frames lost: if 148 of 150 remain, number 90 shows stamp 92.
  EXPECT_EQ(shifts.front(), frames - count);
  EXPECT_THAT(collected.warnings, ::testing::Contains(HasSubstr("damaged")));
}

// Open GOPs: B-frames shown before a keyframe refer to the GOP before it, so
// a decode started at that keyframe must not give them; and a last GOP of a
// few frames once lost its last frame. Every frame must be the picture a
// plain decode gives at its place, asked for in order after the last one,
// and in reverse.
TEST(VideoFileClipTest, OpenGopFilesServeEveryFrameOfAPlainDecode) {
  struct Case {
    const char* file;
    int frames;
    int keyframeInterval;
  };
  for (const Case& c : {Case{"open.mp4", 101, 25}, Case{"open.mkv", 101, 24}, Case{"open.ts", 63, 6}}) {
    SCOPED_TRACE(c.file);
    TestVideoOptions options = Small("libx264", c.frames, c.keyframeInterval);
    options.openGop = true;
    const std::string path = Encoded(c.file, options);
    const std::vector<std::uint64_t> reference = cutweave::testing::SequentialHashes(path);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.frames));
    std::vector<int> lastFirst{c.frames - 1};
    for (int n = 0; n < c.frames; ++n) lastFirst.push_back(n);
    const std::vector<int> reverse(lastFirst.rbegin(), lastFirst.rend() - 1);
    for (const auto& [order, requests] : {std::pair{"last first, then in order", lastFirst}, {"in reverse", reverse}}) {
      Collected collected;
      const PClip clip = OpenVideoFileClip(path, collected.Options());
      ASSERT_EQ(clip->GetVideoInfo().num_frames, c.frames);
      int wrong = 0;
      for (const int n : requests) {
        if (PictureHash(*clip->GetFrame(n, nullptr)) != reference[static_cast<std::size_t>(n)] && ++wrong <= 3) {
          ADD_FAILURE() << order << ": frame " << n << " is not the plain decode's";
        }
      }
      EXPECT_EQ(wrong, 0) << order;
      EXPECT_THAT(collected.warnings, ::testing::IsEmpty()) << order;
    }
  }
}
// The same hash as PictureHash, over a decoded picture of 4:2:0.
std::uint64_t DecodedHash(const AVFrame& picture) {
  std::uint64_t hash = 14695981039346656037u;
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? picture.width : picture.width / 2;
    const int height = plane == 0 ? picture.height : picture.height / 2;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = picture.data[plane] + static_cast<std::ptrdiff_t>(y) * picture.linesize[plane];
      for (int x = 0; x < width; ++x) hash = (hash ^ row[x]) * 1099511628211u;
    }
  }
  return hash;
}

// Told that a seek comes next, the decoder ends the stream at the frame
// asked for, without the frames after it; the pictures are still the plain
// decode's, also when the next request is another frame after all (the
// frame after, which the early end may have left without its packet), at
// open GOPs too, and with frame threads in flight.
TEST(VideoReaderTest, AFrameBeforeASeekIsThePlainDecodesAndSoIsTheNextOne) {
  struct Case {
    const char* file;
    bool openGop;
  };
  for (const Case& c : {Case{"ahead.mkv", false}, Case{"ahead-open.mkv", true}}) {
    SCOPED_TRACE(c.file);
    constexpr int Frames = 120;
    TestVideoOptions options = Small("libx264", Frames, 30);
    options.openGop = c.openGop;
    const std::string path = Encoded(c.file, options);
    const std::vector<std::uint64_t> reference = cutweave::testing::SequentialHashes(path);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(Frames));
    std::vector<std::string> warnings;
    VideoReader reader(path, -1, [&](const std::string& text) { warnings.push_back(text); }, 4);
    const auto check = [&](int frame, std::optional<int> then) {
      const std::optional<DecodedFrame> decoded = reader.FrameAt(frame, then);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->frame, frame);
      EXPECT_EQ(DecodedHash(*decoded->picture), reference[static_cast<std::size_t>(frame)]) << "frame " << frame;
    };
    for (int frame = 1; frame < 24; ++frame) {
      SCOPED_TRACE(frame);
      check(frame, 100);
      check(frame + 1, std::nullopt);
    }
    check(70, -1);
    check(Frames - 1, -1);
    EXPECT_THAT(warnings, ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace cutweave::video
