// Calls checked against a registered signature: argument order, optional and named arguments, types and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pattern_clip.h"
#include "host/script_environment.h"
#include "host/signature.h"

namespace cutweave {
namespace {

// One letter-and-value token per element, "-" for an undefined one.
std::string Describe(const AVSValue& value) {
  if (value.IsClip()) return "clip";
  if (value.IsString()) return std::string("'") + value.AsString() + "'";
  // The int test comes before the float one because IsFloat in the AviSynth interface also accepts
  // an int; the other order would print 2 as "2.0f".
  if (value.IsInt()) return std::to_string(value.AsInt());
  if (value.IsBool()) return value.AsBool() ? "true" : "false";
  // std::to_string writes six decimals, so the first three characters of "2.000000" give the token
  // "2.0f".
  if (value.IsFloat()) return std::to_string(value.AsFloat()).substr(0, 3) + "f";
  return value.Defined() ? "array" : "-";
}

std::string DescribeAll(const AVSValue& array) {
  std::string text;
  // The space goes before every element but the first, and undefined elements still print "-", so
  // the text shows the full length of the argument array.
  for (int i = 0; i < array.ArraySize(); ++i) text += (i ? " " : "") + Describe(array[i]);
  return text;
}

// Answers with the description of its arguments, kept by the environment.
AVSValue Echo(AVSValue args, void*, IScriptEnvironment* env) { return env->SaveString(DescribeAll(args).c_str()); }

// One call and its single expected text. Run returns callback output and error messages alike as a
// string, so both kinds of case fit one table.
struct CallCase {
  const char* title;
  const char* function;
  std::vector<AVSValue> positional;
  std::vector<NamedArgument> named;
  const char* expected;  // the callback's arguments, or the script error
};

class SignatureTest : public ::testing::Test {
 protected:
  SignatureTest() {
    // Four required parameters and two optional ones. Both optional ones are ints, so a value put
    // into the wrong slot is not caught by its type and must show in the order of the output.
    env_.AddFunction("Probe", "sscc[skipcost]i[mergecost]i", Echo, nullptr);
    env_.AddFunction("Numbers", "[ratio]f[flag]b", Echo, nullptr);
  }

  std::string Run(const char* function, const std::vector<AVSValue>& positional,
                  const std::vector<NamedArgument>& named) {
    // Invoke takes one flat list of values and a parallel list of names in which null marks a
    // positional value. Four positional values and mergecost=7 become five values with the names
    // null, null, null, null, "mergecost".
    std::vector<AVSValue> values = positional;
    std::vector<const char*> names(positional.size(), nullptr);
    for (const auto& argument : named) {
      values.push_back(argument.value);
      // The name itself may be null, which places a positional value after a named one; the
      // "positional after named" case depends on this.
      names.push_back(argument.name);
    }
    try {
      return env_.Invoke(function, ArrayOf(values), names.data()).AsString();
    } catch (const AvisynthError& error) {
      return error.msg;
    } catch (const IScriptEnvironment::NotFound&) {
      // An unknown function raises a type of its own, so it gets a text that cannot be confused
      // with a script error's message.
      return "(not found)";
    }
  }

  ScriptEnvironment env_;
  PClip clip_ = MakePatternClip({}, 1);
};

TEST_F(SignatureTest, FitsCallsToTheSignatureOrRefusesThemByName) {
  // Argument numbers in the expected messages count from 1 in signature order: mergecost is
  // argument 6 even when it is the fifth value of the call. The positional-after-named message
  // differs, as its 2 is the place within the call.
  const CallCase cases[] = {
      {"required only", "Probe", {"a", "b", clip_, clip_}, {}, "'a' 'b' clip clip - -"},
      {"all positional", "Probe", {"a", "b", clip_, clip_, 1, 2}, {}, "'a' 'b' clip clip 1 2"},
      {"second optional by name", "Probe", {"a", "b", clip_, clip_}, {{"mergecost", 7}}, "'a' 'b' clip clip - 7"},
      {"names in any order", "Probe", {"a", "b", clip_, clip_}, {{"mergecost", 7}, {"skipcost", 0}}, "'a' 'b' clip clip 0 7"},
      {"names ignore case", "Probe", {"a", "b", clip_, clip_}, {{"SkipCost", -3}}, "'a' 'b' clip clip -3 -"},
      {"undefined counts as left out", "Probe", {"a", "b", clip_, clip_}, {{"skipcost", AVSValue()}}, "'a' 'b' clip clip - -"},
      {"missing clip", "Probe", {"a", "b", clip_}, {}, "Probe: argument 4 (a clip) is required but missing."},
      {"nothing at all", "Probe", {}, {}, "Probe: argument 1 (a string) is required but missing."},
      {"wrong type", "Probe", {"a", "b", 3, clip_}, {}, "Probe: argument 3 must be a clip, not an int."},
      {"string for int", "Probe", {"a", "b", clip_, clip_, "20"}, {},
       "Probe: argument 5 (\"skipcost\") must be an int, not a string."},
      {"wrong type by name", "Probe", {"a", "b", clip_, clip_}, {{"mergecost", clip_}},
       "Probe: argument 6 (\"mergecost\") must be an int, not a clip."},
      {"unknown name", "Probe", {"a", "b", clip_, clip_}, {{"cost", 1}}, "Probe has no argument named \"cost\"."},
      {"given twice", "Probe", {"a", "b", clip_, clip_, 1}, {{"skipcost", 2}},
       "Probe: argument 5 (\"skipcost\") is given twice."},
      {"too many", "Probe", {"a", "b", clip_, clip_, 1, 2, 3}, {}, "Probe takes at most 6 arguments."},
      {"required by name", "Probe", {"a", "b", clip_}, {{"clip", clip_}}, "Probe has no argument named \"clip\"."},
      {"positional after named", "Probe", {}, {{"skipcost", 1}, {nullptr, "a"}},
       "Probe: positional argument 2 follows a named one."},
      {"floats take ints", "Numbers", {}, {{"ratio", 2}}, "2.0f -"},
      {"bools", "Numbers", {}, {{"flag", true}}, "- true"},
      {"bool is no int", "Numbers", {}, {{"flag", 1}}, "Numbers: argument 2 (\"flag\") must be a bool, not an int."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(Run(c.function, c.positional, c.named), c.expected);
  }
}

TEST_F(SignatureTest, FunctionNamesIgnoreCaseAndUnknownOnesAreNotFound) {
  EXPECT_TRUE(env_.FunctionExists("probe"));
  // "Prob" is a prefix of a registered name, so a lookup that compared only the given length would
  // wrongly find it.
  EXPECT_FALSE(env_.FunctionExists("Prob"));
  EXPECT_STREQ(Call(env_, "PROBE", {"a", "b", clip_, clip_}).AsString(), "'a' 'b' clip clip - -");
  EXPECT_EQ(Run("Nope", {}, {}), "(not found)");
}

TEST_F(SignatureTest, ASingleValueIsOneArgumentAndAnUndefinedOneIsNone) {
  env_.AddFunction("One", "[text]s", Echo, nullptr);
  EXPECT_STREQ(env_.Invoke("One", AVSValue("x")).AsString(), "'x'");
  // An undefined value passed in place of an array counts as an empty argument list, so the
  // optional parameter is left out and prints "-".
  EXPECT_STREQ(env_.Invoke("One", AVSValue()).AsString(), "-");
}

TEST(ParseSignature, ReadsTypeLettersAndOptionalNames) {
  const auto parameters = ParseSignature("sscc[skipcost]i[mergecost]i");
  ASSERT_TRUE(parameters);
  std::string shape;
  // Each parameter becomes "?" if optional, then its name, then its type letter. Required ones
  // have an empty name, so "s" stands alone while skipcost of type i reads "?skipcosti".
  for (const auto& p : *parameters) shape += std::string(p.optional ? "?" : "") + p.name + p.type + " ";
  EXPECT_EQ(shape, "s s c c ?skipcosti ?mergecosti ");
  // An empty signature is valid and describes a function without parameters, so the result must
  // hold a value, if only an empty list.
  EXPECT_TRUE(ParseSignature(""));
}

TEST(ParseSignature, RefusesMalformedSignatures) {
  // In order: an unknown type letter, a bracket left open, an empty name, a name without a type, a
  // name left open without a type, a repeated name, one repeated in other case, and an unknown
  // letter after a name. Names are matched without regard to case, so "a" and "A" would be
  // ambiguous.
  for (const char* bad : {"x", "s[", "[]i", "[a]", "[a", "[a]i[a]s", "[a]i[A]i", "[a]x"}) {
    EXPECT_FALSE(ParseSignature(bad)) << bad;
  }
  ScriptEnvironment env;
  try {
    env.AddFunction("Broken", "[gain", Echo, nullptr);
    FAIL() << "a malformed signature was accepted";
  } catch (const AvisynthError& error) {
    EXPECT_STREQ(error.msg, "The signature \"[gain\" of the function Broken is malformed.");
  }
  // The refused registration must leave nothing behind that a later call could find.
  EXPECT_FALSE(env.FunctionExists("Broken"));
}

}  // namespace
}  // namespace cutweave
