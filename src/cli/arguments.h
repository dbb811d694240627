#pragma once
// Command-line options: each command lists the ones it takes, and one parser turns its arguments
// into positional arguments and option values, or a usage error.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace lectern::cli {

enum class OptionValue : bool { none, required };

// How the long name is written: "--name" as a rule, "-name" for those that compilers spell so
// ("-Werror").
enum class OptionSpelling : bool { doubleDash, singleDash };

struct OptionDefinition {
    const char* longName;  // without the leading dashes
    char shortName;        // 0 when there is none
    OptionValue value;
    OptionSpelling spelling = OptionSpelling::doubleDash;
};

// The option as a user writes it: "--title", "-Werror".
std::string spelledName(const OptionDefinition& definition);

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // by long name; a flag holds ""

    bool has(const std::string& longName) const { return options.count(longName) != 0; }
    std::optional<std::string> value(const std::string& longName) const;
};

// Options may come before or after the positional arguments, as "--name value", "--name=value",
// "-x value" or "-xvalue"; "--" ends the options. An option given twice is an error, and an
// unknown one names the known option closest to it.
Result<ParsedArguments, Failure> parseArguments(const std::vector<std::string>& arguments,
                                                const std::vector<OptionDefinition>& definitions);

// Whether the arguments ask for help rather than for the command's work.
bool asksForHelp(const std::vector<std::string>& arguments);

}  // namespace lectern::cli
