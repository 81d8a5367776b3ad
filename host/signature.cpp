// Parsing of parameter signatures and the checks a call must pass before its callback runs.
#include "host/signature.h"

#include <algorithm>
#include <cctype>

namespace cutweave {
namespace {

// Turns a signature such as "c[width]i" into a list of parameters and fits the values of a call to
// it. ParseSignature serves registration; FitArguments serves each call and drives a CallFitter,
// placing one value after another and then finishing with either one slot per parameter or an
// error text. Problems are returned, not thrown, so the caller decides how to raise them, and the
// first one stops the placing. Parsing admits no type letters but s, c, i, b and f, which lets the
// switches below treat their default case as f.
bool IsTypeLetter(char letter) { return std::string_view("scibf").find(letter) != std::string_view::npos; }

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

const char* TypeWithArticle(char type) {
  switch (type) {
    case 's': return "a string";
    case 'c': return "a clip";
    case 'i': return "an int";
    case 'b': return "a bool";
    default: return "a float";
  }
}

const char* ValueTypeWithArticle(const AVSValue& value) {
  if (value.IsClip()) return "a clip";
  if (value.IsString()) return "a string";
  if (value.IsInt()) return "an int";
  if (value.IsBool()) return "a bool";
  if (value.IsFloat()) return "a float";
  return "an array";
}

bool HasType(const AVSValue& value, char type) {
  switch (type) {
    case 's': return value.IsString();
    case 'c': return value.IsClip();
    case 'i': return value.IsInt();
    case 'b': return value.IsBool();
    default: return value.IsFloat();
  }
}

// "argument 5 (\"skipcost\")" or "argument 3": how messages name a parameter.
std::string ArgumentLabel(const std::vector<Parameter>& parameters, std::size_t index) {
  std::string label = "argument " + std::to_string(index + 1);
  if (!parameters[index].name.empty()) label += " (\"" + parameters[index].name + "\")";
  return label;
}

// Holds the state of one call. The function name and the signature are only referred to, so both
// must outlive the fitter. `filled_` is kept apart from `slots_` because an undefined value claims
// its parameter yet leaves the slot undefined.
class CallFitter {
 public:
  CallFitter(std::string_view functionName, const std::vector<Parameter>& signature)
      : function_(functionName), parameters_(signature), slots_(signature.size()), filled_(signature.size(), false) {}

  // Places argument `position`; returns false after recording an error.
  bool Place(int position, const AVSValue& value, const char* name) {
    if (name == nullptr) return PlacePositional(position, value);
    seenNamed_ = true;
    // Unnamed parameters are skipped and can be reached by position only. With
    // "c[width]i[height]i", the name "HEIGHT" matches the third parameter and fills slot 2.
    const auto match = std::ranges::find_if(parameters_, [&](const Parameter& p) {
      return !p.name.empty() && SameName(p.name, name);
    });
    if (match == parameters_.end()) return Fail(std::string(function_) + " has no argument named \"" + name + "\".");
    return Fill(static_cast<std::size_t>(match - parameters_.begin()), value);
  }

  FittedCall Finish() {
    if (!error_.empty()) return {{}, error_};
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
      // Asks the slot, not `filled_`, so an undefined value passed for a required parameter counts
      // as missing.
      if (!parameters_[i].optional && !slots_[i].Defined())
        return {{}, std::string(function_) + ": " + ArgumentLabel(parameters_, i) + " (" +
                                TypeWithArticle(parameters_[i].type) + ") is required but missing."};
    }
    return {std::move(slots_), {}};
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

 private:
  bool PlacePositional(int position, const AVSValue& value) {
    if (seenNamed_)
      return Fail(std::string(function_) + ": positional argument " + std::to_string(position + 1) +
                  " follows a named one.");
    if (static_cast<std::size_t>(position) >= parameters_.size())
      return Fail(std::string(function_) + " takes at most " + std::to_string(parameters_.size()) + " arguments.");
    return Fill(static_cast<std::size_t>(position), value);
  }

  bool Fill(std::size_t index, const AVSValue& value) {
    if (filled_[index]) return Fail(std::string(function_) + ": " + ArgumentLabel(parameters_, index) + " is given twice.");
    // Marked before the check for an undefined value, so passing one for an optional parameter and
    // then naming that parameter again is reported as given twice.
    filled_[index] = true;
    if (!value.Defined()) return true;
    const char type = parameters_[index].type;
    if (!HasType(value, type))
      return Fail(std::string(function_) + ": " + ArgumentLabel(parameters_, index) + " must be " +
                  TypeWithArticle(type) + ", not " + ValueTypeWithArticle(value) + ".");
    // Rebuilt through AsFloat so that the callback finds a float here, even if the value passed
    // IsFloat while holding another numeric type.
    slots_[index] = type == 'f' ? AVSValue(value.AsFloat()) : value;
    return true;
  }

  std::string_view function_;
  const std::vector<Parameter>& parameters_;
  std::vector<AVSValue> slots_;
  std::vector<bool> filled_;
  bool seenNamed_ = false;
  std::string error_;
};

}  // namespace

std::optional<std::vector<Parameter>> ParseSignature(std::string_view signature) {
  std::vector<Parameter> parameters;
  std::size_t at = 0;
  while (at < signature.size()) {
    Parameter parameter;
    if (signature[at] == '[') {
      const auto close = signature.find(']', at);
      if (close == std::string_view::npos || close == at + 1) return std::nullopt;
      // In "c[width]i" the bracket opens at 1 and closes at 7, so the name is substr(2, 5), the
      // type letter is read at 8 and parsing ends at 9.
      parameter.name = std::string(signature.substr(at + 1, close - at - 1));
      parameter.optional = true;
      const bool taken = std::ranges::any_of(parameters, [&](const Parameter& p) { return SameName(p.name, parameter.name); });
      if (taken) return std::nullopt;
      at = close + 1;
      // A name needs a type letter after it; without this check the read below would go past the
      // end of the view.
      if (at == signature.size()) return std::nullopt;
    }
    if (!IsTypeLetter(signature[at])) return std::nullopt;
    parameter.type = signature[at++];
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

FittedCall FitArguments(std::string_view function, const std::vector<Parameter>& parameters, const AVSValue& args,
                        const char* const* argNames) {
  CallFitter fitter(function, parameters);
  if (!args.IsArray()) {
    // A single value stands for a call with one argument and an undefined one for a call with
    // none, which still goes through Finish so that missing required parameters are reported.
    if (args.Defined()) fitter.Place(0, args, argNames ? argNames[0] : nullptr);
    return fitter.Finish();
  }
  for (int i = 0; i < args.ArraySize(); ++i) {
    // `argNames`, when given, needs an entry for each element of the array, null for the
    // positional ones.
    if (!fitter.Place(i, args[i], argNames ? argNames[i] : nullptr)) break;
  }
  return fitter.Finish();
}

}  // namespace cutweave
