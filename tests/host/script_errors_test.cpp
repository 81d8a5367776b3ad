// Script errors: formatted messages that outlive their call, and exceptions escaping callbacks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/script_environment.h"

namespace cutweave {
namespace {

// Checks that script errors carry formatted text that stays readable after the throwing call has
// ended, with several threads raising them too, and that exceptions leave callbacks with their
// type and text intact. CaughtMessage raises an error through the environment and returns only the
// raw message pointer, so the exception object is gone by the time a test reads the text. Every
// test therefore keeps its ScriptEnvironment in scope until the last comparison.
const char* CaughtMessage(ScriptEnvironment& env, int number) {
  try {
    env.ThrowError("Error %d of %s: %.2f%%", number, "the test", 12.5);
  } catch (const AvisynthError& error) {
    return error.msg;
  }
  return nullptr;
}

TEST(ScriptErrors, MessagesAreFormattedAndOutliveTheirCall) {
  ScriptEnvironment env;
  std::vector<const char*> messages;
  for (int i = 0; i < 1000; ++i) messages.push_back(CaughtMessage(env, i));
  // Reading starts only after all 1000 errors were raised, so a buffer reused by later calls would
  // show a wrong number in the earlier entries.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_STREQ(messages[static_cast<std::size_t>(i)], ("Error " + std::to_string(i) + " of the test: 12.50%").c_str());
  }
}

TEST(ScriptErrors, LongMessagesAreKeptWhole) {
  ScriptEnvironment env;
  const std::string path(5000, 'x');
  try {
    env.ThrowError("Cannot read \"%s\".", path.c_str());
  } catch (const AvisynthError& error) {
    EXPECT_EQ(std::string(error.msg), "Cannot read \"" + path + "\".");
  }
}

TEST(ScriptErrors, ThreadsMayRaiseErrorsAtOnce) {
  ScriptEnvironment env;
  // The outer vector gets its size before the threads start and each thread appends only to its
  // own inner one, so env is the only object under concurrent use.
  std::vector<std::vector<const char*>> messages(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // The numbers differ between threads (thread 3 uses 3000 to 3499), so a message mixed up
      // between two threads fails the comparison.
      for (int i = 0; i < 500; ++i) messages[static_cast<std::size_t>(t)].push_back(CaughtMessage(env, t * 1000 + i));
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 500; ++i) {
      ASSERT_STREQ(messages[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)],
                   ("Error " + std::to_string(t * 1000 + i) + " of the test: 12.50%").c_str());
    }
  }
}

TEST(ScriptErrors, SaveStringCopiesTheTextOrItsStart) {
  ScriptEnvironment env;
  std::string text = "Cutweave plugin";
  const char* whole = env.SaveString(text.c_str());
  const char* start = env.SaveString(text.c_str(), 8);
  const char* beyond = env.SaveString("ab", 10);  // a length past the end stops at the terminator
  // Overwrites the text at the same length, so a saved pointer into the original buffer would now
  // read question marks.
  text.assign(text.size(), '?');
  EXPECT_STREQ(whole, "Cutweave plugin");
  EXPECT_STREQ(start, "Cutweave");
  EXPECT_STREQ(beyond, "ab");
  EXPECT_STREQ(env.SaveString(nullptr), "");
}

AVSValue ThrowStandard(AVSValue args, void*, IScriptEnvironment*) { throw std::out_of_range(args[0].AsString()); }
AVSValue ThrowScriptError(AVSValue args, void*, IScriptEnvironment* env) {
  env->ThrowError("%s failed.", args[0].AsString());
  return {};  // not reached: an override of ThrowError need not be marked as never returning
}

TEST(ScriptErrors, ExceptionsFromCallbacksReachTheCallerUnchanged) {
  ScriptEnvironment env;
  env.AddFunction("Standard", "s", ThrowStandard, nullptr);
  env.AddFunction("Scripted", "s", ThrowScriptError, nullptr);
  try {
    Call(env, "Standard", {"invalid vector<T> subscript"});
    FAIL() << "nothing was thrown";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
  }
  try {
    Call(env, "Scripted", {"Reading"});
    FAIL() << "nothing was thrown";
  } catch (const AvisynthError& error) {
    EXPECT_STREQ(error.msg, "Reading failed.");
  }
}

}  // namespace
}  // namespace cutweave
