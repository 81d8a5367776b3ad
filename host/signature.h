// Script function signatures: parsing them and fitting a call's arguments to one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin_interface.h"

namespace cutweave {

// One parameter of a signature.
struct Parameter {
  char type = 0;       // 's' string, 'c' clip, 'i' int, 'b' bool, 'f' float
  std::string name;    // empty for a parameter that cannot be named
  bool optional = false;  // true exactly for a named parameter
};

// The parameters of `signature` in order, or nothing when it is malformed
// (an unknown type letter, an unclosed or empty "[name]", a name with no
// letter after it, or one name used twice).
std::optional<std::vector<Parameter>> ParseSignature(std::string_view signature);

// A call fitted to a signature: either the callback's argument array (one
// element per parameter, undefined for a left-out optional one, ints turned
// into floats for "f") or the script error that the call deserves.
struct FittedCall {
  std::vector<AVSValue> arguments;
  std::string error;  // empty when the call fits
};

// Fits the call of `function` with `args` (an array, a single value, or an
// undefined value for no arguments) and `argNames` (null, or one name per
// argument, null for a positional one) to `parameters`. Positional arguments
// come first and fill parameters in order; named ones fill the parameter of
// that name, compared without regard to case. An undefined argument counts as
// left out.
FittedCall FitArguments(std::string_view function, const std::vector<Parameter>& parameters, const AVSValue& args,
                        const char* const* argNames);

}  // namespace cutweave
