// The files a run names, checked before the first byte of any output is written.
#pragma once

#include "support/file_identity.h"

namespace cutweave {

// Throws CommandError when `folder` exists and is not a directory.
void CheckIsFolderOrMissing(const NamedFile& folder);

}  // namespace cutweave
