// Reading what lectern build is asked to make: options, defaults, the document and its notice.

#include "cli/build_request.h"

#include <algorithm>
#include <cctype>

#include "base/hex_text.h"
#include "cli/build_options.h"
#include "cli/build_settings.h"
#include "cli/dos_file_name.h"
#include "image/embedded_fixed_part.h"
#include "platform/pc/file_system.h"
#include "text/encoding_detection.h"
#include "text/lint.h"
#include "text/utf8_text.h"

namespace lectern::cli {
namespace {

// Turns the parsed options of a build into a BuildRequest, and later turns lint results, builder
// notes and build errors into findings or a Failure. readBuildRequest leads: it checks the
// options, converts option text to the image's code page, and then reads the document and, if one
// is named, the notice. The order matters, since the settings supply the window attribute that
// preparing the document needs, and the code page must be checked before any text is converted to
// it. Findings gather in the request as each step runs, while TRY leaves at the first failure and
// the half-filled request is dropped.
const std::vector<OptionDefinition> documentAndSettingOptions = {
    outputFileOption,
    {buildOption::title, 0, OptionValue::required},
    {buildOption::notice, 0, OptionValue::required},
    replaceOutputOption,
    {buildOption::encoding, 0, OptionValue::required},
    {buildOption::plain, 0, OptionValue::none},
    {buildOption::markup, 0, OptionValue::none},
    {buildOption::replace, 0, OptionValue::none},
    {buildOption::tabs, 0, OptionValue::required},
    {buildOption::codePage, 0, OptionValue::required},
    {buildOption::colour, 0, OptionValue::required},
    {buildOption::directVideo, 0, OptionValue::none},
    {buildOption::restrictKeys, 0, OptionValue::none},
    {buildOption::autoScroll, 0, OptionValue::required},
    {buildOption::bookmark, 0, OptionValue::required},
    {buildOption::search, 0, OptionValue::required},
    {buildOption::column, 0, OptionValue::required},
    {buildOption::saveAs, 0, OptionValue::required},
    {buildOption::footer, 0, OptionValue::required},
    {buildOption::insertMode, 0, OptionValue::none},
};

// Those and the options of the report.
std::vector<OptionDefinition> allBuildOptions() {
    // Copies a namespace-scope vector, so buildOptionDefinitions, which calls this on first use,
    // must not be called from another file's static initialiser, where that vector may not be
    // built yet.
    std::vector<OptionDefinition> options = documentAndSettingOptions;
    // Both calls must refer to the same container, as insert needs a matching pair of iterators.
    options.insert(options.end(), reportOptionDefinitions().begin(), reportOptionDefinitions().end());
    return options;
}

// A UTF-8 character takes at most four bytes for the one byte it becomes, so a larger file cannot fit.
constexpr size_t utf8BytesPerCharacter = 4;
constexpr size_t largestNoticeFile = 64 * 1024;  // only five short lines are used

// Only '/' separates directories. "docs/manual.txt" gives "manual.txt", a path without a slash is
// returned whole, and one that ends in a slash gives an empty name.
std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the extension starts in a path, or its end when the file name has none.
size_t extensionStart(const std::string& path) {
    // For "docs/manual.txt", 15 characters less the 10 of the name puts the name at 5, and the dot
    // at 11 lies beyond it.
    size_t nameStart = path.size() - fileNameOf(path).size();
    size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a directory, as in "docs.v2/manual", and a dot that begins
    // the name, as in ".profile", is part of the name. Neither starts an extension.
    if (dot == std::string::npos || dot <= nameStart)
        return path.size();
    return dot;
}

// Standard input has no path to put a file beside, so it gets a fixed name in the current
// directory.
std::string defaultOutputPath(const std::string& documentPath) {
    return documentPath == standardInputPath ? standardInputOutputPath : pathBeside(documentPath, ".EXE");
}

// The extension is cut before the directories are: "docs/manual.txt" becomes "docs/manual", then
// "manual", then "MANUAL". The result is still in the encoding of the path; readBuildRequest
// converts it to the code page.
std::string defaultTitle(const std::string& documentPath) {
    if (documentPath == standardInputPath)
        return "STDIN";
    std::string name = fileNameOf(documentPath.substr(0, extensionStart(documentPath)));
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& character : name)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return name;
}

// Guards the calls of std::stoi, which throws on empty text and on a number too large for int.
// Signs and spaces are refused too, so "-1" is no number here; leading zeros are accepted.
bool isNumber(const std::string& text, size_t longest) {
    if (text.empty() || text.size() > longest)
        return false;
    for (char character : text)
        if (!std::isdigit(static_cast<unsigned char>(character)))
            return false;
    return true;
}

// The code page --code-page names, once parsePreparationOptions has checked it.
std::optional<DosCodePage> namedPage(const ParsedArguments& parsed) {
    // An absent option and a bad one differ: the first gives code page 437, the second nothing,
    // which parsePreparationOptions reports as wrong usage.
    std::optional<std::string> number = parsed.value(buildOption::codePage);
    if (!number)
        return DosCodePage::cp437;
    // Three digits reach 999 at most, so the narrowing to 16 bits below loses nothing.
    if (!isNumber(*number, 3))
        return std::nullopt;
    return dosCodePageNumbered(static_cast<uint16_t>(std::stoi(*number)));
}

// The fallback would hide a bad --code-page, so callers rely on parsePreparationOptions having
// refused one first, as readBuildRequest arranges.
DosCodePage pageOf(const ParsedArguments& parsed) { return namedPage(parsed).value_or(DosCodePage::cp437); }

// Joins the supported numbers for an error message: three pages A, B and C read "A, B or C". The
// test for the first comes before the test for the last, so a single page gets no "or".
std::string codePageNumbers() {
    std::string numbers;
    for (size_t index = 0; index < dosCodePages.size(); ++index)
        numbers += (index == 0                         ? ""
                    : index + 1 == dosCodePages.size() ? " or "
                                                       : ", ") +
                   std::to_string(dosCodePages[index].number);
    return numbers;
}

// One rule for the document, the notice and the option texts: without --replace, a character the
// code page lacks is an error.
Unconvertible unconvertibleOf(const ParsedArguments& parsed) {
    return parsed.has(buildOption::replace) ? Unconvertible::replace : Unconvertible::refuse;
}

// An option's text as the image holds it: typed in UTF-8, stored in the image's code page. A character
// that --replace made "?" is said, as it is for the document.
Result<std::optional<std::string>, Failure> optionText(const ParsedArguments& parsed, OptionName name,
                                                       std::vector<Finding>& findings) {
    // An absent option is a success holding no value, so callers can tell it from an option given
    // as empty text and from a failed conversion.
    std::optional<std::string> given = parsed.value(name);
    if (!given)
        return std::optional<std::string>();
    const std::string option = std::string("option '--") + name.text() + "'";
    Result<std::string> converted = codePageTextOf(*given, unconvertibleOf(parsed), pageOf(parsed));
    if (!converted)
        return wrongUsage(option + ": " + converted.error().fault);
    // Converts a second time, strictly, just to learn whether anything was replaced. Without
    // --replace the first conversion has already returned the refusal, so this one fails only
    // where --replace let a character through.
    Result<std::string> exact = codePageTextOf(*given, Unconvertible::refuse, pageOf(parsed));
    // The fault is cut at its first semicolon; if it has none, find returns npos and substr keeps
    // the whole text.
    if (!exact) {
        // The refusal names the first character; what it advises does not apply once it is replaced.
        std::string fault = exact.error().fault.substr(0, exact.error().fault.find(';'));
        findings.push_back(
            Finding{option, true, Diagnostic{Severity::warning, std::nullopt, fault + ", so it shows as \"?\""}, {}});
    }
    return std::optional<std::string>(converted.value());
}

// Fills the settings in place, so a failure can leave them half set and the caller must then drop
// them. The code page is not set here: readBuildRequest adds it afterwards.
Result<Nothing, Failure> parseSettings(const ParsedArguments& parsed, StoredSettings& settings,
                                       std::vector<Finding>& findings) {
    // The length is checked first because both characters are indexed directly. "1F" gives the
    // attribute 0x1F, background 1 and foreground F; without the option the attribute stays unset
    // and readDocument uses the embedded one.
    if (auto colour = parsed.value(buildOption::colour)) {
        std::optional<uint8_t> attribute =
            colour->size() == 2 ? hexPairValue((*colour)[0], (*colour)[1]) : std::nullopt;
        if (!attribute)
            return wrongUsage("option '--colour' takes two hex digits, background then foreground, such as 1F");
        settings.textAttribute = *attribute;
    }
    settings.directVideo = parsed.has(buildOption::directVideo);
    settings.keysRestricted = parsed.has(buildOption::restrictKeys);
    if (auto direction = parsed.value(buildOption::autoScroll)) {
        if (*direction == "forward")
            settings.autoScroll = AutoScroll::forward;
        else if (*direction == "backward")
            settings.autoScroll = AutoScroll::backward;
        else
            return wrongUsage("option '--auto-scroll' takes 'forward' or 'backward'");
    }
    if (auto bookmark = parsed.value(buildOption::bookmark)) {
        if (!isNumber(*bookmark, 1))
            return wrongUsage("option '--bookmark' takes one digit, 0 to 9");
        // Stored as the digit's character, not its value: "3" is kept as '3', which is 0x33.
        settings.bookmark = (*bookmark)[0];
    }
    if (auto column = parsed.value(buildOption::column)) {
        // isNumber must come first, as stoi would throw on text such as "wide". Four digits reach
        // 9999 at most, which also fits the 16-bit cast below.
        if (!isNumber(*column, 4) || std::stoi(*column) > widestColumnOffset)
            return wrongUsage("option '--column' takes a number from 0 to " + std::to_string(widestColumnOffset));
        settings.columnOffset = static_cast<int16_t>(std::stoi(*column));
    }
    // Pairs an option with the member it fills, so that the three texts share one conversion and
    // one way of reporting faults.
    struct TextSetting {
        OptionName option;
        std::optional<std::string> StoredSettings::*item;
    };
    const TextSetting texts[] = {
        {buildOption::search, &StoredSettings::searchText},
        {buildOption::saveAs, &StoredSettings::saveAsName},
        {buildOption::footer, &StoredSettings::footerKeyList},
    };
    for (const TextSetting& text : texts) {
        // Assigned even when the option is absent, which leaves the member empty. The table's
        // order is also the order of the findings, and decides which bad text is reported first.
        settings.*text.item = TRY(optionText(parsed, text.option, findings));
    }
    settings.insertMode = parsed.has(buildOption::insertMode);
    return Nothing{};
}

// fileSize must be above largestDocumentRoom(), or the unsigned subtraction wraps to a huge
// number. readDocument calls this only for input marked as larger than the read limit, which is
// over four times that room.
std::string tooLargeFault(uint64_t fileSize) {
    return "the document is too large: the file is " + std::to_string(fileSize) + " bytes, " +
           std::to_string(fileSize - largestDocumentRoom()) + " over the " + std::to_string(largestDocumentRoom()) +
           " bytes of text a program holds, with two more for each line; split it into parts";
}

// Text in a named character set is quoted from its UTF-8 form (see readDocument).
SourceEncoding sourceEncodingOf(Encoding encoding) {
    return encoding == Encoding::utf8 || encoding == Encoding::named ? SourceEncoding::utf8
                                                                     : SourceEncoding::codePage437;
}

// The findings about a file that lectern read, each with the line it points at quoted.
void addFindings(std::vector<Finding>& findings, const std::string& file, const std::vector<Diagnostic>& diagnostics,
                 const std::vector<uint8_t>& source, Encoding encoding) {
    // The positions must refer to the bytes in source, since the quote is cut from there. A
    // diagnostic without a position concerns the file as a whole and gets no quote.
    for (const Diagnostic& diagnostic : diagnostics) {
        Finding finding{file, false, diagnostic, std::nullopt};
        if (diagnostic.position)
            finding.quote = quoteSource(source, sourceEncodingOf(encoding), *diagnostic.position);
        findings.push_back(std::move(finding));
    }
}

// No text holds a NUL byte, while programs, images and UTF-16 text nearly always do: a document
// with one was given by mistake, and the viewer would show it as noise.
std::optional<std::string> binaryFault(const std::vector<uint8_t>& bytes) {
    auto nul = std::find(bytes.begin(), bytes.end(), 0);
    if (nul == bytes.end())
        return std::nullopt;
    size_t line = 1 + static_cast<size_t>(std::count(bytes.begin(), nul, '\n'));
    size_t byte = static_cast<size_t>(nul - bytes.begin()) + 1;  // counted from 1, as lines are
    return "not a text document: it holds a NUL byte, at line " + std::to_string(line) + " (byte " +
           std::to_string(byte) + " of the file), as programs, images and UTF-16 text do";
}

// What a program wrote into a pipe is plain text; a file is written in markup unless said otherwise.
TextForm textFormOf(const ParsedArguments& parsed, const InputFile& input) {
    // If both options were given, plain would win here, but readBuildRequest refuses that pair
    // before it reads the document.
    if (parsed.has(buildOption::plain))
        return TextForm::plain;
    if (parsed.has(buildOption::markup))
        return TextForm::markup;
    return input.piped ? TextForm::plain : TextForm::markup;
}

// The document, read and prepared. A file many times larger than the room cannot fit, and need not
// be read to its end; a smaller one is prepared, so that the builder can say where it stops fitting.
Result<Nothing, Failure> readDocument(BuildRequest& request, const ParsedArguments& parsed,
                                      PreparationOptions preparation, std::optional<InputFile> documentRead) {
    // A document already read is moved from and its path is not opened again; otherwise the path
    // is read up to the limit.
    const InputFile input =
        TRY(documentRead ? std::move(*documentRead) : readInputFile(request.documentPath, documentReadLimit()));
    preparation.form = textFormOf(parsed, input);
    // The settings must be parsed by now. An attribute from --colour is preferred to the one in
    // the embedded fixed part.
    preparation.windowAttribute = request.options.settings.textAttribute.value_or(embeddedTextAttribute());
    // A size of 0 is taken as unknown, and the count of bytes actually read is reported instead.
    if (input.largerThanLimit)
        return badInput(request.documentPath, tooLargeFault(input.size != 0 ? input.size : input.bytes.size()));
    // Text in another character set (UTF-16, say) may hold NUL bytes; its conversion tells.
    bool convertedFirst =
        preparation.encoding == Encoding::named ||
        (preparation.encoding == Encoding::automatic && detectEncoding(input.bytes).kind == DetectedKind::utf16);
    // In UTF-16 a plain "A" is the bytes 41 and 00 in one order or the other, so testing the raw
    // bytes would refuse ordinary text. Such a document is tested after its conversion instead.
    std::optional<std::string> fault = convertedFirst ? std::nullopt : binaryFault(input.bytes);
    if (fault)
        return badInput(request.documentPath, *fault);
    Preparation prepared = TRY(asBadInput(request.documentPath, prepareDocument(input.bytes, preparation)));
    request.document = std::move(prepared.document);
    request.form = preparation.form;
    // By now a named or UTF-16 character set has been converted, so a NUL still present is a
    // character of the text and not half of one.
    if (std::optional<std::string> converted = binaryFault(request.document.text))
        return badInput(request.documentPath, *converted);
    // Set before addFindings, which quotes from it, and kept because lintFindings quotes from it
    // again later. It must stay in step with document.encoding, which tells how to read the quoted
    // bytes.
    request.documentFile = request.document.encoding == Encoding::named
                               ? inUtf8(input.bytes, request.document.characterSet).value_or(input.bytes)
                               : input.bytes;
    addFindings(request.findings, request.documentPath, prepared.diagnostics, request.documentFile,
                request.document.encoding);
    return Nothing{};
}

// Needs noticePath to be set, as it is dereferenced unchecked. The preparation is the one from the
// options: the form and window attribute that readDocument chose went into its own copy and do not
// reach the notice.
Result<Nothing, Failure> readNotice(BuildRequest& request, const PreparationOptions& preparation) {
    const InputFile file = TRY(readInputFile(*request.noticePath, largestNoticeFile));
    const Preparation prepared = TRY(asBadInput(*request.noticePath, prepareDocument(file.bytes, preparation)));
    request.options.noticeLines = noticeLinesOf(prepared.document.text);
    addFindings(request.findings, *request.noticePath, prepared.diagnostics, file.bytes, prepared.document.encoding);
    return Nothing{};
}

}  // namespace

// Without an extension the new one is appended: "docs.v2/manual" and ".EXE" give
// "docs.v2/manual.EXE", the dot in the directory being left alone.
std::string pathBeside(const std::string& inputPath, const std::string& extension) {
    return inputPath.substr(0, extensionStart(inputPath)) + extension;
}

// Built once, on the first call, so the reference stays valid and repeated calls return the same
// list.
const std::vector<OptionDefinition>& buildOptionDefinitions() {
    static const std::vector<OptionDefinition> buildOptions = allBuildOptions();
    return buildOptions;
}

// The one extra character lets a file just over the room be read whole, so that the builder can
// say where it stops fitting. With a room of 1000, the limit is 4 * 1001 = 4004 bytes.
size_t documentReadLimit() { return utf8BytesPerCharacter * (largestDocumentRoom() + 1); }

Result<PreparationOptions, Failure> parsePreparationOptions(const ParsedArguments& parsed) {
    PreparationOptions preparation;
    // The three fixed names are matched exactly and before iconv is asked. "UTF-8" in capitals is
    // therefore looked up as a named character set and not taken as the built-in UTF-8.
    if (auto encoding = parsed.value(buildOption::encoding)) {
        if (*encoding == "auto")
            preparation.encoding = Encoding::automatic;
        else if (*encoding == "utf-8")
            preparation.encoding = Encoding::utf8;
        else if (*encoding == "cp437")
            preparation.encoding = Encoding::codePage437;
        else if (knowsCharacterSet(*encoding)) {
            preparation.encoding = Encoding::named;
            preparation.characterSet = *encoding;
        } else
            return wrongUsage(
                "option '--encoding' takes 'auto', 'utf-8', 'cp437' or a character set that iconv "
                "knows ('iconv --list' lists them), and this system's iconv does not know '" +
                *encoding + "'");
    }
    preparation.unconvertible = unconvertibleOf(parsed);
    // Empty only if the option was given and is bad, so the message below has a value to quote.
    // Passing this check is what lets pageOf be used afterwards.
    std::optional<DosCodePage> page = namedPage(parsed);
    if (!page)
        return wrongUsage("option '--code-page' takes one of the DOS code pages " + codePageNumbers() + ", not '" +
                          parsed.value(buildOption::codePage).value_or("") + "'");
    preparation.codePage = *page;
    if (auto tabs = parsed.value(buildOption::tabs)) {
        // 'keep' clears the width, while an absent option leaves the default of
        // PreparationOptions. "0" passes isNumber but fails the lower bound, and two digits always
        // fit the 8-bit cast.
        if (*tabs == "keep")
            preparation.tabWidth = std::nullopt;
        else if (isNumber(*tabs, 2) && std::stoi(*tabs) >= 1 && std::stoi(*tabs) <= widestTab)
            preparation.tabWidth = static_cast<uint8_t>(std::stoi(*tabs));
        else
            return wrongUsage("option '--tabs' takes a tab width from 1 to " + std::to_string(widestTab) +
                              ", or 'keep'");
    }
    return preparation;
}

// Matches the arguments against the list of options only; what their values mean is checked in
// readBuildRequest.
Result<ParsedArguments, Failure> parseBuildArguments(const std::vector<std::string>& arguments) {
    return parseArguments(arguments, buildOptionDefinitions());
}

Result<BuildRequest, Failure> readBuildRequest(const ParsedArguments& parsed, std::optional<InputFile> documentRead) {
    // The count is settled first because positional[0] is read without a check below.
    if (parsed.positional.size() != 1)
        return wrongUsage(parsed.positional.empty() ? "no document given" : "give one document");

    BuildRequest request;
    request.documentPath = parsed.positional[0];
    request.outputPath = parsed.value(buildOption::output).value_or(defaultOutputPath(request.documentPath));
    request.outputNamed = parsed.has(buildOption::output);
    request.report = TRY(parseReportStyle(parsed));
    request.replace = parsed.has(buildOption::force) ? Replace::allowed : Replace::never;
    request.noticePath = parsed.value(buildOption::notice);
    // Comes before parseSettings and the title, whose texts are converted to the code page checked
    // here.
    const PreparationOptions preparation = TRY(parsePreparationOptions(parsed));
    if (parsed.has(buildOption::plain) && parsed.has(buildOption::markup))
        return wrongUsage("options '--plain' and '--markup' say opposite things; give one of them");
    TRY(parseSettings(parsed, request.options.settings, request.findings));
    // The image must record the same page that the texts were converted to, or their bytes would
    // stand for other characters.
    request.options.settings.codePage = preparation.codePage;
    const std::optional<std::string> title = TRY(optionText(parsed, buildOption::title, request.findings));
    // True even for an empty --title. buildFailure uses it to decide whether a title fault is
    // wrong usage or concerns the document.
    request.titleGiven = title.has_value();
    if (title) {
        request.options.title = *title;
    } else {
        // A file name that code page 437 cannot spell still gives a title, with "?" where it cannot.
        Result<std::string> named =
            codePageTextOf(defaultTitle(request.documentPath), Unconvertible::replace, pageOf(parsed));
        // If the conversion fails even with replacement allowed, the unconverted name is used, so
        // a default title never stops the request here. Unlike a given title, it adds no finding
        // when a character becomes "?".
        request.options.title = named ? named.value() : defaultTitle(request.documentPath);
    }

    // The option checks above come before any reading, so a mistake in them is reported without
    // opening the document or the notice.
    TRY(readDocument(request, parsed, preparation, std::move(documentRead)));
    if (request.noticePath)
        TRY(readNotice(request, preparation));
    return request;
}

// Returns a fresh list: what reading the document found stays in request.findings and is not
// repeated here.
std::vector<Finding> lintFindings(const BuildRequest& request) {
    LintSettings settings;
    // Passed along because the lint judges the start bookmark and search text against this
    // document.
    settings.startBookmark = request.options.settings.bookmark;
    settings.startSearch = request.options.settings.searchText;
    std::vector<Finding> findings;
    addFindings(findings, request.documentPath, lintDocument(request.document, settings), request.documentFile,
                request.document.encoding);
    // No stored name means nothing to check, and a name that pc::deviceNamed accepts is let
    // through as well as a plain file name.
    if (const std::optional<std::string>& name = request.options.settings.saveAsName;
        name && !pc::isPlainDosName(*name) && !pc::deviceNamed(*name))
        findings.push_back(
            Finding{request.documentPath,
                    false,
                    Diagnostic{Severity::warning, std::nullopt,
                               "the stored name to save as, \"" + *name +
                                   "\", is no plain DOS file name (at most "
                                   "eight characters, a dot and three, with no drive or directory): T then Enter "
                                   "writes the document wherever it leads; store a name such as DOCUMENT.TXT"},
                    {}});
    return findings;
}

std::vector<Finding> outputFindings(const BuildRequest& request, const BuiltImage& built, OutputName name) {
    std::vector<Finding> findings;
    auto add = [&](Severity severity, const std::string& text) {
        findings.push_back(Finding{request.outputPath, true, Diagnostic{severity, std::nullopt, text}, {}});
    };
    // A document piped in is seldom one its reader can lengthen or shorten: what only its length
    // could change is said when asked for.
    if (request.documentPath != standardInputPath || request.report.verbose)
        for (const std::string& note : built.notes)
            add(Severity::note, note);
    // Only the last part of the path is judged, so "docs/manual.EXE" is checked as "manual.EXE".
    // Standard input silences the notes above but not this warning.
    if (name == OutputName::checked || request.outputNamed)
        if (std::optional<std::string> fault = dosProgramNameFault(fileNameOf(request.outputPath)))
            add(Severity::warning, *fault);
    return findings;
}

Failure buildFailure(const BuildRequest& request, const BuildError& error) {
    // A value given as an option is wrong usage, as any other bad option value is.
    if (error.input == BuildInput::title && request.titleGiven)
        return wrongUsage("option '--title': " + error.fault);
    if (error.input == BuildInput::settings)
        return wrongUsage(error.fault);
    // A notice fault without a notice file, and a fault in a title made from the file's name, are
    // both reported against the document.
    bool aboutNotice = error.input == BuildInput::notice && request.noticePath;
    return badInput(aboutNotice ? *request.noticePath : request.documentPath, error.fault);
}

}  // namespace lectern::cli
