// How a tool tells the user of failures, warnings and usage errors: one line each on standard error.
#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace cutweave {

// The tools' exit statuses besides 0.
inline constexpr int ExitFailure = 1;  // the run failed; the message says why
inline constexpr int ExitUsage = 2;    // the command line cannot be run

// "TOOL: MESSAGE" on a line of its own, in place of a progress line that a
// terminal may show. MESSAGE is a sentence naming the file or value at fault;
// one from elsewhere (a library's) is made one: a capital, a full stop.
void PrintFailure(std::FILE* err, std::string_view tool, std::string_view message);

// "TOOL: warning: MESSAGE", likewise.
void PrintWarning(std::FILE* err, std::string_view tool, std::string_view message);

// "TOOL: MESSAGE" and then the synopsis; returns ExitUsage.
int PrintUsageError(std::FILE* err, std::string_view tool, std::string_view message, std::string_view synopsis);

// What a tool says of a failure that ends its run: the exception's own
// sentence, or for running out of memory (std::bad_alloc, std::length_error,
// whose texts are the library's, "std::bad_alloc", "vector::reserve") a
// sentence in the tool's words.
std::string FailureMessage(const std::exception& error);

// `text` as a sentence: with a capital and a full stop (unless it asks), which the messages
// of the command-line library and of FFmpeg lack.
std::string Sentence(std::string text);

}  // namespace cutweave
