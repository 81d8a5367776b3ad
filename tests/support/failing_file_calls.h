// Failures of the system's file calls, injected into the code under test through the linker's --wrap.
#pragma once

#include <string>

namespace cutweave::testing {

// The calls that can be made to fail: writing, making durable (fsync),
// closing, and renaming into place.
enum class FileCall { Write, Sync, Close, Rename };

// The next `call` on a file whose path contains `pathPart` (the path behind
// the descriptor, or the rename's destination) fails once with `error`. An
// empty `pathPart` matches any file but the standard streams.
void FailNextFileCall(FileCall call, int error, std::string pathPart = "");

// Whether the armed failure has happened yet.
bool FileCallFailed();

// A program linked with the wraps also reads CUTWEAVE_FAIL_FILE_CALL at its
// first file call, as CALL:PATH_PART (CALL one of write, fsync, close,
// rename; the error is ENOSPC, or EIO for close and rename), so that whole
// programs can be run with a failure injected.
inline constexpr const char* FailFileCallVariable = "CUTWEAVE_FAIL_FILE_CALL";

}  // namespace cutweave::testing
