// --version and the suggestion for a misspelt option.
#include "tools/common/command_line_conventions.h"

#include <algorithm>
#include <cstddef>

namespace cutweave {
namespace {

std::string_view BareName(std::string_view text) {
  text = text.substr(0, text.find('='));
  while (text.starts_with('-')) text.remove_prefix(1);
  return text;
}

// Optimal string alignment distance: insertions, deletions, substitutions
// and swaps of neighbours, each one edit.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Short names leave little room: one edit in up to four characters, two in
// up to eight, three beyond; so "--fps" is not taken for "--map".
std::size_t Tolerance(std::size_t length) { return length <= 4 ? 1 : length <= 8 ? 2 : 3; }

void AddOptionNames(const CLI::App& app, std::vector<std::string>& names) {
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
}

struct Misspelling {
  std::string given;  // without any "=VALUE"
  std::string meant;
  bool option = false;
  std::size_t position = 0;  // among app.remaining(true)
  std::size_t words = 1;     // the misspelt option's value, given apart, is taken as its own
};

std::optional<Misspelling> FirstMisspelling(const CLI::App& app) {
  std::vector<std::string> optionNames, subcommandNames;
  AddOptionNames(app, optionNames);
  for (const CLI::App* subcommand : app.get_subcommands()) AddOptionNames(*subcommand, optionNames);
  for (const CLI::App* subcommand : app.get_subcommands([](const CLI::App*) { return true; }))
    subcommandNames.push_back(subcommand->get_name());
  // An option's value may stand first among what is left, so every word is tried.
  const std::vector<std::string> remaining = app.remaining(true);
  for (std::size_t i = 0; i < remaining.size(); ++i) {
    const std::string& given = remaining[i];
    const bool option = given.starts_with('-');
    const std::optional<std::string> closest = ClosestName(given, option ? optionNames : subcommandNames);
    if (!closest || *closest == given) continue;
    Misspelling misspelling{given.substr(0, given.find('=')), *closest, option, i, 1};
    // The word after an option that took no "=VALUE" is its value when the
    // option meant takes one; CLI11 lists it among the unexpected arguments.
    const CLI::Option* meant = option ? app.get_option_no_throw(*closest) : nullptr;
    for (const CLI::App* subcommand : app.get_subcommands())
      if (meant == nullptr) meant = subcommand->get_option_no_throw(*closest);
    if (option && given.find('=') == std::string::npos && meant != nullptr && meant->get_type_size() > 0 &&
        i + 1 < remaining.size() && !remaining[i + 1].starts_with('-'))
      misspelling.words = 2;
    return misspelling;
  }
  return std::nullopt;
}

// "--name TYPE", or "--name" for a flag; a positional by its name alone. The
// type stops before the description of its checks, which the help shows.
std::string UsageWord(const CLI::Option& option) {
  if (option.get_lnames().empty()) return option.get_name();
  const std::string word = "--" + option.get_lnames().front();
  const std::string type = option.get_type_name();
  return type.empty() ? word : word + " " + type.substr(0, type.find(':'));
}

}  // namespace

std::string VersionLine(std::string_view tool) { return std::string(tool) + " " + CUTWEAVE_VERSION; }

void FollowConventions(CLI::App& app, std::string_view tool) {
  app.set_version_flag("--version", VersionLine(tool), "Print the version and exit");
  app.get_formatter()->column_width(34);
}

std::optional<std::string> ClosestName(std::string_view given, const std::vector<std::string>& candidates) {
  const std::string_view bare = BareName(given);
  if (bare.empty()) return std::nullopt;
  std::optional<std::string> best;
  std::size_t bestDistance = Tolerance(bare.size()) + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = EditDistance(bare, BareName(candidate));
    if (distance < bestDistance) bestDistance = distance, best = candidate;
  }
  return best;
}

std::string SuggestionFor(const CLI::App& app) {
  const std::optional<Misspelling> misspelling = FirstMisspelling(app);
  if (!misspelling) return "";
  // A subcommand is quoted so that the sentence does not start it with a capital.
  return (misspelling->option ? misspelling->given + " is no option" : "\"" + misspelling->given + "\" is no subcommand") +
         "; did you mean " + misspelling->meant + "?";
}

std::string UsageErrorMessage(const CLI::App& app, const CLI::Error& error) {
  std::string message = error.what();
  if (!message.empty() && message.back() != '.') message += '.';
  const std::optional<Misspelling> misspelling = FirstMisspelling(app);
  if (!misspelling) return message;
  const std::string suggestion = SuggestionFor(app);
  if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr) return suggestion + " " + message;
  std::vector<std::string> others = app.remaining(true);
  others.erase(others.begin() + static_cast<std::ptrdiff_t>(misspelling->position),
               others.begin() + static_cast<std::ptrdiff_t>(misspelling->position + misspelling->words));
  if (others.empty()) return suggestion;
  std::string list;
  for (const std::string& other : others) list += " " + other;
  return suggestion + (others.size() == 1 ? " This argument was not expected:" : " These arguments were not expected:") +
         list + ".";
}

std::string UsageSynopsis(const CLI::App& app, std::size_t width) {
  std::vector<std::string> words;
  std::string positionals;  // kept on one line
  for (const CLI::Option* option : app.get_options()) {
    if (option == app.get_help_ptr() || option == app.get_version_ptr()) continue;
    if (option->get_lnames().empty())
      positionals += (positionals.empty() ? "" : " ") + UsageWord(*option);
    else
      words.push_back(option->get_required() ? UsageWord(*option) : "[" + UsageWord(*option) + "]");
  }
  if (!positionals.empty()) words.push_back(positionals);
  const std::string start = "usage: " + app.get_name();
  const std::string indent(start.size(), ' ');
  std::string text = start;
  std::size_t lineLength = text.size();
  for (const std::string& word : words) {
    if (lineLength + 1 + word.size() > width && lineLength > indent.size()) {
      text += "\n" + indent;
      lineLength = indent.size();
    }
    text += " " + word;
    lineLength += 1 + word.size();
  }
  return text + "\nRun \"" + app.get_name() + " --help\" for more.\n";
}

}  // namespace cutweave
