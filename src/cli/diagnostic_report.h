#pragma once
// Printing what building or checking a document found, as compilers print it:
//   DOC:LINE:COL: warning: text     about a place in a file that lectern reads,
//       LINE | the line              with the line quoted and a caret under the place
//            |     ^
//   DOC: note: text                 about such a file as a whole
//   lectern: warning: OUT: text     about the executable that lectern writes
// All of it goes to stderr, sorted: the executable first, then each file by its lines. After the
// third finding of one kind in a file the rest are counted in one line, and a summary closes it.

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/source_quote.h"
#include "text/diagnostic.h"

namespace lectern::cli {

struct Finding {
    std::string file;
    bool aboutOutput = false;
    Diagnostic diagnostic;
    std::optional<SourceQuote> quote;
};

// How findings are judged and shown, from --color, -Werror and -w.
struct ReportStyle {
    bool colour = false;            // SGR colours, as gcc uses them
    bool warningsAsErrors = false;  // -Werror
    bool warningsShown = true;      // -w hides warnings and notes
    bool verbose = false;           // -v: also what is worth saying only now and then
};

// The options that set the report style, taken by every command that reads a document.
namespace reportOption {
constexpr OptionName colour{"color"};
constexpr OptionName warningsAsErrors{"Werror"};
constexpr OptionName warningsHidden{"w"};
constexpr OptionName verbose{"verbose"};
}  // namespace reportOption

const std::vector<OptionDefinition>& reportOptionDefinitions();

// The style the options ask for. --color=auto (the default) colours when stderr is a terminal
// other than a dumb one and NO_COLOR is not set.
Result<ReportStyle, Failure> parseReportStyle(const ParsedArguments& parsed);

// The findings as the style judges them: warnings made errors, or warnings and notes left out.
std::vector<Finding> judged(std::vector<Finding> findings, const ReportStyle& style);

void printFindings(std::vector<Finding> findings, const ReportStyle& style);

bool holdsError(const std::vector<Finding>& findings);

// "1 error" or "2 errors, 5 warnings, 1 note"; empty when there is nothing.
std::string summaryText(const std::vector<Finding>& findings);

// The closing line for a run that ends well but found something: "lectern: DOC: 5 warnings".
void printSummary(const std::string& file, const std::vector<Finding>& findings);

}  // namespace lectern::cli
