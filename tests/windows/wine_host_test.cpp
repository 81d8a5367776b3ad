// The Windows module inside a real AviSynth+ for Windows, run under Wine: load, calls, frames, reports, errors, counts.
//
// This program is a host: built against AviSynth+'s own installed headers
// and import library, never against the project's interface header, so what
// it checks is the module's binary interface as the real frame server sees
// it. It runs in the folder of its cases:
//
//   cutweave_wine_host_test generate MODULE  writes the cases (cases.txt and
//                                            one folder of scene lists each)
//   cutweave_wine_host_test check MODULE     runs them, once the expected
//                                            report of each case stands in
//                                            its folder as expected.txt
//   cutweave_wine_host_test plan MODULE      writes each case's plan.txt for
//                                            the MSVC-ABI host stand-in: the
//                                            source of every comparison frame
//                                            by its report, one "CLIP FRAME"
//                                            line each (clip 0: blank)
//   cutweave_wine_host_test refuse MODULE    checks that LoadPlugin refuses
//                                            MODULE (a 32-bit DLL for
//                                            MSVC-built hosts) with a script
//                                            error
//
// The expected reports come from the Linux `cutweave` command, so the bytes
// the module writes here are held against another build's; the frames each
// comparison clip serves are checked against the plan of that report. Every
// check prints one line; the exit status is 1 when any failed.
#include <avisynth.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cutweave/frame_plan.h"
#include "cutweave/report.h"
#include "cutweave/scene.h"
#include "cutweave/scene_list.h"
#include "plugin/messages.h"
#include "tests/avisynthplus/stamped_source.h"
#include "tests/support/random_scene_list.h"
#include "tests/support/whole_file.h"

namespace {

using cutweave::AlignedPair;
using cutweave::ComparisonFrame;
using cutweave::FrameSource;
// The stamped source, the random scene lists and the whole-file helpers.
using namespace cutweave::testing;

int checks = 0;
int failures = 0;

void Check(bool passed, const std::string& what) {
  ++checks;
  if (!passed) ++failures;
  std::cout << (passed ? "ok: " : "FAILED: ") << what << "\n";
}

// Linux lines end in LF; a Windows report's must end in CR LF and be the
// same otherwise.
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// StampedSource(id, frames [, pixel_type, fpsnum, fpsden]) for scripts.
AVSValue __cdecl CreateStampedSource(AVSValue args, void*, IScriptEnvironment*) {
  return new StampedSource(args[0].AsInt(), args[1].AsInt(), PixelTypeByName(args[2].AsString("yv12")),
                           static_cast<unsigned>(args[3].AsInt(25)), static_cast<unsigned>(args[4].AsInt(1)));
}

// One side of a report line: "first...last", or empty for an absent scene.
bool ParseSide(const std::string& text, bool& present, cutweave::Scene& scene) {
  present = !text.empty();
  if (!present) return true;
  const auto dots = text.find("...");
  if (dots == std::string::npos) return false;
  scene.start = std::stoi(text.substr(0, dots));
  scene.end = std::stoi(text.substr(dots + 3)) + 1;
  return true;
}

// The pairs a report states, in each clip's own frames: the plan its
// comparison clip's frames follow.
std::vector<AlignedPair> PairsOfReport(const std::string& report) {
  std::vector<AlignedPair> pairs;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    const auto tab = line.find('\t');
    const auto secondTab = line.find('\t', tab + 1);
    AlignedPair pair;
    if (tab == std::string::npos || secondTab == std::string::npos ||
        !ParseSide(line.substr(0, tab), pair.hasFirst, pair.first) ||
        !ParseSide(line.substr(tab + 1, secondTab - tab - 1), pair.hasSecond, pair.second))
      return {};
    pairs.push_back(pair);
  }
  return pairs;
}

class Host {
 public:
  explicit Host(const std::string& module) {
    env_ = CreateScriptEnvironment(AVISYNTH_INTERFACE_VERSION);
    if (env_ == nullptr) return;
    env_->Invoke("LoadPlugin", AVSValue(module.c_str()));
    env_->AddFunction("StampedSource", "ii[pixel_type]s[fpsnum]i[fpsden]i", CreateStampedSource, nullptr);
    // As on Linux, AviSynth+ 3.7.5 keeps an environment's first 2.5 filter
    // past its release when an Invoke of the host program made it; a first
    // call through Eval, on sources nobody counts, keeps that out of the counts.
    WriteWholeFile("warm-up.txt", "1 0\n");
    env_->Invoke("Eval",
                 AVSValue("Cutweave(\"warm-up.txt\", \"warm-up.txt\", StampedSource(9, 1), StampedSource(9, 1))"));
  }
  ~Host() {
    if (env_ != nullptr) env_->DeleteScriptEnvironment();
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  IScriptEnvironment* operator->() const { return env_; }
  IScriptEnvironment* get() const { return env_; }

  PClip Eval(const std::string& script) const { return env_->Invoke("Eval", AVSValue(script.c_str())).AsClip(); }

 private:
  IScriptEnvironment* env_ = nullptr;
};

// Every frame of `clip` comes from the source and frame the report's plan
// names; every blank position gives a black frame, and with `oneBlank` the
// same one (a host's cache between may give copies).
bool FramesFollow(const PClip& clip, const std::vector<AlignedPair>& pairs, IScriptEnvironment* env, int firstId,
                  int secondId, std::string& problem, bool oneBlank = true) {
  const int frames = clip->GetVideoInfo().num_frames;
  if (frames != cutweave::ComparisonFrameCount(pairs)) {
    problem = std::to_string(frames) + " frames";
    return false;
  }
  const BYTE* blank = nullptr;
  for (int n = 0; n < frames; ++n) {
    const PVideoFrame frame = clip->GetFrame(n, env);
    const ComparisonFrame pick = cutweave::MapComparisonFrame(pairs, n);
    Stamp expected{0, 0};
    if (pick.source == FrameSource::FirstClip) expected = {pick.frame, firstId};
    if (pick.source == FrameSource::SecondClip) expected = {pick.frame, secondId};
    const Stamp stamp = StampOf(frame);
    if (!(stamp == expected)) {
      problem = "frame " + std::to_string(n) + " is frame " + std::to_string(stamp.frame) + " of clip " +
                std::to_string(stamp.clip);
      return false;
    }
    if (pick.source == FrameSource::Blank && oneBlank) {
      if (blank == nullptr) blank = frame->GetReadPtr();
      if (frame->GetReadPtr() != blank) {
        problem = "frame " + std::to_string(n) + " is another blank frame";
        return false;
      }
    }
  }
  return true;
}

// One case of cases.txt: its folder, how the call is made, the costs ("-"
// for the default), whether by time, and each clip's length and rate.
struct Case {
  std::string name;
  std::string call;  // invoke (costs by position), named (costs by name, in reverse) or eval
  std::string skipcost;
  std::string mergecost;
  int bytime = 0;
  int firstFrames = 0;
  int secondFrames = 0;
  int firstRate[2] = {25, 1};
  int secondRate[2] = {25, 1};
};

std::vector<Case> ReadCases() {
  std::vector<Case> cases;
  std::ifstream in("cases.txt");
  Case c;
  while (in >> c.name >> c.call >> c.skipcost >> c.mergecost >> c.bytime >> c.firstFrames >> c.firstRate[0] >>
         c.firstRate[1] >> c.secondFrames >> c.secondRate[0] >> c.secondRate[1])
    cases.push_back(c);
  return cases;
}

// Fixed cases whose alignment flips at known costs ({0,40}{40,100} against
// {0,100} is a merge at the defaults and three skips once mergecost passes
// 60), each way of calling, then generated pairs, a quarter of them by time
// at rates that differ.
int Generate() {
  std::ofstream cases("cases.txt", std::ios::binary);
  auto fixed = [&](const char* name, const char* call, const char* skip, const char* merge, const char* first,
                   const char* second) {
    std::filesystem::create_directory(name);
    WriteWholeFile(std::string(name) + "/first.txt", first);
    WriteWholeFile(std::string(name) + "/second.txt", second);
    cases << name << " " << call << " " << skip << " " << merge << " 0 1000 25 1 1000 25 1\n";
  };
  fixed("defaults", "invoke", "-", "-", "100 0 40\n", "100 0\n");
  fixed("match", "eval", "-", "-", "10 0\n", "16 0\n");
  fixed("by-position", "invoke", "20", "61", "100 0 40\n", "100 0\n");
  fixed("merge-by-name", "named", "-", "61", "100 0 40\n", "100 0\n");
  fixed("both-by-name", "named", "0", "1", "10 0\n", "16 0\n");

  std::mt19937 random(20270105);
  const int rates[][2] = {{25, 1}, {24000, 1001}, {30000, 1001}, {50, 1}};
  for (int index = 0; index < 20; ++index) {
    const std::string name = "generated-" + std::to_string(index);
    std::filesystem::create_directory(name);
    const int firstFrames = WriteRandomSceneList(random, name + "/first.txt");
    const int secondFrames = WriteRandomSceneList(random, name + "/second.txt");
    std::uniform_int_distribution<int> cost(-5, 80), rate(0, 3);
    const int skipcost = cost(random);
    const int mergecost = cost(random);
    const bool byTime = index % 4 == 3;
    const int* firstRate = rates[byTime ? rate(random) : 0];
    const int* secondRate = rates[byTime ? rate(random) : 0];
    // By time, a second clip at a higher rate has more frames than its list's bound.
    cases << name << " " << (index % 3 == 0 ? "eval" : index % 3 == 1 ? "invoke" : "named") << " " << skipcost << " "
          << mergecost << " " << (byTime ? 1 : 0) << " " << firstFrames << " " << firstRate[0] << " " << firstRate[1]
          << " " << secondFrames << " " << secondRate[0] << " " << secondRate[1] << "\n";
  }
  return 0;
}

// The host's own refusal of a module without an entry it looks up.
int Refuse(const std::string& module) {
  IScriptEnvironment* env = CreateScriptEnvironment(AVISYNTH_INTERFACE_VERSION);
  std::string message = "(no error)";
  try {
    env->Invoke("LoadPlugin", AVSValue(module.c_str()));
  } catch (const AvisynthError& error) {
    message = error.msg;
  }
  const bool refused = message.find("cannot be used as a plugin") != std::string::npos;
  Check(refused && !env->FunctionExists("Cutweave"), "LoadPlugin refuses the DLL for MSVC-built hosts: " + message);
  env->DeleteScriptEnvironment();
  return refused ? 0 : 1;
}

int WritePlans() {
  for (const Case& c : ReadCases()) {
    const std::vector<AlignedPair> pairs = PairsOfReport(ReadWholeFile(c.name + "/expected.txt"));
    if (pairs.empty()) {
      std::cerr << c.name << ": no expected report to plan from\n";
      return 1;
    }
    std::ofstream plan(c.name + "/plan.txt", std::ios::binary);
    for (int n = 0; n < cutweave::ComparisonFrameCount(pairs); ++n) {
      const ComparisonFrame pick = cutweave::MapComparisonFrame(pairs, n);
      const int clip = pick.source == FrameSource::FirstClip ? 1 : pick.source == FrameSource::SecondClip ? 2 : 0;
      plan << clip << " " << (clip == 0 ? 0 : pick.frame) << "\n";
    }
  }
  return 0;
}

PClip Call(const Host& host, const Case& c, const PClip& first, const PClip& second) {
  const std::string firstFile = c.name + "/first.txt";
  const std::string secondFile = c.name + "/second.txt";
  if (c.call == "eval") {
    std::string script = "a = StampedSource(1, " + std::to_string(c.firstFrames) + ", \"yv12\", " +
                         std::to_string(c.firstRate[0]) + ", " + std::to_string(c.firstRate[1]) + ")\n" +
                         "b = StampedSource(2, " + std::to_string(c.secondFrames) + ", \"yv12\", " +
                         std::to_string(c.secondRate[0]) + ", " + std::to_string(c.secondRate[1]) + ")\n" +
                         "Cutweave(\"" + firstFile + "\", \"" + secondFile + "\", a, b";
    if (c.skipcost != "-") script += ", skipcost=" + c.skipcost;
    if (c.mergecost != "-") script += ", mergecost=" + c.mergecost;
    if (c.bytime != 0) script += ", bytime=true";
    return host.Eval(script + ")");
  }
  std::vector<AVSValue> args = {firstFile.c_str(), secondFile.c_str(), first, second};
  std::vector<const char*> names(args.size(), nullptr);
  std::vector<std::pair<const char*, int>> named;
  if (c.call == "invoke" && c.skipcost != "-" && c.mergecost != "-") {
    args.emplace_back(std::stoi(c.skipcost));
    args.emplace_back(std::stoi(c.mergecost));
    names.resize(args.size(), nullptr);
  } else {
    if (c.mergecost != "-") named.emplace_back("mergecost", std::stoi(c.mergecost));
    if (c.skipcost != "-") named.emplace_back("skipcost", std::stoi(c.skipcost));
  }
  for (const auto& [name, value] : named) {
    args.emplace_back(value);
    names.push_back(name);
  }
  if (c.bytime != 0) {
    args.emplace_back(true);
    names.push_back("bytime");
  }
  return host->Invoke("Cutweave", AVSValue(args.data(), static_cast<int>(args.size())), names.data()).AsClip();
}

// Every case's report, byte for byte the Linux command's with CR LF, and its frames.
void CheckCases(const std::string& module) {
  const std::vector<Case> cases = ReadCases();
  Check(cases.size() == 25, "cases.txt holds the 25 cases");
  Host host(module);
  int equal = 0;
  for (const Case& c : cases) {
    std::remove(cutweave::ReportFileName);
    const std::string expected = ReadWholeFile(c.name + "/expected.txt");
    try {
      const PClip first = new StampedSource(1, c.firstFrames, VideoInfo::CS_YV12, static_cast<unsigned>(c.firstRate[0]),
                                            static_cast<unsigned>(c.firstRate[1]));
      const PClip second =
          new StampedSource(2, c.secondFrames, VideoInfo::CS_YV12, static_cast<unsigned>(c.secondRate[0]),
                            static_cast<unsigned>(c.secondRate[1]));
      const PClip clip = Call(host, c, first, second);
      const std::string report = ReadWholeFile(cutweave::ReportFileName);
      const bool same = !expected.empty() && report == WithCrLf(expected);
      if (same) ++equal;
      Check(same, c.name + " (" + c.call + (c.bytime ? ", by time" : "") + "): the report is the Linux command's");
      std::string problem = "(no expected report)";
      const bool followed = !expected.empty() && FramesFollow(clip, PairsOfReport(expected), host.get(), 1, 2, problem);
      Check(followed, c.name + ": every frame comes from where the report says " + (followed ? "" : problem));
    } catch (const AvisynthError& error) {
      Check(false, c.name + ": script error " + error.msg);
    }
  }
  std::cout << "reports equal to the Linux command's: " << equal << " of " << cases.size() << "\n";
}

// Both script errors: frames of a first clip that is not YV12 (raised by the
// host's ThrowError through the module's GetFrame, on every request), and a
// scene list that cannot be opened (thrown and caught inside the module,
// then raised to the host). Repeated, so that each error path is taken many times.
void CheckScriptErrors(const std::string& module) {
  Host host(module);
  WriteWholeFile("split.txt", "100 0 40\n");
  WriteWholeFile("whole.txt", "100 0\n");
  for (const char* pixelType : {"rgb32", "yuy2"}) {
    std::remove(cutweave::ReportFileName);
    const PClip clip = host.Eval(std::string("Cutweave(\"split.txt\", \"whole.txt\", StampedSource(1, 100, \"") +
                                 pixelType + "\"), StampedSource(2, 100))");
    Check(ReadWholeFile(cutweave::ReportFileName) == "0...99\t0...99\t0\r\n",
          std::string("a ") + pixelType + " first clip still gets its report");
    int raised = 0;
    for (int request = 0; request < 1000; ++request) {
      try {
        clip->GetFrame(request % 8, host.get());
      } catch (const AvisynthError& error) {
        if (std::strcmp(error.msg, cutweave::RequiresYV12Message) == 0) ++raised;
      }
    }
    Check(raised == 1000, std::string("every frame request of a ") + pixelType + " first clip raises \"" +
                              cutweave::RequiresYV12Message + "\" (" + std::to_string(raised) + " of 1000)");
  }
  const std::string missing = cutweave::MessagePrefix + cutweave::CannotOpenSceneListMessage("no-such-list.txt");
  int named = 0;
  const int before = liveSources;
  {
    const PClip first = new StampedSource(1, 100, VideoInfo::CS_YV12, 25, 1);
    for (int call = 0; call < 1000; ++call) {
      try {
        if (call % 2 == 0) {
          host.Eval("Cutweave(\"split.txt\", \"no-such-list.txt\", StampedSource(1, 10), StampedSource(2, 10))");
        } else {
          const AVSValue args[] = {"split.txt", "no-such-list.txt", first, first};
          host->Invoke("Cutweave", AVSValue(args, 4));
        }
      } catch (const AvisynthError& error) {
        if (std::string(error.msg).find(missing) != std::string::npos) ++named;
      }
    }
    Check(liveSources - before == 1, "failed calls leave the caller's clip its references");
  }
  Check(named == 1000, "every call with a missing scene list raises \"" + missing + "\" (" + std::to_string(named) +
                           " of 1000)");

  // The report replaces "cutweave.txt": a call that reads that file, under
  // any spelling Windows takes for it, is refused and the file kept.
  WriteWholeFile(cutweave::ReportFileName, "100 0 40\n");
  for (const char* alias : {"cutweave.txt", ".\\CUTWEAVE.TXT"}) {
    std::string message;
    try {
      host.Eval(std::string("Cutweave(\"split.txt\", \"") + alias + "\", StampedSource(1, 10), StampedSource(2, 10))");
    } catch (const AvisynthError& error) {
      message = error.msg;
    }
    const std::string refusal = std::string("Cutweave: report \"cutweave.txt\" is the same file as second_scenes \"") +
                                alias + "\", which the run would overwrite.";
    Check(message == refusal, std::string("a call reading ") + alias + " raises \"" + refusal + "\"" +
                                  (message == refusal ? "" : ", not \"" + message + "\""));
    Check(ReadWholeFile(cutweave::ReportFileName) == "100 0 40\n", std::string("a call reading ") + alias +
                                                                       " leaves it as it was");
  }
}

// The caller's own references to the sources survive the call and the
// comparison clip's release; the environment's end frees every source.
void CheckReferenceCounts(const std::string& module) {
  const int before = liveSources;
  {
    Host host(module);
    WriteWholeFile("split.txt", "100 0 40\n");
    WriteWholeFile("whole.txt", "100 0\n");
    PClip first = new StampedSource(1, 100, VideoInfo::CS_YV12, 25, 1);
    PClip second = new StampedSource(2, 100, VideoInfo::CS_YV12, 25, 1);
    bool held = true;
    for (int call = 0; call < 20; ++call) {
      const AVSValue args[] = {"split.txt", "whole.txt", first, second};
      PClip clip = host->Invoke("Cutweave", AVSValue(args, 4)).AsClip();
      clip = nullptr;
      held = held && liveSources - before == 2 && StampOf(first->GetFrame(7, host.get())) == (Stamp{7, 1});
    }
    Check(held, "sources held by the caller outlive 20 comparison clips");
    first = nullptr;
    second = nullptr;
    Check(liveSources == before, "the sources go with their last reference");
    const PClip kept = host.Eval("Cutweave(\"split.txt\", \"whole.txt\", StampedSource(3, 100), StampedSource(4, 100))");
    Check(liveSources - before == 2, "a comparison clip of Eval keeps its sources");
  }
  Check(liveSources == before, "the environment's end frees every source");
}

// The module loaded into a new environment again and again, each time
// called, its clip's frames fetched and the environment deleted.
void CheckReload(const std::string& module) {
  WriteWholeFile("split.txt", "100 0 40\n");
  WriteWholeFile("whole.txt", "100 0\n");
  const std::vector<AlignedPair> plan = PairsOfReport("0...99\t0...99\t0\n");
  int good = 0;
  for (int cycle = 0; cycle < 20; ++cycle) {
    Host host(module);
    const PClip clip = host.Eval("Cutweave(\"split.txt\", \"whole.txt\", StampedSource(1, 100), StampedSource(2, 100))");
    std::string problem;
    if (clip && FramesFollow(clip, plan, host.get(), 1, 2, problem)) ++good;
  }
  Check(good == 20, "20 loads, each in a new environment, all serve their frames (" + std::to_string(good) + ")");
}

// Frames fetched through AviSynth+'s prefetcher, from several threads.
void CheckPrefetch(const std::string& module) {
  Host host(module);
  WriteWholeFile("first.txt", "500 0 40 90 200 260 410\n");
  WriteWholeFile("second.txt", "520 0 60 110 230 300 460\n");
  std::remove(cutweave::ReportFileName);
  const PClip clip =
      host.Eval("Cutweave(\"first.txt\", \"second.txt\", StampedSource(1, 500), StampedSource(2, 520)).Prefetch(4)");
  std::string report = ReadWholeFile(cutweave::ReportFileName);
  std::string lf;
  for (char c : report)
    if (c != '\r') lf += c;
  std::string problem = "(no report)";
  const bool followed = !lf.empty() && FramesFollow(clip, PairsOfReport(lf), host.get(), 1, 2, problem, false);
  Check(followed, "Prefetch(4) serves every frame from where the report says " + (followed ? "" : problem));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cutweave_wine_host_test generate|check|plan|refuse MODULE\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::string module = argv[2];
  if (mode == "generate") return Generate();
  if (mode == "plan") return WritePlans();
  if (mode == "refuse") return Refuse(module);
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> groups = {
      {"load", [](const std::string& m) {
         Host host(m);
         Check(host.get() != nullptr && host->FunctionExists("Cutweave"), "LoadPlugin registers Cutweave");
       }},
      {"cases", CheckCases},
      {"script errors", CheckScriptErrors},
      {"reference counts", CheckReferenceCounts},
      {"reload", CheckReload},
      {"prefetch", CheckPrefetch},
  };
  for (const auto& [name, group] : groups) {
    try {
      group(module);
    } catch (const AvisynthError& error) {
      Check(false, std::string(name) + ": unexpected script error: " + error.msg);
    } catch (const IScriptEnvironment::NotFound&) {
      Check(false, std::string(name) + ": a function was not found");
    } catch (const std::exception& error) {
      Check(false, std::string(name) + ": " + error.what());
    }
  }
  std::cout << checks - failures << " of " << checks << " checks passed\n";
  return failures == 0 ? 0 : 1;
}
