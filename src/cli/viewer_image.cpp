// Reading the image a viewer face runs.

#include "cli/viewer_image.h"

#include <algorithm>
#include <cstdio>

#include "cli/build_options.h"
#include "cli/build_request.h"
#include "cli/build_settings.h"
#include "cli/diagnostic_report.h"
#include "cli/executable.h"
#include "cli/files.h"
#include "image/builder.h"

namespace lectern::cli {
namespace {

bool isExecutable(const std::vector<uint8_t>& bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

// The document options given, if any: they only apply to a document. --output and --force are the
// command's own (the file it writes), whatever it shows.
std::optional<std::string> buildOptionGiven(const ParsedArguments& parsed) {
    for (const OptionDefinition& definition : documentOptionDefinitions())
        if (parsed.has(definition.longName))
            return spelledName(definition);
    return std::nullopt;
}

Result<ImageFile, Failure> imageOfExecutable(const std::string& path, InputFile file, const ParsedArguments& parsed) {
    if (std::optional<std::string> option = buildOptionGiven(parsed))
        return wrongUsage("option '" + *option + "' applies to a text document, and " + path + " is an executable");
    // It was read as far as a document may go.
    if (file.bytes.size() > largestImageFile) {
        file.bytes.resize(largestImageFile);
        file.largerThanLimit = true;
    }
    return executableOf(path, std::move(file));
}

size_t warningCount(const std::vector<Finding>& findings) {
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(), [](const Finding& finding) {
        return finding.diagnostic.severity == Severity::warning;
    }));
}

// The warnings in one line that fits the screen, with how to read them in full.
void printWarningCount(const std::string& path, size_t count) {
    if (count == 0)
        return;
    std::fprintf(stderr, "lectern: %s: %zu warning%s (wide lines, stray markup): -v lists them\n", path.c_str(), count,
                 count == 1 ? "" : "s");
}

// The document read, converted and built in memory exactly as lectern build would build it.
Result<ImageFile, Failure> imageOfDocument(const std::string& path, InputFile file, const ParsedArguments& parsed,
                                           DocumentMessages messages) {
    const BuildRequest request = TRY(readBuildRequest(parsed, std::move(file)));
    std::vector<Finding> findings = judged(request.findings, request.report);
    if (holdsError(findings)) {
        printFindings(findings, request.report);
        return badInput(path, summaryText(findings) + ", so it is not shown");
    }
    Result<BuiltImage, BuildError> built = buildImage(request.document.text, request.options);
    if (!built)
        return buildFailure(request, built.error());
    // The builder's notes are about listing the executable file, which this image never becomes, and
    // are not said. What the lint finds is what the reader will see otherwise than the text says.
    std::vector<Finding> lint;
    if (messages == DocumentMessages::every || messages == DocumentMessages::warnings)
        lint = judged(lintFindings(request), request.report);
    if (messages == DocumentMessages::reading || messages == DocumentMessages::every) {
        findings.insert(findings.end(), lint.begin(), lint.end());
        printFindings(findings, request.report);
    } else if (messages == DocumentMessages::warnings) {
        printWarningCount(path, warningCount(findings) + warningCount(lint));
    }
    Result<ImageFile> image = readImage(std::move(built.value().fileBytes));
    if (!image)
        return badInput(path, "the image built from it does not read back: " + image.error().fault);
    return std::move(image.value());
}

}  // namespace

std::vector<OptionDefinition> documentOptionDefinitions() {
    std::vector<OptionDefinition> options;
    for (const OptionDefinition& definition : buildOptionDefinitions())
        if (definition.longName != buildOption::output && definition.longName != buildOption::force)
            options.push_back(definition);
    return options;
}

Result<ViewerArguments, Failure> parseViewerArguments(const std::vector<std::string>& arguments,
                                                      const std::vector<OptionDefinition>& options, FileNoun noun) {
    ParsedArguments parsed = TRY(parseArguments(arguments, options));
    const std::vector<std::string>& positional = parsed.positional;
    const std::string named = noun == FileNoun::executable ? "executable" : "file";
    if (positional.size() != 1)
        return wrongUsage(positional.empty() ? "no " + named + " given" : "give one " + named);
    std::string path = positional[0];
    return ViewerArguments{std::move(parsed), std::move(path)};
}

Result<ImageFile, Failure> readViewerImage(const std::string& path, const ParsedArguments& parsed,
                                           DocumentMessages messages) {
    // Read once, as standard input can be read only once; a document is then taken as lectern build
    // takes it.
    InputFile file = TRY(readInputFile(path, documentReadLimit()));
    return isExecutable(file.bytes) ? imageOfExecutable(path, std::move(file), parsed)
                                    : imageOfDocument(path, std::move(file), parsed, messages);
}

}  // namespace lectern::cli
