// A frame-server stand-in built for the MSVC C++ ABI, the one the usual Windows hosts are built with; run under Wine.
//
// clang compiles it for i686-pc-windows-msvc or x86_64-pc-windows-msvc with
// no C++ standard library, linked against msvcrt.dll alone
// (scripts/test-windows-hosts). It declares the 2.5 interface as an
// MSVC-built host compiles it: the virtual slots, calling conventions,
// hidden return pointers, by-value arguments and their destruction are
// whatever the MSVC ABI makes of these declarations. Script errors are
// thrown as MSVC C++ exceptions. It loads the module, calls `Cutweave` for
// the cases the GCC host program wrote (cases.txt, each case's expected.txt
// and plan.txt), and checks the report bytes, every frame's source, both
// script errors, repeated calls and the release of every clip. It runs in
// the cases' folder:
//
//   cutweave_msvc_host MODULE
//
// Every check prints one line; the exit status is 1 when any failed.

// ---- The C runtime and the system, as msvcrt.dll and kernel32.dll give them.
using size_t = decltype(sizeof 0);
using va_list = char*;
#define va_start(list, last) __builtin_va_start(list, last)
#define va_end(list) __builtin_va_end(list)

extern "C" {
int printf(const char* format, ...);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int sprintf(char* buffer, const char* format, ...);
void* malloc(size_t size);
void free(void* memory);
void* memcpy(void* to, const void* from, size_t size);
void* memset(void* to, int value, size_t size);
int memcmp(const void* a, const void* b, size_t size);
int strcmp(const char* a, const char* b);
size_t strlen(const char* text);
char* strstr(const char* text, const char* part);
int atoi(const char* text);
struct FILE;
FILE* fopen(const char* name, const char* mode);
size_t fread(void* to, size_t size, size_t count, FILE* file);
size_t fwrite(const void* from, size_t size, size_t count, FILE* file);
int fclose(FILE* file);
int remove(const char* name);
int __getmainargs(int* argc, char*** argv, char*** env, int wildcards, int* startInfo);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
__declspec(dllimport) void* __stdcall LoadLibraryExA(const char* name, void* file, unsigned flags);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
// msvcrt.dll exports no vftable of type_info; the type descriptors of
// thrown types only point at it.
extern const void* const TypeInfoVftable[1] __asm__("??_7type_info@@6B@") = {nullptr};
}

void* operator new(size_t size) { return malloc(size); }
void* operator new[](size_t size) { return malloc(size); }
void operator delete(void* memory) noexcept { free(memory); }
void operator delete(void* memory, size_t) noexcept { free(memory); }
void operator delete[](void* memory) noexcept { free(memory); }
inline void* operator new(size_t, void* place) noexcept { return place; }

// ---- The 2.5 interface, declared as an MSVC-built host declares it.
#if defined(_WIN64)
#define STDCALL
#else
#define STDCALL __stdcall
#endif

using BYTE = unsigned char;
class IScriptEnvironment;

struct VideoInfo {
  int width, height;
  unsigned fps_numerator, fps_denominator;
  int num_frames, pixel_type, audio_samples_per_second, sample_type;
  long long num_audio_samples;
  int nchannels, image_type;
};
constexpr int CS_YUY2 = 0x60000004, CS_YV12 = static_cast<int>(0xA0000008u);

struct VideoFrameBuffer {
  BYTE* data;
  int data_size;
  long sequence_number;
  long refcount;
};

struct VideoFrame {
  int refcount;
  VideoFrameBuffer* vfb;
  int offset, pitch, row_size, height, offsetU, offsetV, pitchUV;
};

// Counted references, not trivially copyable, as the hosts' are.
class PVideoFrame {
 public:
  PVideoFrame() = default;
  PVideoFrame(VideoFrame* frame) : p(frame) {
    if (p) ++p->refcount;
  }
  PVideoFrame(const PVideoFrame& other) : PVideoFrame(other.p) {}
  PVideoFrame& operator=(const PVideoFrame& other) {
    PVideoFrame copy(other);
    VideoFrame* old = p;
    p = copy.p;
    copy.p = old;
    return *this;
  }
  ~PVideoFrame() {
    if (p) {
      if (p->refcount == 1) --p->vfb->refcount;
      --p->refcount;
    }
  }
  VideoFrame* operator->() const { return p; }
  VideoFrame* get() const { return p; }

 private:
  VideoFrame* p = nullptr;
};

class IClip {
 public:
  virtual int STDCALL GetVersion() { return 3; }
  virtual PVideoFrame STDCALL GetFrame(int n, IScriptEnvironment* env) = 0;
  virtual bool STDCALL GetParity(int n) = 0;
  virtual void STDCALL GetAudio(void* buf, long long start, long long count, IScriptEnvironment* env) = 0;
  virtual void STDCALL SetCacheHints(int cachehints, int frame_range) = 0;
  virtual const VideoInfo& STDCALL GetVideoInfo() = 0;
  virtual ~IClip() {}

  int refcnt = 0;
};

class PClip {
 public:
  PClip() = default;
  PClip(IClip* clip) : p(clip) {
    if (p) ++p->refcnt;
  }
  PClip(const PClip& other) : PClip(other.p) {}
  PClip& operator=(const PClip& other) {
    PClip copy(other);
    IClip* old = p;
    p = copy.p;
    copy.p = old;
    return *this;
  }
  ~PClip() {
    if (p && --p->refcnt == 0) delete p;
  }
  IClip* operator->() const { return p; }
  IClip* get() const { return p; }

 private:
  IClip* p = nullptr;
};

class AVSValue {
 public:
  AVSValue() = default;
  AVSValue(IClip* c) : type('c') {
    value.clip = c;
    if (c) ++c->refcnt;
  }
  AVSValue(const PClip& c) : AVSValue(c.get()) {}
  AVSValue(bool b) : type('b') { value.boolean = b; }
  AVSValue(int i) : type('i') { value.integer = i; }
  AVSValue(const char* s) : type('s') { value.string = s; }
  AVSValue(const AVSValue* a, int size) : type('a'), array_size(static_cast<short>(size)) { value.array = a; }
  AVSValue(const AVSValue& other) { Assign(other, false); }
  AVSValue& operator=(const AVSValue& other) {
    Assign(other, true);
    return *this;
  }
  ~AVSValue() { DropClip(); }
  bool IsClip() const { return type == 'c'; }
  IClip* Clip() const { return IsClip() ? value.clip : nullptr; }
  int ArraySize() const { return type == 'a' ? array_size : 1; }
  const AVSValue& operator[](int index) const { return type == 'a' ? value.array[index] : *this; }
  bool IsVoid() const { return type == 'v'; }

 private:
  void DropClip() {
    if (IsClip() && value.clip && --value.clip->refcnt == 0) delete value.clip;
  }
  void Assign(const AVSValue& other, bool replacing) {
    if (other.IsClip() && other.value.clip) ++other.value.clip->refcnt;
    if (replacing) DropClip();
    type = other.type;
    array_size = other.array_size;
    value = other.value;
  }
  short type = 'v';
  short array_size = 0;
  union {
    IClip* clip;
    bool boolean;
    int integer;
    float floating_pt;
    const char* string;
    const AVSValue* array;
  } value{nullptr};
};

struct AvisynthError {
  const char* msg;
};

class IScriptEnvironment {
 public:
  using ApplyFunc = AVSValue(__cdecl*)(AVSValue args, void* user_data, IScriptEnvironment* env);
  using ShutdownFunc = void(__cdecl*)(void* user_data, IScriptEnvironment* env);
  class NotFound {};

  virtual ~IScriptEnvironment() {}
  virtual long STDCALL GetCPUFlags() = 0;
  virtual char* STDCALL SaveString(const char* s, int length = -1) = 0;
  virtual char* Sprintf(const char* format, ...) = 0;
  virtual char* STDCALL VSprintf(const char* format, void* val) = 0;
  virtual void ThrowError(const char* format, ...) = 0;
  virtual void STDCALL AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) = 0;
  virtual bool STDCALL FunctionExists(const char* name) = 0;
  virtual AVSValue STDCALL Invoke(const char* name, const AVSValue args, const char** arg_names = nullptr) = 0;
  virtual AVSValue STDCALL GetVar(const char* name) = 0;
  virtual bool STDCALL SetVar(const char* name, const AVSValue& val) = 0;
  virtual bool STDCALL SetGlobalVar(const char* name, const AVSValue& val) = 0;
  virtual void STDCALL PushContext(int level = 0) = 0;
  virtual void STDCALL PopContext() = 0;
  virtual PVideoFrame STDCALL NewVideoFrame(const VideoInfo& vi, int align = 16) = 0;
  virtual bool STDCALL MakeWritable(PVideoFrame* pvf) = 0;
  virtual void STDCALL BitBlt(BYTE* dstp, int dst_pitch, const BYTE* srcp, int src_pitch, int row_size, int height) = 0;
  virtual void STDCALL AtExit(ShutdownFunc function, void* user_data) = 0;
  virtual void STDCALL CheckVersion(int version = 3) = 0;
  virtual PVideoFrame STDCALL Subframe(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size,
                                       int new_height) = 0;
  virtual int STDCALL SetMemoryMax(int mem) = 0;
  virtual int STDCALL SetWorkingDir(const char* newdir) = 0;
  virtual void* STDCALL ManageCache(int key, void* data) = 0;
  virtual bool STDCALL PlanarChromaAlignment(int key) = 0;
  virtual PVideoFrame STDCALL SubframePlanar(PVideoFrame src, int rel_offset, int new_pitch, int new_row_size,
                                             int new_height, int rel_offsetU, int rel_offsetV, int new_pitchUV) = 0;
};

// ---- The stand-in's environment.
namespace {

int checks = 0;
int failures = 0;

void Check(bool passed, const char* what, const char* detail = "") {
  ++checks;
  if (!passed) ++failures;
  printf("%s%s%s\n", passed ? "ok: " : "FAILED: ", what, detail);
}

// Frames and strings live until the environment ends, as in the hosts.
struct Allocation {
  void* memory;
  Allocation* next;
};

class Environment final : public IScriptEnvironment {
 public:
  ~Environment() override {
    while (allocations_ != nullptr) {
      Allocation* next = allocations_->next;
      free(allocations_->memory);
      free(allocations_);
      allocations_ = next;
    }
  }

  long STDCALL GetCPUFlags() override { return 0; }
  char* STDCALL SaveString(const char* s, int length) override {
    const size_t size = length < 0 ? strlen(s) : static_cast<size_t>(length);
    char* copy = static_cast<char*>(Keep(size + 1));
    memcpy(copy, s, size);
    copy[size] = 0;
    return copy;
  }
  char* Sprintf(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    char* text = Format(format, args);
    va_end(args);
    return text;
  }
  char* STDCALL VSprintf(const char* format, void* val) override { return Format(format, static_cast<va_list>(val)); }
  void ThrowError(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    char* text = Format(format, args);
    va_end(args);
    throw AvisynthError{text};
  }
  void STDCALL AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) override {
    if (functions_ < 8) function_[functions_++] = {SaveString(name, -1), SaveString(params, -1), apply, user_data};
  }
  bool STDCALL FunctionExists(const char* name) override { return Find(name) != nullptr; }
  // Positional arguments alone, one per parameter: what hosts pass on.
  AVSValue STDCALL Invoke(const char* name, const AVSValue args, const char**) override {
    const Function* function = Find(name);
    if (function == nullptr) throw NotFound{};
    return function->apply(args, function->user_data, this);
  }
  AVSValue STDCALL GetVar(const char*) override { throw NotFound{}; }
  bool STDCALL SetVar(const char*, const AVSValue&) override { return false; }
  bool STDCALL SetGlobalVar(const char*, const AVSValue&) override { return false; }
  void STDCALL PushContext(int) override {}
  void STDCALL PopContext() override {}
  // A planar 4:2:0 frame of vi's size, rows aligned to `align` bytes.
  PVideoFrame STDCALL NewVideoFrame(const VideoInfo& vi, int align) override {
    if (align < 16) align = 16;
    const int pitch = (vi.width + align - 1) / align * align;
    const int pitchUV = (vi.width / 2 + align - 1) / align * align;
    const int size = pitch * vi.height + 2 * pitchUV * (vi.height / 2);
    auto* buffer = static_cast<VideoFrameBuffer*>(Keep(sizeof(VideoFrameBuffer)));
    *buffer = {static_cast<BYTE*>(Keep(static_cast<size_t>(size))), size, 0, 1};
    memset(buffer->data, 0x55, static_cast<size_t>(size));
    auto* frame = static_cast<VideoFrame*>(Keep(sizeof(VideoFrame)));
    *frame = {0, buffer, 0, pitch, vi.width, vi.height, pitch * vi.height,
              pitch * vi.height + pitchUV * (vi.height / 2), pitchUV};
    ++framesMade;
    return PVideoFrame(frame);
  }
  bool STDCALL MakeWritable(PVideoFrame*) override { return false; }
  void STDCALL BitBlt(BYTE*, int, const BYTE*, int, int, int) override {}
  void STDCALL AtExit(ShutdownFunc, void*) override {}
  void STDCALL CheckVersion(int) override {}
  PVideoFrame STDCALL Subframe(PVideoFrame, int, int, int, int) override { return {}; }
  int STDCALL SetMemoryMax(int) override { return 0; }
  int STDCALL SetWorkingDir(const char*) override { return 0; }
  // No key of AviSynth+'s: this host releases nothing twice.
  void* STDCALL ManageCache(int, void*) override { return nullptr; }
  bool STDCALL PlanarChromaAlignment(int) override { return false; }
  PVideoFrame STDCALL SubframePlanar(PVideoFrame, int, int, int, int, int, int, int) override { return {}; }

  int framesMade = 0;

 private:
  struct Function {
    const char* name;
    const char* params;
    ApplyFunc apply;
    void* user_data;
  };
  const Function* Find(const char* name) const {
    for (int i = 0; i < functions_; ++i)
      if (strcmp(function_[i].name, name) == 0) return &function_[i];
    return nullptr;
  }
  void* Keep(size_t size) {
    auto* allocation = static_cast<Allocation*>(malloc(sizeof(Allocation)));
    *allocation = {malloc(size), allocations_};
    allocations_ = allocation;
    return allocation->memory;
  }
  char* Format(const char* format, va_list args) {
    char* text = static_cast<char*>(Keep(1024));
    _vsnprintf(text, 1023, format, args);
    text[1023] = 0;
    return text;
  }

  Function function_[8];
  int functions_ = 0;
  Allocation* allocations_ = nullptr;
};

// Stamped source clips alive.
int liveSources = 0;

// Frame n carries n (little-endian 32 bits) and the clip's id in the first
// five bytes of its first row.
class StampedSource final : public IClip {
 public:
  StampedSource(int id, int frames, int pixelType, unsigned rate, unsigned scale) : id_(id) {
    vi_ = {64, 48, rate, scale, frames, pixelType, 0, 0, 0, 0, 0};
    ++liveSources;
  }
  ~StampedSource() override { --liveSources; }
  PVideoFrame STDCALL GetFrame(int n, IScriptEnvironment* env) override {
    PVideoFrame frame = env->NewVideoFrame(vi_);
    BYTE* row = frame->vfb->data + frame->offset;
    const auto number = static_cast<unsigned>(n);
    const BYTE stamp[5] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                           static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24), static_cast<BYTE>(id_)};
    memcpy(row, stamp, sizeof stamp);
    return frame;
  }
  bool STDCALL GetParity(int) override { return false; }
  void STDCALL GetAudio(void*, long long, long long, IScriptEnvironment*) override {}
  void STDCALL SetCacheHints(int, int) override {}
  const VideoInfo& STDCALL GetVideoInfo() override { return vi_; }

 private:
  VideoInfo vi_;
  int id_;
};

// A whole file into a new buffer, with a terminator; null when unreadable.
char* ReadWholeFile(const char* name, size_t* size = nullptr) {
  FILE* file = fopen(name, "rb");
  if (file == nullptr) return nullptr;
  size_t capacity = 1 << 16, used = 0;
  char* text = static_cast<char*>(malloc(capacity + 1));
  for (size_t got; (got = fread(text + used, 1, capacity - used, file)) > 0;) {
    used += got;
    if (used == capacity) {
      char* bigger = static_cast<char*>(malloc(capacity * 2 + 1));
      memcpy(bigger, text, used);
      free(text);
      text = bigger;
      capacity *= 2;
    }
  }
  fclose(file);
  text[used] = 0;
  if (size != nullptr) *size = used;
  return text;
}

// The Linux report with CR LF, as a Windows report must read.
char* WithCrLf(const char* text) {
  char* result = static_cast<char*>(malloc(2 * strlen(text) + 1));
  char* out = result;
  for (; *text != 0; ++text) {
    if (*text == '\n') *out++ = '\r';
    *out++ = *text;
  }
  *out = 0;
  return result;
}

struct Module {
  void* library = nullptr;
  using Entry = const char*(STDCALL*)(IScriptEnvironment*);
  Entry entry = nullptr;
};

Module Load(const char* path) {
  Module module;
  // As AviSynth+ loads a plug-in: the DLLs beside it are found.
  constexpr unsigned LoadWithAlteredSearchPath = 0x8;
  module.library = LoadLibraryExA(path, nullptr, LoadWithAlteredSearchPath);
  if (module.library == nullptr) return module;
  // The names an MSVC-built host asks for, in its order.
  const char* names[] = {"AvisynthPluginInit2", "_AvisynthPluginInit2@4"};
  for (const char* name : names) {
    module.entry = reinterpret_cast<Module::Entry>(GetProcAddress(module.library, name));
    if (module.entry != nullptr) break;
  }
  return module;
}

// The nine arguments of Cutweave's signature, in order; 'v' where not given.
struct Arguments {
  AVSValue values[9];
  AVSValue Array() const { return AVSValue(values, 9); }
};

PClip Call(Environment& env, const Arguments& arguments) {
  const AVSValue result = env.Invoke("Cutweave", arguments.Array(), nullptr);
  return PClip(result.Clip());
}

struct Stamp {
  int frame;
  int clip;
};
Stamp StampOf(const PVideoFrame& frame) {
  const BYTE* row = frame->vfb->data + frame->offset;
  return {static_cast<int>(row[0] | row[1] << 8 | row[2] << 16 | static_cast<unsigned>(row[3]) << 24), row[4]};
}

// Every frame's source as the plan says, and one blank frame for all blanks.
bool FramesFollow(Environment& env, const PClip& clip, const char* plan, char* problem) {
  const int frames = clip->GetVideoInfo().num_frames;
  const BYTE* blank = nullptr;
  const char* line = plan;
  for (int n = 0; n < frames; ++n) {
    if (*line == 0) {
      sprintf(problem, " (the plan ends before frame %d)", n);
      return false;
    }
    const int source = atoi(line);
    const char* space = line;
    while (*space != ' ' && *space != 0) ++space;
    const int frame = atoi(space);
    while (*line != '\n' && *line != 0) ++line;
    if (*line == '\n') ++line;
    const PVideoFrame served = clip->GetFrame(n, &env);
    const Stamp stamp = StampOf(served);
    if (stamp.clip != source || stamp.frame != frame) {
      sprintf(problem, " (frame %d is frame %d of clip %d, not %d of %d)", n, stamp.frame, stamp.clip, frame, source);
      return false;
    }
    if (source == 0) {
      const BYTE* data = served->vfb->data + served->offset;
      if (blank == nullptr) blank = data;
      if (data != blank) {
        sprintf(problem, " (frame %d is another blank frame)", n);
        return false;
      }
    }
  }
  if (*line != 0) {
    sprintf(problem, " (%d frames, fewer than the plan's)", frames);
    return false;
  }
  return true;
}

char what[256];

// Each case of cases.txt: "NAME CALL SKIP MERGE BYTIME FRAMES NUM DEN FRAMES NUM DEN".
void CheckCases(Environment& env) {
  char* cases = ReadWholeFile("cases.txt");
  Check(cases != nullptr, "cases.txt is readable");
  if (cases == nullptr) return;
  int equal = 0, count = 0;
  for (char* line = cases; *line != 0;) {
    char* end = line;
    while (*end != '\n' && *end != 0) ++end;
    const bool last = *end == 0;
    *end = 0;
    char* field[11];
    int fields = 0;
    for (char* p = line; fields < 11 && *p != 0;) {
      field[fields++] = p;
      while (*p != ' ' && *p != 0) ++p;
      if (*p == ' ') *p++ = 0;
    }
    line = last ? end : end + 1;
    if (fields != 11) continue;
    ++count;
    char firstFile[128], secondFile[128], expectedFile[128], planFile[128];
    sprintf(firstFile, "%s/first.txt", field[0]);
    sprintf(secondFile, "%s/second.txt", field[0]);
    sprintf(expectedFile, "%s/expected.txt", field[0]);
    sprintf(planFile, "%s/plan.txt", field[0]);
    const int sourcesBefore = liveSources;
    char problem[160] = "";
    bool same = false, followed = false;
    {
      Arguments arguments;
      arguments.values[0] = firstFile;
      arguments.values[1] = secondFile;
      arguments.values[2] = PClip(new StampedSource(1, atoi(field[5]), CS_YV12, static_cast<unsigned>(atoi(field[6])),
                                                    static_cast<unsigned>(atoi(field[7]))));
      arguments.values[3] = PClip(new StampedSource(2, atoi(field[8]), CS_YV12, static_cast<unsigned>(atoi(field[9])),
                                                    static_cast<unsigned>(atoi(field[10]))));
      if (strcmp(field[2], "-") != 0) arguments.values[4] = atoi(field[2]);
      if (strcmp(field[3], "-") != 0) arguments.values[5] = atoi(field[3]);
      if (atoi(field[4]) != 0) arguments.values[6] = true;
      remove("cutweave.txt");
      try {
        const PClip clip = Call(env, arguments);
        char* report = ReadWholeFile("cutweave.txt");
        char* expected = ReadWholeFile(expectedFile);
        char* expectedCrLf = expected != nullptr ? WithCrLf(expected) : nullptr;
        same = report != nullptr && expectedCrLf != nullptr && strcmp(report, expectedCrLf) == 0;
        char* plan = ReadWholeFile(planFile);
        followed = plan != nullptr && clip.get() != nullptr && FramesFollow(env, clip, plan, problem);
        free(report);
        free(expected);
        free(expectedCrLf);
        free(plan);
      } catch (const AvisynthError& error) {
        sprintf(problem, " (script error %s)", error.msg);
      }
    }
    if (same) ++equal;
    sprintf(what, "%s: the report is the Linux command's", field[0]);
    Check(same, what, same ? "" : problem);
    sprintf(what, "%s: every frame comes from where the report says", field[0]);
    Check(followed, what, followed ? "" : problem);
    sprintf(what, "%s: the call's clips are all released", field[0]);
    Check(liveSources == sourcesBefore, what);
  }
  printf("reports equal to the Linux command's: %d of %d\n", equal, count);
  free(cases);
}

// Both script errors, each many times: the host's ThrowError raised through
// the module's GetFrame, and the module's own error for a missing list; the
// caller's clips keep their references, and nothing is left held.
void CheckScriptErrors(Environment& env) {
  const int before = liveSources;
  {
    Arguments arguments;
    arguments.values[0] = "split.txt";
    arguments.values[1] = "whole.txt";
    arguments.values[2] = PClip(new StampedSource(1, 100, CS_YUY2, 25, 1));
    arguments.values[3] = PClip(new StampedSource(2, 100, CS_YV12, 25, 1));
    remove("cutweave.txt");
    const PClip clip = Call(env, arguments);
    char* report = ReadWholeFile("cutweave.txt");
    Check(report != nullptr && strcmp(report, "0...99\t0...99\t0\r\n") == 0, "a YUY2 first clip still gets its report");
    free(report);
    int raised = 0;
    for (int request = 0; request < 1000; ++request) {
      try {
        clip->GetFrame(request % 8, &env);
      } catch (const AvisynthError& error) {
        if (strcmp(error.msg, "Cutweave requires YV12.") == 0) ++raised;
      }
    }
    sprintf(what, "every frame request of a YUY2 first clip raises \"Cutweave requires YV12.\" (%d of 1000)", raised);
    Check(raised == 1000, what);
  }
  Check(liveSources == before, "the YUY2 clip's sources go with it");
  int named = 0;
  {
    const PClip first = new StampedSource(1, 100, CS_YV12, 25, 1);
    for (int call = 0; call < 1000; ++call) {
      Arguments arguments;
      arguments.values[0] = "split.txt";
      arguments.values[1] = "no-such-list.txt";
      arguments.values[2] = first;
      arguments.values[3] = first;
      try {
        Call(env, arguments);
      } catch (const AvisynthError& error) {
        if (strstr(error.msg, "Cutweave: ") == error.msg && strstr(error.msg, "no-such-list.txt") != nullptr) ++named;
      }
    }
    Check(first->refcnt == 1, "1,000 failed calls leave the caller's clip its one reference");
  }
  sprintf(what, "every call with a missing scene list raises an error naming it (%d of 1000)", named);
  Check(named == 1000, what);
  Check(liveSources == before, "failed calls leave no clip held");
}

// The caller's sources outlive 20 comparison clips, then go with their last reference.
void CheckReferences(Environment& env) {
  const int before = liveSources;
  PClip first = new StampedSource(1, 100, CS_YV12, 25, 1);
  PClip second = new StampedSource(2, 100, CS_YV12, 25, 1);
  bool held = true;
  for (int call = 0; call < 20; ++call) {
    {
      Arguments arguments;
      arguments.values[0] = "split.txt";
      arguments.values[1] = "whole.txt";
      arguments.values[2] = first;
      arguments.values[3] = second;
      PClip clip = Call(env, arguments);
      held = held && clip.get() != nullptr && clip->refcnt == 1;
    }
    held = held && first->refcnt == 1 && second->refcnt == 1 && liveSources - before == 2;
  }
  Check(held, "sources held by the caller outlive 20 comparison clips, each released at its last reference");
  first = PClip();
  second = PClip();
  Check(liveSources == before, "the sources go with their last reference");
}

void WriteFile(const char* name, const char* text) {
  FILE* file = fopen(name, "wb");
  if (file != nullptr) {
    fwrite(text, 1, strlen(text), file);
    fclose(file);
  }
}

int Run(const char* modulePath) {
  WriteFile("split.txt", "100 0 40\n");
  WriteFile("whole.txt", "100 0\n");
  const Module module = Load(modulePath);
  Check(module.entry != nullptr, "the module loads and has an entry an MSVC-built host looks up");
  if (module.entry == nullptr) return 1;
  {
    Environment env;
    const char* description = module.entry(&env);
    Check(description != nullptr && env.FunctionExists("Cutweave"), "the entry registers Cutweave");
    if (!env.FunctionExists("Cutweave")) return 1;
    CheckCases(env);
    CheckScriptErrors(env);
    CheckReferences(env);
  }
  Check(liveSources == 0, "every source clip is gone with the environment");
  FreeLibrary(module.library);
  printf("%d of %d checks passed\n", checks - failures, checks);
  return failures == 0 ? 0 : 1;
}

}  // namespace

extern "C" void mainCRTStartup() {
  int argc = 0, startInfo = 0;
  char** argv = nullptr;
  char** environment = nullptr;
  __getmainargs(&argc, &argv, &environment, 0, &startInfo);
  if (argc != 2) {
    printf("usage: cutweave_msvc_host MODULE\n");
    ExitProcess(2);
  }
  int status = 1;
  try {
    status = Run(argv[1]);
  } catch (const AvisynthError& error) {
    printf("FAILED: unexpected script error: %s\n", error.msg);
  } catch (const IScriptEnvironment::NotFound&) {
    printf("FAILED: Cutweave was not found\n");
  }
  ExitProcess(static_cast<unsigned>(status));
}
