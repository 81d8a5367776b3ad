// Raises the alignment's standard exceptions with their fixed messages.
#include "align/checks.h"

#include <stdexcept>

namespace cutweave {

void ThrowInvalidSubscript() { throw std::out_of_range(kInvalidSubscriptMessage); }

void ThrowVectorTooLong() { throw std::length_error(kVectorTooLongMessage); }

void ThrowListTooLong() { throw std::length_error(kListTooLongMessage); }

}  // namespace cutweave
