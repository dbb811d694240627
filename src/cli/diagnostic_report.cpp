// The one place that turns findings into lines on stderr.

#include "cli/diagnostic_report.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "cli/shown_text.h"

namespace lectern::cli {
namespace {

// Turns findings into stderr lines in steps that the caller drives: parseReportStyle reads the
// options into a ReportStyle, judged applies it to the severities and drops what is hidden, and
// printFindings sorts the rest, folds repeats and prints them. holdsError and summaryText read
// severities as they stand, so they reflect -Werror and -w only when given the list that judged
// returned. The style travels as a parameter, and the option table is the one thing kept between
// calls.
constexpr size_t shownOfAKind = 3;

// The SGR sequences gcc uses: the place in bold, the severity in bold colour, the caret in green.
constexpr char boldStart[] = "\x1b[1m";
constexpr char colourEnd[] = "\x1b[0m";
constexpr char caretColour[] = "\x1b[1;32m";

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::note:
        return "note";
    case Severity::warning:
        return "warning";
    case Severity::error:
        return "error";
    }
    // Reached only by a value outside the enumerators, which then counts as the gravest severity.
    // With no default label above, compilers can warn when a new enumerator lacks its case.
    return "error";
}

const char* severityColour(Severity severity) {
    switch (severity) {
    case Severity::note:
        return "\x1b[1;36m";
    case Severity::warning:
        return "\x1b[1;35m";
    case Severity::error:
        return "\x1b[1;31m";
    }
    return "\x1b[1;31m";
}

std::string painted(const std::string& text, const char* colour, const ReportStyle& style) {
    return style.colour ? colour + text + colourEnd : text;
}

std::string placeOf(const Finding& finding) {
    if (finding.aboutOutput)
        return "lectern";
    std::string where = finding.file;
    if (finding.diagnostic.position)
        where += ":" + std::to_string(finding.diagnostic.position->line) + ":" +
                 std::to_string(finding.diagnostic.position->column);
    return where;
}

void printLine(const std::string& place, Severity severity, const std::string& subject, const std::string& text,
               const ReportStyle& style) {
    // shownText runs before painted, so the colour sequences added here do not pass through it.
    std::string line = painted(shownText(place) + ":", boldStart, style) + " " +
                       painted(std::string(severityName(severity)) + ":", severityColour(severity), style) + " ";
    if (!subject.empty())
        line += shownText(subject) + ": ";
    std::fprintf(stderr, "%s%s\n", line.c_str(), shownText(text).c_str());
}

void printQuote(const SourceQuote& quote, const ReportStyle& style) {
    std::string number = std::to_string(quote.line);
    std::string gutter(std::max<size_t>(5, number.size()) - number.size(), ' ');
    std::string blank(gutter.size() + number.size(), ' ');
    // caretColumn is the count of blanks before the caret, so 0 puts it under the first character
    // of the quoted text. The blank gutter is as wide as the numbered one, which keeps both bars
    // in line.
    std::fprintf(stderr, "%s%s | %s\n%s | %s%s\n", gutter.c_str(), number.c_str(), quote.text.c_str(), blank.c_str(),
                 std::string(quote.caretColumn, ' ').c_str(), painted("^", caretColour, style).c_str());
}

void printFinding(const Finding& finding, const ReportStyle& style) {
    printLine(placeOf(finding), finding.diagnostic.severity, finding.aboutOutput ? finding.file : "",
              finding.diagnostic.text, style);
    if (finding.quote)
        printQuote(*finding.quote, style);
}

// Findings of one kind say the same thing of different places: the texts differ at most in their
// numbers (a character's code, U+ and hex digits, among them) and their quoted parts.
std::string kindOf(const Finding& finding) {
    // File and severity open the key, so equal texts in two files, or a warning and an error, are
    // counted apart.
    std::string kind = finding.file + '\n' + severityName(finding.diagnostic.severity) + '\n';
    const std::string& text = finding.diagnostic.text;
    bool quoted = false;
    for (size_t index = 0; index < text.size(); ++index) {
        char character = text[index];
        if (character == '"') {
            // The quote marks themselves stay in the key while what stands between them is
            // dropped: both "ab" and "xyz" leave an empty pair.
            quoted = !quoted;
        } else if (!quoted && text.compare(index, 2, "U+") == 0) {
            index += 2;
            while (index < text.size() && std::isxdigit(static_cast<unsigned char>(text[index])))
                ++index;
            --index;
            character = '0';
        } else if (quoted || (character >= '0' && character <= '9')) {
            continue;
        }
        if (kind.back() != '#' || !(character >= '0' && character <= '9'))
            kind += character >= '0' && character <= '9' ? '#' : character;
    }
    return kind;
}

std::string counted(size_t count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

const std::vector<OptionDefinition>& reportOptionDefinitions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<OptionDefinition> reportOptions = {
        {reportOption::colour, 0, OptionValue::required},
        {reportOption::warningsAsErrors, 0, OptionValue::none, OptionSpelling::singleDash},
        {reportOption::warningsHidden, 0, OptionValue::none, OptionSpelling::singleDash},
        {reportOption::verbose, 'v', OptionValue::none},
    };
    return reportOptions;
}

Result<ReportStyle, Failure> parseReportStyle(const ParsedArguments& parsed) {
    ReportStyle style;
    std::string colour = parsed.value(reportOption::colour).value_or("auto");
    if (colour == "always") {
        style.colour = true;
    } else if (colour == "auto") {
        // An empty NO_COLOR counts as not set, and a missing TERM does not count as dumb. The
        // terminal test looks at stderr, where the findings go, so redirecting standard output
        // leaves colours on.
        const char* noColour = std::getenv("NO_COLOR");
        const char* terminal = std::getenv("TERM");
        style.colour = isatty(STDERR_FILENO) && (noColour == nullptr || *noColour == '\0') &&
                       !(terminal != nullptr && std::strcmp(terminal, "dumb") == 0);
    } else if (colour != "never") {
        // "never" needs no branch of its own, since ReportStyle starts with colour off; any other
        // word ends up here.
        return wrongUsage("option '--color' takes 'auto', 'always' or 'never'");
    }
    style.warningsAsErrors = parsed.has(reportOption::warningsAsErrors);
    style.warningsShown = !parsed.has(reportOption::warningsHidden);
    style.verbose = parsed.has(reportOption::verbose);
    return style;
}

std::vector<Finding> judged(std::vector<Finding> findings, const ReportStyle& style) {
    std::vector<Finding> kept;
    for (Finding& finding : findings) {
        Severity& severity = finding.diagnostic.severity;
        // Promotion comes before the filter below: with both -Werror and -w a warning has become
        // an error by then and is kept, while notes are dropped.
        if (severity == Severity::warning && style.warningsAsErrors) {
            severity = Severity::error;
            finding.diagnostic.text += " [-Werror]";
        }
        if (severity != Severity::error && !style.warningsShown)
            continue;
        kept.push_back(std::move(finding));
    }
    return kept;
}

void printFindings(std::vector<Finding> findings, const ReportStyle& style) {
    // Files keep the order in which they were first named: the document before its notice.
    std::map<std::string, size_t> fileRank;
    // emplace leaves an existing entry alone, so a file keeps the rank of its first mention:
    // findings in A, B, A give A 0 and B 1. This has to run before the sort changes the order.
    for (const Finding& finding : findings)
        fileRank.emplace(finding.file, fileRank.size());
    auto order = [&fileRank](const Finding& finding) {
        const auto& position = finding.diagnostic.position;
        // Compared from left to right: findings about the output first, then by file, those about
        // a file as a whole before those with a place, then line and column. The stable sort
        // leaves equal ones in the order they came.
        return std::make_tuple(finding.aboutOutput ? 0 : 1, fileRank.at(finding.file), position ? 1 : 0,
                               position ? position->line : 0, position ? position->column : 0);
    };
    std::stable_sort(findings.begin(), findings.end(),
                     [&order](const Finding& first, const Finding& second) { return order(first) < order(second); });
    // A full count is needed before printing starts, because the line after the third finding
    // already tells how many are left out.
    std::map<std::string, size_t> ofKind;
    for (const Finding& finding : findings)
        ++ofKind[kindOf(finding)];
    std::map<std::string, size_t> shown;
    for (const Finding& finding : findings) {
        std::string kind = kindOf(finding);
        size_t number = ++shown[kind];
        if (number > shownOfAKind)
            continue;
        printFinding(finding, style);
        // True once per kind at most. Five findings of a kind print three and then "2 more like
        // this"; exactly three print no such line.
        if (number == shownOfAKind && ofKind[kind] > shownOfAKind)
            printLine(finding.aboutOutput ? "lectern" : finding.file, Severity::note,
                      finding.aboutOutput ? finding.file : "",
                      std::to_string(ofKind[kind] - shownOfAKind) + " more like this", style);
    }
}

bool holdsError(const std::vector<Finding>& findings) {
    // A warning counts here only after judged has raised it to an error.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.diagnostic.severity == Severity::error; });
}

std::string summaryText(const std::vector<Finding>& findings) {
    // Indexed by the enumerator's value, so each Severity must have a value below 3; a new one
    // needs a larger array and its own add call.
    size_t counts[3] = {};
    for (const Finding& finding : findings)
        ++counts[static_cast<size_t>(finding.diagnostic.severity)];
    std::string text;
    auto add = [&text](size_t count, const char* thing) {
        if (count == 0)
            return;
        // Zero counts were skipped above, so two errors and one note read "2 errors, 1 note" with
        // no stray comma.
        text += (text.empty() ? "" : ", ") + counted(count, thing);
    };
    add(counts[static_cast<size_t>(Severity::error)], "error");
    add(counts[static_cast<size_t>(Severity::warning)], "warning");
    add(counts[static_cast<size_t>(Severity::note)], "note");
    return text;
}

void printSummary(const std::string& file, const std::vector<Finding>& findings) {
    // Counts the whole list, including findings that printFindings folded into a "more like this"
    // line.
    if (!findings.empty())
        std::fprintf(stderr, "lectern: %s: %s\n", shownText(file).c_str(), summaryText(findings).c_str());
}

}  // namespace lectern::cli
