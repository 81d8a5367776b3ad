// A fixed table of notes, claimed and released with atomics so that a signal handler can read it at any moment.
#include "support/temporary_files.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace cutweave {
namespace {

// More than the outputs one run writes at once; a thumbnail's note lasts while it is written.
constexpr int NoteCount = 64;
constexpr std::size_t PathBytes = 4096;

enum State : int { Free, Writing, Noted };

struct Note {
  std::atomic<int> state{Free};
  bool folder = false;
  char path[PathBytes];
};

Note notes[NoteCount];

#ifdef __linux__
// The files in `folder`, then the folder; only calls a signal handler may make.
void RemoveFolder(const char* folder) noexcept {
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  alignas(8) char entries[4096];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, descriptor, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      unsigned short length = 0;
      std::memcpy(&length, entries + at + 16, sizeof length);
      const char* name = entries + at + 19;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(descriptor, name, 0);
      at += length;
    }
  }
  ::close(descriptor);
  ::rmdir(folder);
}
#endif

}  // namespace

int NoteTemporary(const char* path, bool folder) noexcept {
  if (std::strlen(path) >= PathBytes) return -1;
  for (int k = 0; k < NoteCount; ++k) {
    int expected = Free;
    if (!notes[k].state.compare_exchange_strong(expected, Writing)) continue;
    std::strcpy(notes[k].path, path);
    notes[k].folder = folder;
    notes[k].state.store(Noted, std::memory_order_release);
    return k;
  }
  return -1;
}

void ForgetTemporary(int note) noexcept {
  if (note >= 0 && note < NoteCount) notes[note].state.store(Free, std::memory_order_release);
}

void RemoveNotedTemporaries() noexcept {
  for (Note& note : notes) {
    if (note.state.load(std::memory_order_acquire) != Noted) continue;
#ifdef _WIN32
    if (!note.folder) _unlink(note.path);
#else
#ifdef __linux__
    if (note.folder) {
      RemoveFolder(note.path);
      continue;
    }
#endif
    if (!note.folder) ::unlink(note.path);
#endif
  }
}

}  // namespace cutweave
