// Preparing a document: line ends first (they are ASCII in both encodings), then each line decoded,
// converted and tab-expanded on its own.

#include "text/prepared_document.h"

#include <iconv.h>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "base/hex_text.h"
#include "image/builder.h"
#include "text/encoding_detection.h"
#include "text/overstrike.h"
#include "text/pc_code_page.h"
#include "text/plain_text.h"
#include "text/scripts.h"
#include "text/stand_in_characters.h"
#include "text/tab_expansion.h"
#include "text/utf8_text.h"

namespace lectern {
namespace {

// A document goes from raw bytes to lines of code page bytes, each byte with the source column it
// came from. prepareDocument settles the encoding, turns a named character set into UTF-8 as a
// whole, and hands the bytes to a Preparer, which converts line by line and collects faults as it
// goes. Diagnostics are made only after the last line, since their counts and their grouping by
// script need the whole text. codePageTextOf does the character conversion alone, for a single
// string, and shares the fault messages.
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t tabByte = 0x09;
constexpr uint8_t backspaceByte = 0x08;
constexpr uint8_t replacementByte = '?';

// A byte that iconv could not convert from a named character set is passed on as this byte, which
// UTF-8 never holds, so that it is reported where it stands.
constexpr uint8_t unconvertedByte = 0xFF;

enum class FaultKind : uint8_t { notUtf8, notInCharacterSet, noPlace, lineEnd, standIn };

// Characters that could not be converted, one entry for each different one: where it first occurs
// and how often.
struct Fault {
    FaultKind kind = FaultKind::noPlace;
    char32_t value = 0;  // the character, or the byte that is not UTF-8
    SourcePosition first;
    size_t count = 0;
};

// The last character of what hexText gives is cut off, as this notation takes bare digits.
std::string uPlus(char32_t codePoint) {
    std::string digits = hexText(codePoint, codePoint > 0xFFFF ? 6 : 4);
    return "U+" + digits.substr(0, digits.size() - 1);
}

bool isCombiningMark(char32_t codePoint) { return codePoint >= 0x0300 && codePoint <= 0x036F; }

// The character set's name is used only for notInCharacterSet, so a caller that cannot meet that
// kind leaves it out. For notUtf8 the value is a byte and is shown in hex, not as a character.
std::string faultText(const Fault& fault, Unconvertible unconvertible, DosCodePage page,
                      const std::string& characterSet = {}) {
    const std::string codePageName = codePageTitle(page);
    bool replaced = unconvertible == Unconvertible::replace;
    std::string character;
    appendUtf8(character, fault.value);
    std::string text;
    switch (fault.kind) {
    case FaultKind::standIn: {
        std::optional<std::string_view> standIn = standInFor(fault.value);
        std::string shown(standIn.value_or(""));
        // Quoting the stand-in would make """ of a double quote.
        if (shown == " ")
            shown = "a space";
        text = "\"" + character + "\" (" + uPlus(fault.value) + ") is not in " + codePageName + ", so " +
               (shown.empty() ? std::string("it is left out") : "it shows as " + shown + " instead");
        break;
    }
    case FaultKind::notInCharacterSet:
        text = "the text is not " + characterSet + " here: iconv has no character for a byte";
        text += replaced ? ", which shows as \"?\""
                         : "; give the character set it is in with --encoding, or --replace to show \"?\"";
        break;
    case FaultKind::notUtf8:
        text = "the byte " + hexByte(static_cast<uint8_t>(fault.value)) + " is not UTF-8";
        text += replaced ? " and shows as \"?\"" : "; if the document is in code page 437, give --encoding cp437";
        break;
    case FaultKind::noPlace:
        text = "\"" + character + "\" (" + uPlus(fault.value) + ") has no place in " + codePageName;
        if (isCombiningMark(fault.value))
            text += "; it is an accent on its own: write the letter and its accent as one character (NFC)";
        text += replaced ? ", so it shows as \"?\"" : "; write it another way, or give --replace to show \"?\" for it";
        break;
    case FaultKind::lineEnd:
        text = "\"" + character + "\" (" + uPlus(fault.value) +
               ") is the PC's symbol for a byte that ends a line, so a document cannot show it";
        text += replaced ? "; it shows as \"?\"" : "; write it another way, or give --replace to show \"?\" for it";
        break;
    }
    // The position shown is the first occurrence, so it is taken off the count: 2 gives "1 more
    // time" and 3 gives "2 more times".
    if (fault.count > 1)
        text +=
            " (and " + std::to_string(fault.count - 1) + " more time" + (fault.count > 2 ? "s" : "") + " further on)";
    return text;
}

// How an automatic reading came to code page 437, for its note.
enum class CodePageGuess : uint8_t { none, detected, fallback };

// Made for one run: the line number, the faults and the document build up in the members and are
// not reset. The converter and the options are held by reference and must outlive the object.
class Preparer {
public:
    Preparer(const PcCodePage& converter, const PreparationOptions& chosen,
             CodePageGuess codePageGuess = CodePageGuess::none)
        : codePage(converter), options(chosen), guess(codePageGuess) {}

    Preparation run(const std::vector<uint8_t>& file) {
        std::vector<uint8_t> text = normaliseLineEnds(file);
        encoding = options.encoding;
        guessedCodePage = guess != CodePageGuess::none;
        size_t lineStart = 0;
        // Lines are cut at each CR, and the byte after it is skipped unread as its LF, so the loop
        // depends on normaliseLineEnds ending every line, the last included, with CR LF. For "ab",
        // CR, LF, CR, LF the first line has length 2, lineStart moves to 4, and the second line
        // has length 0.
        for (size_t position = 0; position < text.size(); ++position) {
            if (text[position] != carriageReturn)
                continue;
            addLine(&text[lineStart], position - lineStart);
            ++position;  // its LF
            lineStart = position + 1;
        }
        Preparation preparation;
        // The lines are complete here; what follows reads only the counters, the faults and the
        // options.
        preparation.document = std::move(document);
        preparation.document.encoding = encoding;
        preparation.document.characterSet = options.characterSet;
        preparation.document.codePage = options.codePage;
        Severity severity = options.unconvertible == Unconvertible::replace ? Severity::warning : Severity::error;
        if (firstHighByte)
            preparation.diagnostics.push_back(
                Diagnostic{Severity::note, firstHighByte->position, guessNote(*firstHighByte)});
        if (droppedBackspaces > 0)
            preparation.diagnostics.push_back(
                Diagnostic{Severity::note, firstDroppedBackspace, droppedBackspacesNote()});
        // The totals for each script are gathered before any fault is reported, because the
        // summary stands at the script's first character and must already count the later ones.
        std::map<std::string, ScriptFaults> scripts = faultsByScript();
        for (const Fault& fault : faults) {
            if (fault.kind == FaultKind::noPlace) {
                std::string script = scriptOf(fault.value);
                // faultsByScript went through the same faults, so the script is already in the map
                // and nothing is inserted.
                ScriptFaults& ofScript = scripts[script];
                // Two or more different characters of one script give one summary with the full
                // severity, then a note for each of them. Three different letters thus make one
                // error and three notes. A character that is alone in its script goes on to
                // faultText below, which carries its own advice.
                if (ofScript.characters.size() > 1) {
                    if (!ofScript.said) {
                        preparation.diagnostics.push_back(
                            Diagnostic{severity, fault.first, scriptSummary(script, ofScript)});
                        ofScript.said = true;
                    }
                    preparation.diagnostics.push_back(
                        Diagnostic{Severity::note, fault.first, characterNote(fault, script)});
                    continue;
                }
            }
            Severity weight = fault.kind == FaultKind::standIn ? Severity::note : severity;
            preparation.diagnostics.push_back(Diagnostic{
                weight, fault.first, faultText(fault, options.unconvertible, options.codePage, options.characterSet)});
        }
        return preparation;
    }

private:
    // The characters of one script that the code page has no place for.
    struct ScriptFaults {
        std::vector<char32_t> characters;  // each different one
        size_t count = 0;                  // how often they occur together
        bool said = false;
    };

    // Faults are already one for each different character, so the lists hold no duplicates, while
    // count adds up every occurrence: one letter found 5 times and another found twice make 2
    // characters and a count of 7.
    std::map<std::string, ScriptFaults> faultsByScript() const {
        std::map<std::string, ScriptFaults> scripts;
        for (const Fault& fault : faults) {
            if (fault.kind != FaultKind::noPlace)
                continue;
            ScriptFaults& ofScript = scripts[scriptOf(fault.value)];
            ofScript.characters.push_back(fault.value);
            ofScript.count += fault.count;
        }
        return scripts;
    }

    // A text in another language is said once for each of its scripts, with the code page that
    // holds it, rather than once for each of its letters.
    std::string scriptSummary(const std::string& script, const ScriptFaults& ofScript) const {
        // Called only for two or more different characters, so the plural wording fits.
        bool replaced = options.unconvertible == Unconvertible::replace;
        std::string text = script + ": " + std::to_string(ofScript.count) + " characters (" +
                           std::to_string(ofScript.characters.size()) + " different ones) have no place in " +
                           codePageTitle(options.codePage);
        if (replaced)
            text += ", so they show as \"?\"";
        std::optional<DosCodePage> holding = pageHoldingAll(ofScript.characters);
        // With a page to suggest, the advice is to change the page; without one, it is to rewrite
        // the characters. Giving --replace is offered in both cases unless it is already on.
        if (holding)
            return text + "; try --code-page " + std::to_string(factsOf(*holding).number) +
                   (replaced ? std::string() : ", or give --replace to show \"?\" for them");
        text += "; no DOS code page that lectern builds for holds them";
        return text + (replaced ? std::string() : ": write them another way, or give --replace to show \"?\" for them");
    }

    // Said alike for every character, so that the list folds; the summary has the counts.
    std::string characterNote(const Fault& fault, const std::string& script) const {
        std::string character;
        appendUtf8(character, fault.value);
        return "\"" + character + "\" (" + uPlus(fault.value) + ", " + script + ") has no place in " +
               codePageTitle(options.codePage);
    }

    // The first of the other code pages that has a place for every one of the characters.
    std::optional<DosCodePage> pageHoldingAll(const std::vector<char32_t>& characters) const {
        // Each candidate is opened in full, with its whole table, so this is costly; it runs once
        // for each script that gets a summary. A page that this system's iconv cannot open is
        // passed over, and so is not suggested.
        for (const DosCodePageFacts& facts : dosCodePages) {
            if (facts.page == options.codePage)
                continue;
            Result<PcCodePage> other = PcCodePage::open(facts.page);
            if (!other)
                continue;
            bool holdsAll = std::all_of(characters.begin(), characters.end(),
                                        [&](char32_t codePoint) { return !other.value().byteOf(codePoint).isError(); });
            if (holdsAll)
                return facts.page;
        }
        return std::nullopt;
    }

    // The steps have a fixed order. Overstrikes are folded while a tab is still one cell, since
    // foldOverstrikes takes the cells that share a column for one character of the file, and
    // expanding a tab first could make such a run. The line number goes up first, so that faults
    // found in the line carry its number, counted from 1.
    void addLine(const uint8_t* bytes, size_t length) {
        ++lineNumber;
        std::vector<LineCell> cells =
            encoding == Encoding::codePage437 ? byteCells(bytes, length) : decodeUtf8Line(bytes, length);
        if (options.form == TextForm::plain)
            cells = plainCells(cells);
        if (options.tabWidth)
            cells = expandTabs(cells, *options.tabWidth);
        // Recorded before the bytes are added, so that the text's size is the line's start. The
        // length is that of the converted line, without its CR LF.
        document.lines.push_back(TextLine{document.text.size(), cells.size()});
        for (const LineCell& cell : cells) {
            document.text.push_back(cell.byte);
            document.sourceColumns.push_back(cell.sourceColumn);
        }
        // The line end is placed one column after the last character: a line whose last cell came
        // from column 2 has its CR and LF at column 3. An empty line has them at column 1. They
        // get an entry each, so that sourceColumns stays as long as the text and one offset serves
        // both.
        uint32_t endColumn = cells.empty() ? 1 : cells.back().sourceColumn + 1;
        for (uint8_t lineEnd : {carriageReturn, lineFeed}) {
            document.text.push_back(lineEnd);
            document.sourceColumns.push_back(endColumn);
        }
    }

    // Overstrikes folded into faces, and the faces and tildes written as the viewer's markup.
    std::vector<LineCell> plainCells(const std::vector<LineCell>& cells) {
        OverstruckLine folded = foldOverstrikes(cells);
        // Tested before the count is added to, as a count of zero is what tells that no earlier
        // line dropped a backspace.
        if (folded.firstDroppedColumn && droppedBackspaces == 0)
            firstDroppedBackspace = SourcePosition{lineNumber, *folded.firstDroppedColumn};
        droppedBackspaces += folded.droppedBackspaces;
        return plainTextCells(folded.cells, faceColoursOn(options.windowAttribute));
    }

    std::string droppedBackspacesNote() const {
        std::string count =
            droppedBackspaces == 1 ? std::string("a backspace") : std::to_string(droppedBackspaces) + " backspaces";
        return count + " that made no bold or underlined letter " + (droppedBackspaces == 1 ? "is" : "are") +
               " left out (a letter struck over with itself shows bold, one struck over with \"_\" underlined)";
    }

    // The bytes are kept as they are, with no lookup in the code page, so this reading suits only
    // an image in code page 437; prepareDocument sends the other pages through UTF-8.
    std::vector<LineCell> byteCells(const uint8_t* bytes, size_t length) {
        std::vector<LineCell> cells;
        for (size_t index = 0; index < length; ++index) {
            uint32_t column = static_cast<uint32_t>(index + 1);
            // Remembered only when the encoding was guessed: a code page that the user named needs
            // no note.
            if (guessedCodePage && !firstHighByte && bytes[index] >= 0x80)
                firstHighByte = HighByte{bytes[index], SourcePosition{lineNumber, column}};
            cells.push_back(LineCell{bytes[index], column, bytes[index] == tabByte, bytes[index] == backspaceByte});
        }
        return cells;
    }

    // A byte from 80h up in a file that is not UTF-8: the first one, which the note shows.
    struct HighByte {
        uint8_t byte = 0;
        SourcePosition position;
    };

    // The glyph of the first high byte is shown so that the reader can judge the guess by a
    // character they know. The two wordings differ in whether detection recognised code page 437
    // or merely found nothing else.
    std::string guessNote(const HighByte& high) const {
        std::string glyph;
        appendUtf8(glyph, codePage.codePointOf(high.byte));
        if (guess == CodePageGuess::detected)
            return "the file is not UTF-8 and reads as code page 437, the PC's character set (the byte " +
                   hexByte(high.byte) + " here is \"" + glyph +
                   "\"), so it is taken as that; if it is in another one, give --encoding latin1, cp1252, latin9 "
                   "or any character set iconv knows, or --encoding cp437 to say it is code page 437";
        return "the file is not UTF-8, so it is taken as code page 437, the PC's character set (the byte " +
               hexByte(high.byte) + " here shows as \"" + glyph +
               "\"); if it is Latin-1 or Windows text, give --encoding latin1 or --encoding cp1252 (any "
               "character set iconv knows), or --encoding cp437 to say it is code page 437";
    }

    std::vector<LineCell> decodeUtf8Line(const uint8_t* bytes, size_t length) {
        std::vector<LineCell> cells;
        uint32_t column = 0;
        for (size_t position = 0; position < length;) {
            DecodedCharacter character = decodeUtf8(bytes + position, length - position);
            position += character.length;
            // Left out before the column is counted, so the first real character is still in
            // column 1. Further on in the text the same character is converted like the others.
            if (character.valid && character.codePoint == byteOrderMark && lineNumber == 1 && column == 0)
                continue;  // it marks the file as UTF-8 and is no character of the text
            ++column;
            if (!character.valid) {
                // FFh marks a byte that iconv refused only when the text came through
                // convertedToUtf8. In a file read directly as UTF-8 it is simply a byte that is
                // not UTF-8.
                bool unconverted = encoding == Encoding::named && bytes[position - 1] == unconvertedByte;
                noteFault(unconverted ? FaultKind::notInCharacterSet : FaultKind::notUtf8, bytes[position - 1], column,
                          cells);
                continue;
            }
            Result<uint8_t, CharacterFault> byte = codePage.byteOf(character.codePoint);
            if (byte) {
                cells.push_back(LineCell{byte.value(), column, character.codePoint == tabByte,
                                         character.codePoint == backspaceByte});
                continue;
            }
            if (std::optional<std::string_view> standIn = standInFor(character.codePoint)) {
                countFault(FaultKind::standIn, character.codePoint, column);
                for (char replacement : *standIn)
                    cells.push_back(LineCell{static_cast<uint8_t>(replacement), column, false, false});
                continue;
            }
            FaultKind kind = byte.error() == CharacterFault::lineEnd ? FaultKind::lineEnd : FaultKind::noPlace;
            noteFault(kind, character.codePoint, column, cells);
        }
        return cells;
    }

    // The question mark is put in whether or not replacement was asked for; the option changes
    // only the severity and wording of the diagnostic.
    void noteFault(FaultKind kind, char32_t value, uint32_t column, std::vector<LineCell>& cells) {
        countFault(kind, value, column);
        cells.push_back(LineCell{replacementByte, column, false, false});
    }

    void countFault(FaultKind kind, char32_t value, uint32_t column) {
        auto key = std::make_pair(static_cast<int>(kind), static_cast<uint32_t>(value));
        auto known = faultIndex.find(key);
        if (known == faultIndex.end()) {
            faultIndex.emplace(key, faults.size());
            faults.push_back(Fault{kind, value, SourcePosition{lineNumber, column}, 1});
        } else {
            ++faults[known->second].count;
        }
    }

    const PcCodePage& codePage;
    const PreparationOptions& options;
    CodePageGuess guess = CodePageGuess::none;
    Encoding encoding = Encoding::codePage437;
    bool guessedCodePage = false;  // auto mode found no UTF-8
    std::optional<HighByte> firstHighByte;
    size_t droppedBackspaces = 0;
    SourcePosition firstDroppedBackspace;
    PreparedDocument document;
    uint32_t lineNumber = 0;
    std::vector<Fault> faults;
    // Holds indexes into faults rather than pointers, which would dangle when the vector grows.
    std::map<std::pair<int, uint32_t>, size_t> faultIndex;
};

const iconv_t failedDescriptor = reinterpret_cast<iconv_t>(-1);  // what iconv_open gives when it fails

using Descriptor = std::unique_ptr<void, void (*)(void*)>;

// The null result needs a deleter as well, because the deleter's type is a function pointer and it
// has no default; it is never called.
Descriptor openToUtf8(const std::string& characterSet) {
    iconv_t descriptor = iconv_open("UTF-8", characterSet.c_str());
    if (descriptor == failedDescriptor)
        return Descriptor(nullptr, [](void*) {});
    return Descriptor(descriptor, [](void* open) { iconv_close(static_cast<iconv_t>(open)); });
}

// The file in UTF-8. A byte that iconv cannot convert becomes unconvertedByte, and conversion goes on
// after it; a sequence cut off at the end of the file likewise.
std::vector<uint8_t> convertedToUtf8(void* descriptor, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> converted;
    std::vector<char> input(file.begin(), file.end());
    char* inPointer = input.data();
    size_t inLeft = input.size();
    std::array<char, 4096> buffer{};
    while (inLeft > 0) {
        char* outPointer = buffer.data();
        size_t outLeft = buffer.size();
        size_t result = iconv(static_cast<iconv_t>(descriptor), &inPointer, &inLeft, &outPointer, &outLeft);
        converted.insert(converted.end(), buffer.data(), outPointer);
        // E2BIG only means that the buffer is full: the next pass goes on with an empty one. With
        // other errors iconv stops at the byte it cannot use, so one byte is marked and stepped
        // over, which also guarantees that the loop ends. An a, a refused byte and a b become 61h
        // FFh 62h; what was converted before the error is added first, so the mark stands in its
        // place.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            converted.push_back(unconvertedByte);
            ++inPointer;
            --inLeft;
        }
    }
    return converted;
}

}  // namespace

// The descriptor is opened just for the answer and closed again at once.
bool knowsCharacterSet(const std::string& name) { return openToUtf8(name) != nullptr; }

// Empty only when iconv does not know the set. Bytes that it cannot convert do not make this fail;
// they are in the result as FFh.
std::optional<std::vector<uint8_t>> inUtf8(const std::vector<uint8_t>& file, const std::string& characterSet) {
    Descriptor descriptor = openToUtf8(characterSet);
    if (!descriptor)
        return std::nullopt;
    return convertedToUtf8(descriptor.get(), file);
}

SourcePosition PreparedDocument::positionOf(size_t offset) const {
    auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                  [](size_t wanted, const TextLine& line) { return wanted < line.start; });
    uint32_t line = static_cast<uint32_t>(after - lines.begin());
    return SourcePosition{line, offset < sourceColumns.size() ? sourceColumns[offset] : 1};
}

namespace {

// Where the first byte from 80h up stands in a file of an 8-bit set, one character a byte.
SourcePosition firstHighBytePosition(const std::vector<uint8_t>& file) {
    SourcePosition position{1, 1};
    for (size_t index = 0; index < file.size(); ++index) {
        uint8_t byte = file[index];
        if (byte >= 0x80)
            return position;
        bool lineEnd =
            byte == lineFeed || (byte == carriageReturn && !(index + 1 < file.size() && file[index + 1] == lineFeed));
        position = lineEnd ? SourcePosition{position.line + 1, 1}
                           : SourcePosition{position.line, position.column + (byte == carriageReturn ? 0 : 1)};
    }
    return position;
}

// The file must hold a byte from 80h up, since the search for it has no other end.
std::string detectedSetNote(const std::vector<uint8_t>& file, const std::string& characterSet) {
    size_t offset = 0;
    while (file[offset] < 0x80)
        ++offset;
    // A character of a multi-byte set is more than its first byte: then the byte alone is named.
    std::string shown;
    std::optional<std::vector<uint8_t>> converted = inUtf8({file[offset]}, characterSet);
    if (converted && !converted->empty() && isUtf8BeyondAscii(converted->data(), converted->size()))
        shown = " here is \"" + std::string(converted->begin(), converted->end()) + "\"";
    // The set just detected is left out of the suggestions, as naming it would change nothing.
    std::string others;
    for (const char* option : {"latin1", "cp1252", "latin9", "cp437"})
        if (encodingOptionFor(characterSet) != option)
            others += std::string(others.empty() ? "" : ", ") + option;
    return "the file is not UTF-8 and reads as " + characterSetTitle(characterSet) + " (the byte " +
           hexByte(file[offset]) + shown +
           "), so it is taken as that; if it is in another character set, give --encoding " + others +
           " or any that iconv knows";
}

}  // namespace

// A failure comes back as an Error only when iconv lacks the image's code page or the named
// character set. Trouble with single characters is reported in the diagnostics, and the document
// is still complete, so the caller has to look at their severity.
Result<Preparation> prepareDocument(const std::vector<uint8_t>& file, const PreparationOptions& options) {
    PcCodePage codePage = TRY(PcCodePage::open(options.codePage));
    // A copy, because detection fills in the encoding and the character set. The Preparer refers
    // to it, so it has to last until run returns.
    PreparationOptions reading = options;
    std::optional<Diagnostic> detectionNote;
    if (options.encoding == Encoding::automatic) {
        DetectedEncoding detected = detectEncoding(file);
        switch (detected.kind) {
        // No note is needed: ASCII bytes read the same in UTF-8 and in code page 437.
        case DetectedKind::ascii:
            reading.encoding = Encoding::codePage437;
            break;
        case DetectedKind::utf8:
            reading.encoding = Encoding::utf8;
            break;
        case DetectedKind::codePage437:
        case DetectedKind::unknown:
            reading.encoding = Encoding::codePage437;
            // Image and text share the page here, so the bytes need no conversion, and the
            // Preparer writes the note itself because it knows the position and glyph of the first
            // high byte.
            if (reading.codePage == DosCodePage::cp437)
                return Preparer(codePage, reading,
                                detected.kind == DetectedKind::codePage437 ? CodePageGuess::detected
                                                                           : CodePageGuess::fallback)
                    .run(file);
            // Converted to the image's code page below, as any other set is.
            detectionNote = Diagnostic{Severity::note, firstHighBytePosition(file),
                                       detectedSetNote(file, factsOf(DosCodePage::cp437).iconvName)};
            break;
        case DetectedKind::characterSet: {
            detectionNote =
                Diagnostic{Severity::note, firstHighBytePosition(file), detectedSetNote(file, detected.characterSet)};
            // A detected set is handled as UTF-16 is from here on; only the note sets them apart.
            [[fallthrough]];
        }
        case DetectedKind::utf16:
            reading.encoding = Encoding::named;
            reading.characterSet = detected.characterSet;
            break;
        }
    }
    // Code page 437 bytes for an image of another code page are converted as any other set is.
    if (reading.encoding == Encoding::codePage437 && reading.codePage != DosCodePage::cp437) {
        reading.encoding = Encoding::named;
        reading.characterSet = factsOf(DosCodePage::cp437).iconvName;
    }
    // What remains is UTF-8, or code page 437 for an image in that same page; neither needs iconv
    // on the whole file.
    if (reading.encoding != Encoding::named)
        return Preparer(codePage, reading).run(file);
    Descriptor descriptor = openToUtf8(reading.characterSet);
    if (!descriptor)
        return Error{"this system's iconv does not know the character set '" + reading.characterSet + "'"};
    Preparation preparation = Preparer(codePage, reading).run(convertedToUtf8(descriptor.get(), file));
    // Put in front so that the reader learns how the file was read before the faults which may
    // come from that reading. Its position was taken from the file's own bytes, before conversion.
    if (detectionNote)
        preparation.diagnostics.insert(preparation.diagnostics.begin(), *detectionNote);
    return preparation;
}

Result<std::string> codePageTextOf(const std::string& text, Unconvertible unconvertible, DosCodePage page) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (!isUtf8BeyondAscii(bytes, text.size())) {
        // Bytes from 80h up that are not UTF-8 are code page 437's, which only that page shows.
        bool ascii = std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<uint8_t>(byte) < 0x80; });
        // Returned untouched and without opening iconv, so an ASCII text works even where iconv
        // lacks the page.
        if (ascii || page == DosCodePage::cp437)
            return text;
        return Error{"the text is not UTF-8, and only UTF-8 can be converted to " + codePageTitle(page)};
    }
    PcCodePage codePage = TRY(PcCodePage::open(page));
    std::string converted;
    for (size_t position = 0; position < text.size();) {
        // The result is not tested for being valid, as the loop relies on isUtf8BeyondAscii having
        // accepted the whole text.
        DecodedCharacter character = decodeUtf8(bytes + position, text.size() - position);
        position += character.length;
        Result<uint8_t, CharacterFault> byte = codePage.byteOf(character.codePoint);
        if (byte) {
            converted.push_back(static_cast<char>(byte.value()));
            continue;
        }
        if (std::optional<std::string_view> standIn = standInFor(character.codePoint)) {
            converted += *standIn;
            continue;
        }
        // The count is 1, so that the message gets no ending about further occurrences.
        Fault fault{byte.error() == CharacterFault::lineEnd ? FaultKind::lineEnd : FaultKind::noPlace,
                    character.codePoint,
                    {},
                    1};
        if (unconvertible == Unconvertible::refuse)
            return Error{faultText(fault, unconvertible, page)};
        converted.push_back(static_cast<char>(replacementByte));
    }
    return converted;
}

}  // namespace lectern
