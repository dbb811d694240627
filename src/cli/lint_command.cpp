// lectern lint: everything lectern build would say about a document, without writing anything.

#include "cli/build_request.h"
#include "image/builder.h"

namespace lectern::cli {

const CommandHelp lintCommandHelp = {
    "lint DOC [BUILD OPTIONS]",
    "check a document's markup against what the viewer will do with it",
    "Reads DOC as 'lectern build' with the same options would, and says, on stderr\n"
    "and in the form compilers use, what the reader will not see as its author most\n"
    "likely meant, and how to fix it:\n"
    "  DOC:LINE:COL: error: ...     the document cannot be built as it is\n"
    "  DOC:LINE:COL: warning: ...   it builds, but shows or acts otherwise\n"
    "  DOC: note: ...               worth knowing, such as keys that do nothing\n"
    "  lectern: warning: OUT: ...   about the executable that build would write\n"
    "LINE and COL count from 1; COL counts the characters of the line as written\n"
    "(a tab, or a character of several UTF-8 bytes, is one). It checks:\n"
    "  - characters that the code page cannot hold, those of another script summed\n"
    "    up once for each script with the code page that holds them;\n"
    "  - lines wider than the 80 columns of the screen;\n"
    "  - colour codes and commands after the 80th column, which never act while\n"
    "    the view is not scrolled sideways;\n"
    "  - a tilde that vanishes before a hex digit, and colours that hide the text;\n"
    "  - tildes that plain text holds and the markup misreads: a colour code in a\n"
    "    word or a version (\"1~deb12u1\"), \"~/\" before a path, a tilde before a\n"
    "    digit in a version; each says to give --plain if DOC is not markup;\n"
    "  - command letters that do nothing, missing braces, and texts longer than\n"
    "    the header bar, the footer's key list, the search field or DOS take;\n"
    "  - \"~/T\", \"~/X\" and \"~/Z\" on the top page, which act at every start;\n"
    "  - search jumps whose text no other line holds, or that have none;\n"
    "  - bookmark requests and function keys that no \"~#\" marker answers;\n"
    "  - output names DOS cannot run, and (as a note, for standard input only\n"
    "    with -v) an MZ header that holds the byte 1Ah.\n"
    "\n"
    "Each finding about a place quotes its line with a caret under the character;\n"
    "after the third finding of one kind the others are counted in one line, and a\n"
    "summary closes the list. It exits with 1 when there is an error (a warning\n"
    "too with -Werror), and with 0 otherwise.\n"
    "\n"
    "Options: those of 'lectern build' (see 'lectern help build'), --color, -Werror\n"
    "and -w among them; -o names the executable whose name is checked (without it\n"
    "no name is), --force is taken and ignored.\n"
    "\n"
    "Example:\n"
    "  lectern lint docs/manual.txt -o MANUAL.EXE\n",
};

// Runs the steps of a build up to the image in memory, and gathers findings from three stages:
// reading the request, checking the markup and looking at the built image. All of them go through
// judged() and are printed as one list.
CommandResult runLintCommand(const std::vector<std::string>& arguments) {
    // The parser is the one for build, so every build option is accepted, those with no use here,
    // such as --force, included.
    const ParsedArguments parsed = TRY(parseBuildArguments(arguments));
    const BuildRequest request = TRY(readBuildRequest(parsed));

    std::vector<Finding> findings = request.findings;
    std::vector<Finding> lint = lintFindings(request);
    findings.insert(findings.end(), lint.begin(), lint.end());
    // The image is built only to learn whether it can be and what it would hold. It is dropped at
    // the end and no output file is opened.
    Result<BuiltImage, BuildError> built = buildImage(request.document.text, request.options);
    if (built) {
        // These findings are about the image, so there are none when the build failed. The name is
        // checked only when -o gives one.
        std::vector<Finding> output = outputFindings(request, built.value(), OutputName::checkedWhenNamed);
        findings.insert(findings.end(), output.begin(), output.end());
    }
    // Has to come before both the printing and holdsError(), so that the list shown and the exit
    // status follow from the same verdicts.
    findings = judged(std::move(findings), request.report);
    printFindings(findings, request.report);
    // A failed build is returned only after the findings are printed, so the reader sees those as
    // well as the reason. It also goes before the summary, which would otherwise hide it.
    if (!built)
        return buildFailure(request, built.error());
    // With an error among the findings the summary becomes the failure's text, which main prints
    // on stderr before it exits with 1. Without one, the summary is printed here and the command
    // succeeds.
    if (holdsError(findings))
        return badInput(request.documentPath, summaryText(findings));
    printSummary(request.documentPath, findings);
    return Nothing{};
}

}  // namespace lectern::cli
