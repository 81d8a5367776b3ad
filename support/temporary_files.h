// The files and folders a process makes for a while, noted so that a signal that ends the process can remove them.
#pragma once

namespace cutweave {

// Notes `path` as a temporary file, or a folder of files when `folder` is
// true, until ForgetTemporary. Gives the note's number, or -1 when there is
// no room (the path is then only left behind by a signal, as before). Paths
// longer than the note holds are not noted.
int NoteTemporary(const char* path, bool folder) noexcept;

// Forgets note `note` (-1 is none): the file was renamed into place or removed.
void ForgetTemporary(int note) noexcept;

// Removes every file noted, and every folder noted with the files in it.
// Safe in a signal handler: it allocates nothing and calls only functions
// that a handler may call.
void RemoveNotedTemporaries() noexcept;

}  // namespace cutweave
