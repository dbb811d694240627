#pragma once
// Command-line options: each command lists the ones it takes, and one parser turns its arguments
// into positional arguments and option values, or a usage error.

#include <cstring>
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

// The long name of an option, without its leading dashes. Each command names its options once, as
// constants of this type, and defines and looks them up only through those: a misspelt name is a
// compile error rather than an option that is never found.
class OptionName {
public:
    explicit constexpr OptionName(const char* text) : text_(text) {}
    constexpr const char* text() const { return text_; }
    bool operator==(const OptionName& other) const { return std::strcmp(text_, other.text_) == 0; }
    bool operator!=(const OptionName& other) const { return !(*this == other); }

private:
    const char* text_;
};

struct OptionDefinition {
    OptionName longName;
    char shortName;  // 0 when there is none
    OptionValue value;
    OptionSpelling spelling = OptionSpelling::doubleDash;
};

// The option as a user writes it: "--title", "-Werror".
std::string spelledName(const OptionDefinition& definition);

// Whether an argument is the option by itself, by its long name or its short one.
bool namesOption(const std::string& argument, const OptionDefinition& definition);

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // by long name; a flag holds ""

    bool has(OptionName name) const { return options.count(name.text()) != 0; }
    std::optional<std::string> value(OptionName name) const;
};

// Options may come before or after the positional arguments, as "--name value", "--name=value",
// "-x value" or "-xvalue"; "--" ends the options. An option given twice is an error, and an
// unknown one names the known option closest to it.
Result<ParsedArguments, Failure> parseArguments(const std::vector<std::string>& arguments,
                                                const std::vector<OptionDefinition>& definitions);

// -h, --help: every command takes it, before or after its other arguments.
constexpr OptionDefinition helpOption = {OptionName{"help"}, 'h', OptionValue::none};

// Whether the arguments ask for help rather than for the command's work.
bool asksForHelp(const std::vector<std::string>& arguments);

}  // namespace lectern::cli
