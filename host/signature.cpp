// Parsing of parameter signatures and the checks a call must pass before its callback runs.
#include "host/signature.h"

#include <algorithm>
#include <cctype>

namespace cutweave {
namespace {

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

class CallFitter {
 public:
  CallFitter(std::string_view functionName, const std::vector<Parameter>& signature)
      : function(functionName), parameters(signature), slots(signature.size()), filled(signature.size(), false) {}

  // Places argument `position`; returns false after recording an error.
  bool Place(int position, const AVSValue& value, const char* name) {
    if (name == nullptr) return PlacePositional(position, value);
    seenNamed = true;
    const auto match = std::ranges::find_if(parameters, [&](const Parameter& p) {
      return !p.name.empty() && SameName(p.name, name);
    });
    if (match == parameters.end()) return Fail(std::string(function) + " has no argument named \"" + name + "\".");
    return Fill(static_cast<std::size_t>(match - parameters.begin()), value);
  }

  FittedCall Finish() {
    if (!error.empty()) return {{}, error};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (!parameters[i].optional && !slots[i].Defined())
        return {{}, std::string(function) + ": " + ArgumentLabel(parameters, i) + " (" +
                                TypeWithArticle(parameters[i].type) + ") is required but missing."};
    }
    return {std::move(slots), {}};
  }

  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }

 private:
  bool PlacePositional(int position, const AVSValue& value) {
    if (seenNamed)
      return Fail(std::string(function) + ": positional argument " + std::to_string(position + 1) +
                  " follows a named one.");
    if (static_cast<std::size_t>(position) >= parameters.size())
      return Fail(std::string(function) + " takes at most " + std::to_string(parameters.size()) + " arguments.");
    return Fill(static_cast<std::size_t>(position), value);
  }

  bool Fill(std::size_t index, const AVSValue& value) {
    if (filled[index]) return Fail(std::string(function) + ": " + ArgumentLabel(parameters, index) + " is given twice.");
    filled[index] = true;
    if (!value.Defined()) return true;
    const char type = parameters[index].type;
    if (!HasType(value, type))
      return Fail(std::string(function) + ": " + ArgumentLabel(parameters, index) + " must be " +
                  TypeWithArticle(type) + ", not " + ValueTypeWithArticle(value) + ".");
    slots[index] = type == 'f' ? AVSValue(value.AsFloat()) : value;
    return true;
  }

  std::string_view function;
  const std::vector<Parameter>& parameters;
  std::vector<AVSValue> slots;
  std::vector<bool> filled;
  bool seenNamed = false;
  std::string error;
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
      parameter.name = std::string(signature.substr(at + 1, close - at - 1));
      parameter.optional = true;
      const bool taken = std::ranges::any_of(parameters, [&](const Parameter& p) { return SameName(p.name, parameter.name); });
      if (taken) return std::nullopt;
      at = close + 1;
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
    if (args.Defined()) fitter.Place(0, args, argNames ? argNames[0] : nullptr);
    return fitter.Finish();
  }
  for (int i = 0; i < args.ArraySize(); ++i) {
    if (!fitter.Place(i, args[i], argNames ? argNames[i] : nullptr)) break;
  }
  return fitter.Finish();
}

}  // namespace cutweave
