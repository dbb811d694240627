// DOS names: eight characters, a dot and three, in upper case on the disk; lower case is the same
// name. A longer name copied to a DOS disk only shows up under a shortened alias.

#include "cli/dos_file_name.h"

#include <cctype>

#include "platform/pc/file_system.h"

namespace lectern::cli {
namespace {

constexpr size_t longestBaseName = 8;
constexpr size_t aliasStemLength = 6;  // before the "~1" of a shortened name

// A character DOS allows in names that the reader can also type at any DOS prompt: the bytes beyond
// ASCII depend on the machine's code page.
bool isTypableNameCharacter(char character) {
    return static_cast<unsigned char>(character) < 0x80 && pc::isDosNameCharacter(character);
}

std::string upperCase(std::string text) {
    for (char& character : text)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return text;
}

// The name DOS would most likely show for a long or odd name: the first six characters it can hold,
// "~1", and the extension.
std::string shortenedName(const std::string& base, const std::string& extension) {
    std::string stem;
    for (char character : base)
        if (isTypableNameCharacter(character) && stem.size() < aliasStemLength)
            stem += character;
    return upperCase(stem) + "~1." + upperCase(extension);
}

std::string firstBadCharacter(const std::string& base) {
    for (char character : base) {
        if (isTypableNameCharacter(character))
            continue;
        if (character == ' ')
            return "a blank";
        if (static_cast<unsigned char>(character) >= 0x80)
            return "characters beyond ASCII";
        return std::string("\"") + character + "\"";
    }
    return std::string();
}

}  // namespace

std::optional<std::string> dosProgramNameFault(const std::string& fileName) {
    size_t dot = fileName.find_last_of('.');
    std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    std::string upperExtension = upperCase(extension);
    if (upperExtension != "EXE" && upperExtension != "COM")
        return "DOS starts only programs whose names end in .EXE or .COM, so the reader cannot run \"" + fileName +
               "\" as it is; name it " + (base.empty() ? std::string("PROGRAM") : base) + ".EXE";
    if (base.empty())
        return "the name has nothing before its dot, and DOS cannot run it; name it, for example, PROGRAM." +
               upperExtension;
    std::string badCharacter = firstBadCharacter(base);
    if (!badCharacter.empty())
        return "DOS names cannot hold " + badCharacter +
               ", so under DOS the program shows up with a shortened name "
               "such as " +
               shortenedName(base, extension) +
               " that the reader has to guess; use only letters, digits "
               "and - _";
    if (base.size() > longestBaseName)
        return "DOS names have at most 8 characters before the dot, and \"" + base + "\" has " +
               std::to_string(base.size()) + ", so under DOS the program shows up with a shortened name such as " +
               shortenedName(base, extension) + " that the reader has to guess; shorten it to 8 characters";
    return std::nullopt;
}

}  // namespace lectern::cli
