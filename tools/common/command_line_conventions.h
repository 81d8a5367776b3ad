// What every tool's command line answers the same way: --version, and a
// suggestion for an option or subcommand that is misspelt.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutweave {

// "TOOL VERSION", the one line --version prints.
std::string VersionLine(std::string_view tool);

// Adds --version to `app` (parsing it throws CLI::CallForVersion, whose
// what() is VersionLine(tool)), and lays its help out so that every name
// stands at least two spaces from its description, as the man pages, made
// from the help, need.
void FollowConventions(CLI::App& app, std::string_view tool);

// The candidate closest to `given` by edit distance (a swap of two
// neighbouring characters counting as one edit), if it is close enough to be
// what was meant. Leading dashes and an "=VALUE" are not compared.
std::optional<std::string> ClosestName(std::string_view given, const std::vector<std::string>& candidates);

// "--GIVEN is no option; did you mean --NAME?", or "\"GIVEN\" is no
// subcommand; did you mean NAME?", for the first argument that `app` left
// unparsed and that is close to a name, or "" when none is: the names of its
// options, of the options of the subcommands given, and of its subcommands
// are the candidates.
std::string SuggestionFor(const CLI::App& app);

// The message for a command line `app` refused with `error`: the suggestion
// for a misspelt name first, since it is most likely the cause of the rest;
// then the error, unless it only complained of the misspelt option and of a
// value given to it, which the suggestion already accounts for.
std::string UsageErrorMessage(const CLI::App& app, const CLI::Error& error);

// The short usage a usage error ends with, made from `app`'s options so that
// it names every one: "usage: TOOL --REQUIRED TYPE [--OPTION TYPE] [--FLAG]
// POSITIONAL..." in the order they were added, --help and --version left
// out, wrapped before `width` columns, then "Run \"TOOL --help\" for more.".
std::string UsageSynopsis(const CLI::App& app, std::size_t width = 100);

}  // namespace cutweave
