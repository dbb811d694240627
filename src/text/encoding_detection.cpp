// Encoding detection: the byte order marks, UTF-8, our check for code page 437, then libuchardet.

#include "text/encoding_detection.h"

#include <uchardet.h>

#include <array>
#include <memory>
#include <type_traits>

#include "text/prepared_document.h"
#include "text/utf8_text.h"

namespace lectern {
namespace {

bool isAsciiLetter(uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool isHigh(uint8_t byte) { return byte >= 0x80; }

// Code page 437 is told by what only it makes of a text: an accented letter of 80h to A5h inside
// a Latin word, where cp1252 has a sign (its quotes and dashes, which touch words, say nothing either
// way, nor do the bytes that are letters in both), and a row of three or more of one box-drawing
// or block character, which no word of any script has. A byte beside a Latin letter that code page
// 437 has no letter for (Latin-1's lower-case letters, say) speaks against it.
bool touchesWordsIn1252(uint8_t byte) {
    switch (byte) {
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x8A:
    case 0x8B:
    case 0x8C:
    case 0x8E:
    case 0x91:
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x96:
    case 0x97:
    case 0x9A:
    case 0x9B:
    case 0x9C:
    case 0x9E:
    case 0x9F:
        return true;
    default:
        return false;
    }
}

bool isLetterIn437(uint8_t byte) { return (byte >= 0x80 && byte <= 0xA5) || byte == 0xE1; }
bool isBoxOrBlockIn437(uint8_t byte) { return byte >= 0xB0 && byte <= 0xDF; }

bool readsAsCodePage437(const std::vector<uint8_t>& file) {
    size_t for437 = 0;
    size_t against437 = 0;
    for (size_t index = 0; index < file.size(); ++index) {
        uint8_t byte = file[index];
        if (!isHigh(byte))
            continue;
        bool besideLetter = (index > 0 && isAsciiLetter(file[index - 1])) ||
                            (index + 1 < file.size() && isAsciiLetter(file[index + 1]));
        if (besideLetter && isLetterIn437(byte) && !touchesWordsIn1252(byte))
            ++for437;
        else if (besideLetter && !isLetterIn437(byte))
            ++against437;
        if (isBoxOrBlockIn437(byte) && index + 2 < file.size() && file[index + 1] == byte && file[index + 2] == byte)
            ++for437;
    }
    return for437 > 0 && against437 * 10 <= for437;
}

// The East Asian sets, whose characters take two bytes or more.
bool isMultiByteSet(const std::string& name) {
    for (const char* prefix : {"SHIFT_JIS", "EUC-", "GB18030", "BIG5", "ISO-2022-", "UHC", "CP949", "HZ-GB"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::string detectorGuess(const std::vector<uint8_t>& file) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(file.data()), file.size()) != 0)
        return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? name : "";
}

// The Western sets, most specific first: where one of them reads the file exactly as the guess
// does, it is the better name (libuchardet takes cp1252's quotes for cp1250, whose are the same).
constexpr std::array<const char*, 3> westernSets = {"WINDOWS-1252", "ISO-8859-15", "ISO-8859-1"};

std::string preferredName(const std::vector<uint8_t>& file, const std::string& guess) {
    for (const char* western : westernSets)
        if (guess == western)
            return guess;
    std::optional<std::vector<uint8_t>> asGuessed = inUtf8(file, guess);
    if (!asGuessed)
        return {};
    for (const char* western : westernSets)
        if (inUtf8(file, western) == asGuessed)
            return western;
    return guess;
}

struct KnownSet {
    const char* iconvName;
    const char* title;
    const char* option;
};

constexpr KnownSet knownSets[] = {
    {"CP437", "code page 437, the PC's character set", "cp437"},
    {"ISO-8859-1", "Latin-1 (ISO-8859-1)", "latin1"},
    {"ISO-8859-15", "Latin-9 (ISO-8859-15)", "latin9"},
    {"WINDOWS-1252", "Windows Western (cp1252)", "cp1252"},
    {"WINDOWS-1250", "Windows Central European (cp1250)", "cp1250"},
    {"WINDOWS-1251", "Windows Cyrillic (cp1251)", "cp1251"},
    {"IBM866", "DOS Cyrillic (cp866)", "cp866"},
    {"KOI8-R", "Russian KOI8-R", "koi8-r"},
    {"ISO-8859-7", "Greek (ISO-8859-7)", "iso-8859-7"},
};

const KnownSet* knownSet(const std::string& characterSet) {
    for (const KnownSet& set : knownSets)
        if (characterSet == set.iconvName)
            return &set;
    return nullptr;
}

}  // namespace

DetectedEncoding detectEncoding(const std::vector<uint8_t>& file) {
    if (file.size() >= 2 && ((file[0] == 0xFF && file[1] == 0xFE) || (file[0] == 0xFE && file[1] == 0xFF)))
        return DetectedEncoding{DetectedKind::utf16, "UTF-16"};
    if (isUtf8BeyondAscii(file.data(), file.size()))
        return DetectedEncoding{DetectedKind::utf8, {}};
    bool anyHigh = false;
    for (uint8_t byte : file)
        anyHigh = anyHigh || isHigh(byte);
    if (!anyHigh)
        return DetectedEncoding{DetectedKind::ascii, {}};
    // A multi-byte set's trail bytes are ASCII letters as often as not, which the check for code
    // page 437 would take for words: libuchardet's word on those sets goes first.
    std::string guess = detectorGuess(file);
    if (!isMultiByteSet(guess) && readsAsCodePage437(file))
        return DetectedEncoding{DetectedKind::codePage437, {}};
    if (guess.empty() || guess == "ASCII" || guess == "UTF-8" || !knowsCharacterSet(guess))
        return DetectedEncoding{DetectedKind::unknown, {}};
    std::string name = preferredName(file, guess);
    if (name.empty())
        return DetectedEncoding{DetectedKind::unknown, {}};
    return DetectedEncoding{DetectedKind::characterSet, name};
}

std::string characterSetTitle(const std::string& characterSet) {
    const KnownSet* set = knownSet(characterSet);
    return set ? set->title : characterSet;
}

std::string encodingOptionFor(const std::string& characterSet) {
    const KnownSet* set = knownSet(characterSet);
    return set ? set->option : characterSet;
}

}  // namespace lectern
