// The one place that turns findings into lines on stderr.

#include "cli/diagnostic_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace lectern::cli {
namespace {

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::note: return "note";
    case Severity::warning: return "warning";
    case Severity::error: return "error";
    }
    return "error";
}

std::string lineOf(const Finding& finding) {
    const Diagnostic& diagnostic = finding.diagnostic;
    const char* severity = severityName(diagnostic.severity);
    if (finding.aboutOutput)
        return std::string("lectern: ") + severity + ": " + finding.file + ": " + diagnostic.text;
    std::string where = finding.file;
    if (diagnostic.position)
        where += ":" + std::to_string(diagnostic.position->line) + ":" + std::to_string(diagnostic.position->column);
    return where + ": " + severity + ": " + diagnostic.text;
}

}  // namespace

void printFindings(std::vector<Finding> findings) {
    // Files keep the order in which they were first named: the document before its notice.
    std::map<std::string, size_t> fileRank;
    for (const Finding& finding : findings)
        fileRank.emplace(finding.file, fileRank.size());
    auto order = [&fileRank](const Finding& finding) {
        const auto& position = finding.diagnostic.position;
        return std::make_tuple(finding.aboutOutput ? 0 : 1, fileRank.at(finding.file), position ? 1 : 0,
                               position ? position->line : 0, position ? position->column : 0);
    };
    std::stable_sort(findings.begin(), findings.end(),
                     [&order](const Finding& first, const Finding& second) { return order(first) < order(second); });
    for (const Finding& finding : findings)
        std::fprintf(stderr, "%s\n", lineOf(finding).c_str());
}

bool holdsError(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.diagnostic.severity == Severity::error; });
}

std::string errorCountText(const std::vector<Finding>& findings) {
    size_t errors = static_cast<size_t>(std::count_if(findings.begin(), findings.end(), [](const Finding& finding) {
        return finding.diagnostic.severity == Severity::error;
    }));
    return std::to_string(errors) + (errors == 1 ? " error" : " errors");
}

}  // namespace lectern::cli
