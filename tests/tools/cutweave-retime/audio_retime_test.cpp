// A disc's audio track moved onto a PAL broadcast that opens with an ident, carries an ad break and lacks one scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"

namespace cutweave {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

constexpr int Rate = 48000;
constexpr double Pi = 3.14159265358979323846;
constexpr double ToneAmplitude = 0.25;
constexpr double MarkerLevel = 0.8;        // the tone gives way to this for the marker's 2 ms
constexpr double MarkerSeconds = 1.0;      // into each scene of the disc
constexpr double DiscFrame = 1001.0 / 24000.0;
constexpr double BroadcastFrame = 1.0 / 25.0;
// The broadcast runs the disc's frames at 25 a second: every scene lasts 24000/25025 as long.
constexpr double Speed = 25025.0 / 24000.0;

// A scene of one version in frames, and which of the disc's scenes it shows (-1: none, an ident or ads).
struct Scene {
  int start;
  int end;
  int disc;
};

// The disc at 24000/1001: A, B, X, C, D. The broadcast at 25: an ident, A,
// an ad break, B, C, D; it lacks X.
const std::vector<Scene> DiscScenes = {{0, 240, 0}, {240, 540, 1}, {540, 610, 2}, {610, 1020, 3}, {1020, 1300, 4}};
const std::vector<Scene> BroadcastScenes = {{0, 72, -1},    {72, 312, 0},    {312, 412, -1},
                                            {412, 712, 1},  {712, 1122, 3},  {1122, 1402, 4}};

double ToneOf(int discScene, int channel) { return 300.0 + 150.0 * discScene + 37.0 * channel; }

using Channels = std::vector<std::vector<double>>;

// The disc's track: each scene its own tone on each channel, their phase
// running on across the disc's cuts as sound does, and a marker a second
// into each scene.
Channels DiscTrack(int channels) {
  const auto samples = static_cast<std::size_t>(std::llround(1300 * DiscFrame * Rate));
  Channels track(static_cast<std::size_t>(channels), std::vector<double>(samples));
  for (int c = 0; c < channels; ++c) {
    double phase = 0;
    for (const Scene& scene : DiscScenes) {
      const auto start = static_cast<std::size_t>(std::llround(scene.start * DiscFrame * Rate));
      const auto end = std::min(samples, static_cast<std::size_t>(std::llround(scene.end * DiscFrame * Rate)));
      const auto marker = start + static_cast<std::size_t>(MarkerSeconds * Rate);
      for (std::size_t n = start; n < end; ++n) {
        const bool inMarker = n >= marker && n < marker + Rate / 500;
        track[static_cast<std::size_t>(c)][n] = inMarker ? MarkerLevel : ToneAmplitude * std::sin(phase);
        phase += 2 * Pi * ToneOf(scene.disc, c) / Rate;
      }
    }
  }
  return track;
}

std::int16_t ToS16(double value) { return static_cast<std::int16_t>(std::lrint(std::clamp(value, -1.0, 1.0) * 32767)); }

void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// A 16-bit WAVE_FORMAT_EXTENSIBLE file whose channel mask names the layout.
void WriteWav(const std::string& path, const Channels& track, std::uint32_t channelMask) {
  const auto channels = static_cast<std::uint32_t>(track.size());
  const auto frames = static_cast<std::uint32_t>(track.front().size());
  const std::uint32_t dataBytes = frames * channels * 2;
  std::string out = "RIFF";
  Put(out, 4 + 8 + 40 + 8 + dataBytes, 4);
  out += "WAVEfmt ";
  Put(out, 40, 4);
  Put(out, 0xFFFE, 2);
  Put(out, channels, 2);
  Put(out, Rate, 4);
  Put(out, Rate * channels * 2, 4);
  Put(out, channels * 2, 2);
  Put(out, 16, 2);
  Put(out, 22, 2);
  Put(out, 16, 2);
  Put(out, channelMask, 4);
  // KSDATAFORMAT_SUBTYPE_PCM
  out += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  out += "data";
  Put(out, dataBytes, 4);
  for (std::uint32_t n = 0; n < frames; ++n)
    for (std::uint32_t c = 0; c < channels; ++c) Put(out, static_cast<std::uint16_t>(ToS16(track[c][n])), 2);
  WriteWholeFile(path, out);
}

// The decoded samples of an audio file, by ffmpeg, as 16-bit integers by channel.
std::vector<std::vector<std::int16_t>> DecodedSamples(const std::string& path, int channels) {
  const auto run = testing::RunCommandLine("ffmpeg -v error -y -i '" + path + "' -f s16le -c:a pcm_s16le decoded.raw");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string raw = ReadWholeFile("decoded.raw");
  const std::size_t frames = raw.size() / 2 / static_cast<std::size_t>(channels);
  std::vector<std::vector<std::int16_t>> out(static_cast<std::size_t>(channels), std::vector<std::int16_t>(frames));
  for (std::size_t n = 0; n < frames; ++n)
    for (std::size_t c = 0; c < out.size(); ++c)
      std::memcpy(&out[c][n], raw.data() + 2 * (n * out.size() + c), 2);
  return out;
}

std::string SceneList(const std::vector<Scene>& scenes) {
  std::string text = std::to_string(scenes.back().end);
  for (const Scene& scene : scenes) text += " " + std::to_string(scene.start);
  return text + "\n";
}

// The broadcast's map against the disc, made by the cutweave program.
void WriteMap() {
  WriteWholeFile("broadcast.txt", SceneList(BroadcastScenes));
  WriteWholeFile("disc.txt", SceneList(DiscScenes));
  const auto run = testing::RunProgram("cutweave", "broadcast.txt disc.txt --quiet --first-clip pattern:64x48:yv12:25 "
                                                   "--second-clip pattern:64x48:yv12:24000/1001 --map map.json");
  ASSERT_EQ(run.status, 0) << run.err;
}

std::int64_t BroadcastSample(int frame) { return std::llround(frame * BroadcastFrame * Rate); }

// The tone's frequency between two samples, from its rising zero crossings, placed between samples.
double Frequency(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::int64_t n = from + 1; n < to; ++n) {
    const double a = samples[static_cast<std::size_t>(n - 1)], b = samples[static_cast<std::size_t>(n)];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(n - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : (crossings - 1) * Rate / (last - first);
}

// The largest step between neighbouring samples within 10 ms of `join`.
int LargestStepNear(const std::vector<std::int16_t>& samples, std::int64_t join) {
  int largest = 0;
  for (std::int64_t n = join - Rate / 100; n < join + Rate / 100; ++n)
    largest = std::max(largest, std::abs(samples[static_cast<std::size_t>(n)] - samples[static_cast<std::size_t>(n - 1)]));
  return largest;
}

// A tone's largest step is 2 pi f A / rate; a cut between unrelated phases steps up to twice the amplitude.
double ToneStep(double frequency) { return 2 * Pi * frequency * ToneAmplitude / Rate * 32767; }

// How far the samples stray from a sinusoid at `frequency`, fitted afresh
// in every block of 10 ms (time-stretching splices shift the phase): the
// residual's power over the tone's, in dB.
double ResidualDecibels(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to, double frequency) {
  double tone = 0, residual = 0;
  for (std::int64_t block = from; block + Rate / 100 <= to; block += Rate / 100) {
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::int64_t n = block; n < block + Rate / 100; ++n) {
      const double phase = 2 * Pi * frequency * static_cast<double>(n) / Rate;
      const double s = std::sin(phase), c = std::cos(phase), x = samples[static_cast<std::size_t>(n)];
      ss += s * s, sc += s * c, cc += c * c, xs += x * s, xc += x * c;
    }
    const double determinant = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / determinant, b = (xc * ss - xs * sc) / determinant;
    for (std::int64_t n = block; n < block + Rate / 100; ++n) {
      const double phase = 2 * Pi * frequency * static_cast<double>(n) / Rate;
      const double fit = a * std::sin(phase) + b * std::cos(phase);
      const double x = samples[static_cast<std::size_t>(n)];
      tone += fit * fit;
      residual += (x - fit) * (x - fit);
    }
  }
  return 10 * std::log10(residual / tone);
}

class AudioRetimeTest : public ::testing::Test {
 protected:
  testing::ScratchDirectory scratch_;
};

// Every marker within a millisecond of its place, every tone faster by the PAL
// ratio, the ident and the ad break silent to the sample, the length exact,
// and no step at a join larger than a tone's own.
TEST_F(AudioRetimeTest, DiscTrackLandsOnTheBroadcastsTimeline) {
  WriteMap();
  WriteWav("disc.wav", DiscTrack(1), 0x4);
  for (const char* output : {"broadcast.wav", "broadcast.flac"}) {
    SCOPED_TRACE(output);
    const auto run = testing::RunProgram("cutweave-retime", std::string("--map map.json disc.wav ") + output);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("inserted 2 silences (6.880 s), dropped 1 scene"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    const auto track = DecodedSamples(output, 1).front();
    ASSERT_EQ(static_cast<std::int64_t>(track.size()), BroadcastSample(1402));

    double worstMarker = 0, worstRatio = 0;
    for (const Scene& scene : BroadcastScenes) {
      const std::int64_t start = BroadcastSample(scene.start), end = BroadcastSample(scene.end);
      if (scene.disc < 0) {
        EXPECT_TRUE(std::all_of(track.begin() + start, track.begin() + end, [](std::int16_t s) { return s == 0; }))
            << "the silence at frame " << scene.start;
        // Sound resumes within 2 ms of the silence's end, and ends within 2 ms of its start.
        const auto sounding = [&](std::int64_t from) {
          return std::any_of(track.begin() + from, track.begin() + from + Rate / 500, [](std::int16_t s) { return s != 0; });
        };
        EXPECT_TRUE(sounding(end)) << "after the silence at frame " << scene.start;
        if (start > 0) {
          EXPECT_TRUE(sounding(start - Rate / 500)) << "before the silence at frame " << scene.start;
        }
        continue;
      }
      const auto loud = std::find_if(track.begin() + start, track.begin() + end,
                                     [](std::int16_t s) { return s > 0.5 * 32767; });
      ASSERT_NE(loud, track.begin() + end) << "no marker in the scene at frame " << scene.start;
      const double expected = scene.start * BroadcastFrame + MarkerSeconds / Speed;
      const double error = std::abs(static_cast<double>(loud - track.begin()) / Rate - expected);
      // One frame is what the eye forgives; the placement is exact to far less.
      EXPECT_LT(error, 0.001) << "the marker of the scene at frame " << scene.start;
      worstMarker = std::max(worstMarker, error);
      const std::int64_t markerEnd = loud - track.begin() + Rate / 100;
      const double ratio = Frequency(track, markerEnd, end - Rate / 100) / ToneOf(scene.disc, 0);
      EXPECT_NEAR(ratio, Speed, 1e-4) << "the tone of the scene at frame " << scene.start;
      worstRatio = std::max(worstRatio, std::abs(ratio / Speed - 1));
    }
    for (std::size_t k = 1; k < BroadcastScenes.size(); ++k) {
      EXPECT_LT(LargestStepNear(track, BroadcastSample(BroadcastScenes[k].start)), 1.5 * ToneStep(ToneOf(4, 0) * Speed))
          << "the join at frame " << BroadcastScenes[k].start;
    }
    std::printf("%s: worst marker error %.3f ms, worst tone ratio error %.2e\n", output, worstMarker * 1000, worstRatio);
  }
}

// The broadcast's track as a recording has it: each scene of the disc
// faster by the PAL ratio, the ident and the ad break a tone of their own,
// with the phase running on.
Channels BroadcastTrack() {
  Channels track(1, std::vector<double>(static_cast<std::size_t>(BroadcastSample(1402))));
  double phase = 0;
  for (const Scene& scene : BroadcastScenes) {
    const std::int64_t start = BroadcastSample(scene.start), end = BroadcastSample(scene.end);
    const std::int64_t marker = start + std::llround(MarkerSeconds / Speed * Rate);
    const double tone = scene.disc < 0 ? 2500 : ToneOf(scene.disc, 0) * Speed;
    for (std::int64_t n = start; n < end; ++n) {
      const bool inMarker = scene.disc >= 0 && n >= marker && n < marker + Rate / 500;
      track[0][static_cast<std::size_t>(n)] = inMarker ? MarkerLevel : ToneAmplitude * std::sin(phase);
      phase += 2 * Pi * tone / Rate;
    }
  }
  return track;
}

// The other way, from a recording whose audio starts half a second after
// its video: the ident and the ad break go, the disc's X is silence, and
// every scene is back at the disc's speed and place.
TEST_F(AudioRetimeTest, RecordingMovesOntoTheDiscFromItsVideosStart) {
  WriteMap();
  Channels recorded = BroadcastTrack();
  recorded[0].erase(recorded[0].begin(), recorded[0].begin() + Rate / 2);
  WriteWav("recorded.wav", recorded, 0x4);
  const auto muxed = testing::RunCommandLine(
      "ffmpeg -v error -y -f lavfi -i color=black:s=64x48:r=25:d=56.08 -itsoffset 0.5 -i recorded.wav -map 0 -map 1 "
      "-c:v mpeg4 -c:a flac broadcast.mkv");
  ASSERT_EQ(muxed.status, 0) << muxed.err;
  const auto run = testing::RunProgram("cutweave-retime", "--map map.json --from first broadcast.mkv disc.flac");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("IN's audio starts 0.500 s after its video"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("inserted 1 silence (2.920 s), dropped 2 scenes the target lacks (6.880 s)"), std::string::npos)
      << run.err;
  const auto track = DecodedSamples("disc.flac", 1).front();
  const auto discSample = [](int frame) { return std::llround(frame * DiscFrame * Rate); };
  ASSERT_EQ(static_cast<std::int64_t>(track.size()), discSample(1300));
  for (const Scene& scene : DiscScenes) {
    const std::int64_t start = discSample(scene.start), end = discSample(scene.end);
    if (scene.disc == 2) {
      EXPECT_TRUE(std::all_of(track.begin() + start, track.begin() + end, [](std::int16_t s) { return s == 0; }));
      continue;
    }
    const auto loud = std::find_if(track.begin() + start, track.begin() + end,
                                   [](std::int16_t s) { return s > 0.5 * 32767; });
    ASSERT_NE(loud, track.begin() + end) << "no marker in the scene at frame " << scene.start;
    EXPECT_NEAR(static_cast<double>(loud - track.begin()) / Rate, scene.start * DiscFrame + MarkerSeconds, 0.001)
        << "the marker of the scene at frame " << scene.start;
    EXPECT_NEAR(Frequency(track, loud - track.begin() + Rate / 100, end - Rate / 100) / ToneOf(scene.disc, 0), 1.0, 1e-4)
        << "the tone of the scene at frame " << scene.start;
  }
}

// A frame-exact shift in the map moves the scene's sound with it: the disc's
// C said to show the broadcast's first frame of C two frames in lands two
// frames earlier; the other scenes stay.
TEST_F(AudioRetimeTest, RefinedShiftPlacesTheScenesSound) {
  WriteMap();
  nlohmann::json map = nlohmann::json::parse(ReadWholeFile("map.json"));
  for (auto& row : map["rows"]) {
    if (!row["first"].is_null() && row["first"]["start"] == 712) row["refined_shift"] = 610 + 2 - 712;
  }
  WriteWholeFile("refined.json", map.dump());
  WriteWav("disc.wav", DiscTrack(1), 0x4);
  const auto run = testing::RunProgram("cutweave-retime", "--map refined.json disc.wav out.flac");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto track = DecodedSamples("out.flac", 1).front();
  ASSERT_EQ(static_cast<std::int64_t>(track.size()), BroadcastSample(1402));
  for (const Scene& scene : BroadcastScenes) {
    if (scene.disc < 0) continue;
    const std::int64_t start = BroadcastSample(scene.start), end = BroadcastSample(scene.end);
    const auto loud = std::find_if(track.begin() + start, track.begin() + end,
                                   [](std::int16_t s) { return s > 0.5 * 32767; });
    ASSERT_NE(loud, track.begin() + end) << "no marker in the scene at frame " << scene.start;
    const double expected = (scene.start - (scene.start == 712 ? 2 : 0)) * BroadcastFrame + MarkerSeconds / Speed;
    EXPECT_NEAR(static_cast<double>(loud - track.begin()) / Rate, expected, 0.001)
        << "the marker of the scene at frame " << scene.start;
  }
}

// With the broadcast's own track given, its ident and ad break keep their
// sound, crossfaded with the moved scenes beside them.
TEST_F(AudioRetimeTest, GapsTakeTheTargetsOwnTrack) {
  WriteMap();
  WriteWav("disc.wav", DiscTrack(1), 0x4);
  constexpr double BroadcastTone = 1900;
  Channels broadcast(1, std::vector<double>(static_cast<std::size_t>(BroadcastSample(1402))));
  for (std::size_t n = 0; n < broadcast[0].size(); ++n)
    broadcast[0][n] = ToneAmplitude * std::sin(2 * Pi * BroadcastTone * static_cast<double>(n) / Rate);
  WriteWav("broadcast-own.wav", broadcast, 0x4);
  const auto run = testing::RunProgram("cutweave-retime", "--map map.json --gap-audio broadcast-own.wav disc.wav out.flac");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("filled 2 gaps from the target's own track (6.880 s), inserted 0 silences"), std::string::npos)
      << run.err;
  const auto track = DecodedSamples("out.flac", 1).front();
  ASSERT_EQ(static_cast<std::int64_t>(track.size()), BroadcastSample(1402));
  for (const Scene& scene : BroadcastScenes) {
    const double expected = scene.disc < 0 ? BroadcastTone : ToneOf(scene.disc, 0) * Speed;
    const std::int64_t from = BroadcastSample(scene.start) + (scene.disc < 0 ? Rate / 100 : Rate * 2);
    EXPECT_NEAR(Frequency(track, from, BroadcastSample(scene.end) - Rate / 100) / expected, 1.0, 1e-4)
        << "the scene at frame " << scene.start;
    if (scene.start > 0) {
      EXPECT_LT(LargestStepNear(track, BroadcastSample(scene.start)), 1.5 * ToneStep(BroadcastTone))
          << "the join at frame " << scene.start;
    }
  }
}

// With the pitch kept, each scene plays at the broadcast's speed and its
// marker lands as before, but its tone is the disc's own; each filter's
// distortion of a pure tone is printed for comparison.
TEST_F(AudioRetimeTest, KeptPitchStaysAtTheSourcesTone) {
  WriteMap();
  WriteWav("disc.wav", DiscTrack(1), 0x4);
  for (const char* keeper : {"rubberband", "atempo"}) {
    SCOPED_TRACE(keeper);
    const auto run = testing::RunProgram("cutweave-retime", std::string("--map map.json --keep-pitch ") + keeper +
                                                                " disc.wav out.flac");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto track = DecodedSamples("out.flac", 1).front();
    ASSERT_EQ(static_cast<std::int64_t>(track.size()), BroadcastSample(1402));
    double worstMarker = 0, worstRatio = 0, worstResidual = -200;
    for (const Scene& scene : BroadcastScenes) {
      if (scene.disc < 0) continue;
      const std::int64_t start = BroadcastSample(scene.start), end = BroadcastSample(scene.end);
      const auto loud = std::find_if(track.begin() + start, track.begin() + end,
                                     [](std::int16_t s) { return s > 0.5 * 32767; });
      ASSERT_NE(loud, track.begin() + end) << "no marker in the scene at frame " << scene.start;
      const double error = std::abs(static_cast<double>(loud - track.begin()) / Rate -
                                    (scene.start * BroadcastFrame + MarkerSeconds / Speed));
      EXPECT_LT(error, BroadcastFrame) << "the marker of the scene at frame " << scene.start;
      worstMarker = std::max(worstMarker, error);
      const std::int64_t from = loud - track.begin() + Rate / 2, to = end - Rate / 2;
      const double ratio = Frequency(track, from, to) / ToneOf(scene.disc, 0);
      // Splices wobble the count of crossings; a pitch that followed the speed would be 4.3 % off.
      EXPECT_NEAR(ratio, 1.0, 1e-2) << "the tone of the scene at frame " << scene.start;
      worstRatio = std::max(worstRatio, std::abs(ratio - 1));
      worstResidual = std::max(worstResidual, ResidualDecibels(track, from, to, ToneOf(scene.disc, 0)));
    }
    std::printf("%s: worst marker error %.3f ms, worst tone ratio error %.2e, worst residual %.1f dB\n", keeper,
                worstMarker * 1000, worstRatio, worstResidual);
  }
}

// Through a map of the disc onto itself nothing moves: every format gives
// back the very samples, so no join, fade or rounding touches them.
TEST_F(AudioRetimeTest, UnmovedTrackRoundTripsUnchanged) {
  WriteWholeFile("disc.txt", SceneList(DiscScenes));
  const auto made = testing::RunProgram("cutweave", "disc.txt disc.txt --quiet --first-clip pattern:64x48:yv12:24000/1001 "
                                                    "--second-clip pattern:64x48:yv12:24000/1001 --map map.json");
  ASSERT_EQ(made.status, 0) << made.err;
  const Channels track = DiscTrack(2);
  WriteWav("disc.wav", track, 0x3);
  const auto input = DecodedSamples("disc.wav", 2);
  for (const char* output : {"same.wav", "same.flac", "same.mka"}) {
    SCOPED_TRACE(output);
    const auto run = testing::RunProgram("cutweave-retime", std::string("--map map.json disc.wav ") + output);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto moved = DecodedSamples(output, 2);
    // The map ends at the disc's last frame, 54.2208 s; the track at the sample nearest it.
    ASSERT_EQ(moved.front().size(), input.front().size());
    EXPECT_TRUE(moved == input);
  }
}

// Each sample format comes out as it went in, where the container can hold
// it: 24-bit, floating-point and 8-bit PCM, and FLAC at 24 bits.
TEST_F(AudioRetimeTest, SampleFormatIsKept) {
  WriteWholeFile("disc.txt", SceneList(DiscScenes));
  const auto made = testing::RunProgram("cutweave", "disc.txt disc.txt --quiet --first-clip pattern:64x48:yv12:24000/1001 "
                                                    "--second-clip pattern:64x48:yv12:24000/1001 --map map.json");
  ASSERT_EQ(made.status, 0) << made.err;
  WriteWav("disc.wav", DiscTrack(2), 0x3);
  const auto input = DecodedSamples("disc.wav", 2);
  struct Case {
    const char* codec;   // of IN
    const char* output;
    const char* expected;  // in ffprobe's stream entries of OUT
  };
  const Case cases[] = {
      {"pcm_s24le", "out.wav", "codec_name=pcm_s24le"},
      {"pcm_s24le", "out.flac", "bits_per_raw_sample=24"},
      {"pcm_f32le", "out.wav", "codec_name=pcm_f32le"},
      {"pcm_f32le", "out.mka", "codec_name=pcm_f32le"},
      {"pcm_u8", "out.wav", "codec_name=pcm_u8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " to " + c.output);
    const auto converted = testing::RunCommandLine(std::string("ffmpeg -v error -y -i disc.wav -c:a ") + c.codec + " in.wav");
    ASSERT_EQ(converted.status, 0) << converted.err;
    const auto run = testing::RunProgram("cutweave-retime", std::string("--quiet --map map.json in.wav ") + c.output);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto probe = testing::RunCommandLine(std::string("ffprobe -v error -show_entries "
                                                           "stream=codec_name,bits_per_raw_sample -of default=nw=1 ") +
                                               c.output);
    EXPECT_NE(probe.out.find(c.expected), std::string::npos) << probe.out;
    // 8 bits keep the top byte of each 16-bit sample; the others every bit.
    const auto moved = DecodedSamples(c.output, 2);
    const auto reference = std::string(c.codec) == "pcm_u8" ? DecodedSamples("in.wav", 2) : input;
    EXPECT_TRUE(moved == reference);
  }
}

// The second stream of a Matroska file, a 5.1 dub with its language and
// title, keeps its layout, its tags and each channel's own tone.
TEST_F(AudioRetimeTest, ChosenMultichannelStreamKeepsLayoutAndTags) {
  WriteMap();
  WriteWav("stereo.wav", DiscTrack(2), 0x3);
  WriteWav("dub.wav", DiscTrack(6), 0x3F);
  const auto muxed = testing::RunCommandLine(
      "ffmpeg -v error -y -i stereo.wav -i dub.wav -map 0 -map 1 -c:a flac -metadata:s:a:1 language=fre "
      "-metadata:s:a:1 title='French dub' disc.mka");
  ASSERT_EQ(muxed.status, 0) << muxed.err;
  const auto run = testing::RunProgram("cutweave-retime", "--map map.json --stream 1 disc.mka broadcast.mka");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto probe = testing::RunCommandLine(
      "ffprobe -v error -show_entries stream=channel_layout,sample_rate:stream_tags=language,title "
      "-of default=nw=1 broadcast.mka");
  EXPECT_NE(probe.out.find("channel_layout=5.1"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("sample_rate=48000"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("TAG:language=fre"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("TAG:title=French dub"), std::string::npos) << probe.out;
  const auto channels = DecodedSamples("broadcast.mka", 6);
  const Scene& c = BroadcastScenes[4];  // the disc's C
  for (int k = 0; k < 6; ++k) {
    const double frequency = Frequency(channels[static_cast<std::size_t>(k)], BroadcastSample(c.start) + Rate * 2,
                                       BroadcastSample(c.end) - Rate / 100);
    EXPECT_NEAR(frequency / ToneOf(3, k), Speed, 1e-4) << "channel " << k;
  }
}

// What cannot be moved is refused with a sentence naming the file at fault, and OUT stays unwritten.
TEST_F(AudioRetimeTest, RefusesWhatItCannotMove) {
  WriteMap();
  WriteWav("disc.wav", DiscTrack(1), 0x4);
  WriteWholeFile("notes.txt", "no audio here\n");
  // Maps no alignment writes: a target lasting 2^31 frames, and a scene paired with one ten times its length.
  const auto map = [](int firstEnd) {
    return "{\"first_clip\": {\"fps_numerator\": 25, \"fps_denominator\": 1}, \"second_clip\": {\"fps_numerator\": 25, "
           "\"fps_denominator\": 1}, \"rows\": [{\"first\": {\"start\": 0, \"end\": " +
           std::to_string(firstEnd) + "}, \"second\": {\"start\": 0, \"end\": 100}}]}";
  };
  WriteWholeFile("endless.json", map(2147483647));
  WriteWholeFile("stretched.json", map(1000));
  struct Case {
    const char* arguments;
    const char* message;
    int status;
  };
  const Case cases[] = {
      {"--map map.json disc.wav disc.wav", "the same file", 1},
      {"--map map.json disc.wav map.json.wav", nullptr, 0},  // a name beside the map's is no clash
      {"--map disc.wav disc.wav out.flac", "is not a map", 1},
      {"--map map.json --stream 3 disc.wav out.flac", "has no audio stream 3; its audio streams are 0", 1},
      {"--map map.json notes.txt out.flac", "\"notes.txt\" cannot be opened as audio", 1},
      {"--map endless.json disc.wav out.flac", "lasts beyond the two days at 192 kHz", 1},
      {"--map stretched.json disc.wav out.flac", "stretched by 10/1, beyond 1/8 to 8 times", 1},
      {"--map map.json --rate 44100 disc.wav out.opus", "Opus is always at 48000 Hz", 2},
      {"--map map.json --stream 0 disc.wav out.srt", "--stream, --rate, --keep-pitch and --gap-audio are for audio", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::remove("out.flac");
    const auto run = testing::RunProgram("cutweave-retime", c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message != nullptr) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists("out.flac"));
    }
  }
  // The disc's track said to be the broadcast's is moved, with a warning naming the --from to give.
  const auto swapped = testing::RunProgram("cutweave-retime", "--map map.json --from first disc.wav out.flac");
  EXPECT_EQ(swapped.status, 0) << swapped.err;
  EXPECT_NE(swapped.err.find("warning: IN lasts 54.221 s, as the second version does (54.221 s; the first 56.080 s): "
                             "it may be timed for the second version, not the first as --from first says; if so, give "
                             "--from second."),
            std::string::npos)
      << swapped.err;
  EXPECT_EQ(DecodedSamples("disc.wav", 1).front().size(), static_cast<std::size_t>(std::llround(1300 * DiscFrame * Rate)));
}

}  // namespace
}  // namespace cutweave
