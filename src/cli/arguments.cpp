// Parsing a command's arguments against its option table.

#include "cli/arguments.h"

#include "base/nearest_name.h"

namespace lectern::cli {
namespace {

// Matches the dashes as well as the name, so "--Werror" does not find an option spelled "-Werror".
// The pointer returned leads into the caller's table and holds only while that vector is
// unchanged; null means no match.
const OptionDefinition* findLong(const std::vector<OptionDefinition>& definitions, const std::string& name,
                                 OptionSpelling spelling) {
    for (const OptionDefinition& definition : definitions)
        if (definition.spelling == spelling && name == definition.longName.text())
            return &definition;
    return nullptr;
}

Failure unknownOption(const std::string& argument, const std::vector<OptionDefinition>& definitions) {
    // Without an '=' find gives npos, and substr then takes the whole argument.
    std::string name = argument.substr(0, argument.find('='));
    std::vector<std::string> known;
    // The candidates carry their dashes because name still has its own. "--titel" has 7
    // characters, so closestName allows 7 / 3 = 2 edits, and the swapped letters cost one:
    // "--title" is suggested.
    for (const OptionDefinition& definition : definitions)
        known.push_back(spelledName(definition));
    std::string fault = "unknown option '" + name + "'";
    if (std::optional<std::string> closest = closestName(name, known))
        fault += "; did you mean '" + *closest + "'?";
    return wrongUsage(fault);
}

const OptionDefinition* findShort(const std::vector<OptionDefinition>& definitions, char name) {
    // The test for 0 keeps an option without a short letter from ever matching.
    for (const OptionDefinition& definition : definitions)
        if (definition.shortName != 0 && definition.shortName == name)
            return &definition;
    return nullptr;
}

}  // namespace

std::string spelledName(const OptionDefinition& definition) {
    return (definition.spelling == OptionSpelling::singleDash ? "-" : "--") + std::string(definition.longName.text());
}

bool namesOption(const std::string& argument, const OptionDefinition& definition) {
    // The whole argument must match, so "--help=x" and "-hx" do not count.
    return argument == spelledName(definition) ||
           (definition.shortName != 0 && argument == std::string{'-', definition.shortName});
}

std::optional<std::string> ParsedArguments::value(OptionName name) const {
    // A flag that was given comes back as an empty string, and only an option that was not given
    // as nullopt.
    auto found = options.find(name.text());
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
        // A lone "-" is shorter than two characters and so stays positional, which lets it name
        // standard input.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
            continue;
        }
        // Only the first "--" is swallowed; a later one is positional, since optionsEnded is
        // tested before it.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionDefinition* definition = nullptr;
        std::optional<std::string> attached;
        if (argument[1] == '-') {
            std::string name = argument.substr(2);
            size_t equals = name.find('=');
            // The first '=' splits, so "--title=a=b" gives "a=b". "--title=" attaches an empty
            // value, which still counts as one and does not take the next argument.
            if (equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name.resize(equals);
            }
            definition = findLong(definitions, name, OptionSpelling::doubleDash);
        } else if ((definition = findLong(definitions, argument.substr(1), OptionSpelling::singleDash)) == nullptr) {
            // Short letters come second, or "-Werror" could be read as a letter W with the value
            // "error".
            definition = findShort(definitions, argument[1]);
            if (definition != nullptr && argument.size() > 2) {
                // Flags cannot be run together: "-vw" is unknown, while "-oA.EXE" attaches
                // "A.EXE".
                if (definition->value == OptionValue::none)
                    definition = nullptr;
                else
                    attached = argument.substr(2);
            }
        }
        if (definition == nullptr)
            return unknownOption(argument, definitions);
        const std::string displayName = spelledName(*definition);
        // Values are kept by long name, so "-o A --output B" is caught as a repeat too.
        if (parsed.has(definition->longName))
            return wrongUsage("option '" + displayName + "' is given twice");
        if (definition->value == OptionValue::none) {
            if (attached)
                return wrongUsage("option '" + displayName + "' takes no value");
            parsed.options[definition->longName.text()] = std::string();
            continue;
        }
        if (!attached) {
            if (index + 1 >= arguments.size())
                return wrongUsage("option '" + displayName + "' needs a value");
            // The next argument is taken whatever it looks like, even with a leading dash, and the
            // increment keeps the loop from reading it again.
            attached = arguments[++index];
        }
        parsed.options[definition->longName.text()] = *attached;
    }
    return parsed;
}

bool asksForHelp(const std::vector<std::string>& arguments) {
    // Works on the raw arguments, so help is found even when the rest would not parse. After "--"
    // the words are positional and no longer ask for it.
    for (const std::string& argument : arguments) {
        if (argument == "--")
            return false;
        if (namesOption(argument, helpOption))
            return true;
    }
    return false;
}

}  // namespace lectern::cli
