// Parsing a command's arguments against its option table.

#include "cli/arguments.h"

namespace lectern::cli {
namespace {

const OptionDefinition* findLong(const std::vector<OptionDefinition>& definitions, const std::string& name) {
    for (const OptionDefinition& definition : definitions)
        if (name == definition.longName)
            return &definition;
    return nullptr;
}

const OptionDefinition* findShort(const std::vector<OptionDefinition>& definitions, char name) {
    for (const OptionDefinition& definition : definitions)
        if (definition.shortName != 0 && definition.shortName == name)
            return &definition;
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
                                                const std::vector<OptionDefinition>& definitions) {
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
        const OptionDefinition* definition = nullptr;
        std::optional<std::string> attached;
        if (argument[1] == '-') {
            std::string name = argument.substr(2);
            size_t equals = name.find('=');
            if (equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name.resize(equals);
            }
            definition = findLong(definitions, name);
        } else if (argument.size() == 2) {
            definition = findShort(definitions, argument[1]);
        }
        if (definition == nullptr)
            return wrongUsage("unknown option '" + argument + "'");
        const std::string displayName = std::string("--") + definition->longName;
        if (parsed.has(definition->longName))
            return wrongUsage("option '" + displayName + "' is given twice");
        if (definition->value == OptionValue::none) {
            if (attached)
                return wrongUsage("option '" + displayName + "' takes no value");
            parsed.options[definition->longName] = std::string();
            continue;
        }
        if (!attached) {
            if (index + 1 >= arguments.size())
                return wrongUsage("option '" + displayName + "' needs a value");
            attached = arguments[++index];
        }
        parsed.options[definition->longName] = *attached;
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
