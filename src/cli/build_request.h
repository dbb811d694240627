#pragma once
// What lectern build and lectern lint work from: the document read and made ready for the image with
// the options given (encoding, tabs), the title, the notice and the stored settings, the name of the
// executable, and what reading them found to say. Both commands take the same options, so that the
// lint checks exactly what the build would make.

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/diagnostic_report.h"
#include "cli/files.h"
#include "image/builder.h"
#include "text/prepared_document.h"

namespace lectern::cli {

struct BuildRequest {
    std::string documentPath;
    std::string outputPath;
    bool outputNamed = false;  // -o given, not the default beside the document
    Replace replace = Replace::never;
    std::optional<std::string> noticePath;
    bool titleGiven = false;  // --title, not the default from the document's name
    PreparedDocument document;
    TextForm form = TextForm::markup;   // how the document was read
    BuildOptions options;               // the title, the notice lines and the stored settings, in code page 437
    std::vector<Finding> findings;      // from reading the document and the notice
    std::vector<uint8_t> documentFile;  // the document's bytes as read, for quoting its lines
    ReportStyle report;
};

// The executable that lectern build writes for a document from standard input, unless -o names one.
constexpr char standardInputOutputPath[] = "STDIN.EXE";

// The input's path with its extension replaced, beside the input: "docs/manual.txt" and ".EXE" give
// "docs/manual.EXE", the default output of lectern build.
std::string pathBeside(const std::string& inputPath, const std::string& extension);

// The arguments of lectern build (and lint) parsed by build's options.
Result<ParsedArguments, Failure> parseBuildArguments(const std::vector<std::string>& arguments);

// Reads what the parsed options of lectern build name, its one document first; a document already
// read (from a pipe, which can be read only once) is taken as it is. Options that build does not
// know (those of show, say) are not looked at.
Result<BuildRequest, Failure> readBuildRequest(const ParsedArguments& parsed,
                                               std::optional<InputFile> documentRead = std::nullopt);

// The most of a document file that is read: a file larger than this cannot fit in any image.
size_t documentReadLimit();

// What the lint finds in the request's document, with the stored settings that depend on it.
std::vector<Finding> lintFindings(const BuildRequest& request);

// What is to be said about the executable: its header (a note, which for a document from standard
// input only -v gives), and whether DOS can run it by its name. The name is checked always for an
// executable that is written, and only when -o names one otherwise.
enum class OutputName : bool { checkedWhenNamed, checked };
std::vector<Finding> outputFindings(const BuildRequest& request, const BuiltImage& built, OutputName name);

// A build error, naming the file it is about.
Failure buildFailure(const BuildRequest& request, const BuildError& error);

// The options of lectern build that say how the document is read: --encoding, --replace, --tabs.
Result<PreparationOptions, Failure> parsePreparationOptions(const ParsedArguments& parsed);

}  // namespace lectern::cli
