// Parsing a command's arguments against its option table.

#include "cli/arguments.h"

namespace lectern::cli {
namespace {

const OptionSpec* findLong(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs)
        if (name == spec.longName)
            return &spec;
    return nullptr;
}

const OptionSpec* findShort(const std::vector<OptionSpec>& specs, char name) {
    for (const OptionSpec& spec : specs)
        if (spec.shortName != 0 && spec.shortName == name)
            return &spec;
    return nullptr;
}

}  // namespace

std::optional<std::string> ParsedArguments::value(const std::string& longName) const {
    auto found = options.find(longName);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

Result<ParsedArguments, Failure> parseArguments(const std::vector<std::string>& arguments,
                                                const std::vector<OptionSpec>& specs) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::optional<std::string> attached;
        if (argument[1] == '-') {
            std::string name = argument.substr(2);
            size_t equals = name.find('=');
            if (equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name.resize(equals);
            }
            spec = findLong(specs, name);
        } else if (argument.size() == 2) {
            spec = findShort(specs, argument[1]);
        }
        if (spec == nullptr)
            return wrongUsage("unknown option '" + argument + "'");
        const std::string displayName = std::string("--") + spec->longName;
        if (parsed.has(spec->longName))
            return wrongUsage("option '" + displayName + "' is given twice");
        if (spec->value == OptionValue::none) {
            if (attached)
                return wrongUsage("option '" + displayName + "' takes no value");
            parsed.options[spec->longName] = std::string();
            continue;
        }
        if (!attached) {
            if (index + 1 >= arguments.size())
                return wrongUsage("option '" + displayName + "' needs a value");
            attached = arguments[++index];
        }
        parsed.options[spec->longName] = *attached;
    }
    return parsed;
}

bool asksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--help" || argument == "-h")
            return true;
    }
    return false;
}

}  // namespace lectern::cli
