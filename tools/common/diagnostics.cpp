// Printing failures, warnings and usage errors in the tools' one style.
#include "tools/common/diagnostics.h"

#include <new>
#include <stdexcept>

#include "tools/common/progress_line.h"

namespace cutweave {

namespace {

// The wipe is empty unless err is a terminal, so redirected output holds no control bytes. Only
// the message goes through Sentence, so a label such as "warning: " keeps its small letter and the
// capital follows it.
void PrintLine(std::FILE* err, std::string_view tool, std::string_view label, std::string_view message) {
  const std::string_view wipe = LineWipe(err);
  const std::string sentence = Sentence(std::string(message));
  // The views need not end in a zero byte, hence a length with each pointer.
  std::fprintf(err, "%.*s%.*s: %.*s%s\n", static_cast<int>(wipe.size()), wipe.data(), static_cast<int>(tool.size()),
               tool.data(), static_cast<int>(label.size()), label.data(), sentence.c_str());
}

}  // namespace

std::string FailureMessage(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr || dynamic_cast<const std::length_error*>(&error) != nullptr)
    return "There is not enough memory for this run: the inputs need more than the system gives the program.";
  return error.what();
}

void PrintFailure(std::FILE* err, std::string_view tool, std::string_view message) {
  PrintLine(err, tool, "", message);
}

void PrintWarning(std::FILE* err, std::string_view tool, std::string_view message) {
  PrintLine(err, tool, "warning: ", message);
}

int PrintUsageError(std::FILE* err, std::string_view tool, std::string_view message, std::string_view synopsis) {
  PrintFailure(err, tool, message);
  // The synopsis is written as given, so it must bring its own line end.
  std::fprintf(err, "%.*s", static_cast<int>(synopsis.size()), synopsis.data());
  return ExitUsage;
}

std::string Sentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  if (!text.empty() && text.back() != '.' && text.back() != '?') text += '.';
  return text;
}

}  // namespace cutweave
