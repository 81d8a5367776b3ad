// Raises the alignment's standard exceptions with their fixed messages.
#include "align/checks.h"

#include <stdexcept>

namespace cutweave {

void ThrowInvalidSubscript() { throw std::out_of_range(InvalidSubscriptMessage); }

void ThrowVectorTooLong() { throw std::length_error(VectorTooLongMessage); }

void ThrowListTooLong() { throw std::length_error(ListTooLongMessage); }

}  // namespace cutweave
