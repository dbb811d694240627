// lectern build: a document in, an executable that shows it out, with the lint's findings on the way.

#include <cstdio>

#include "cli/build_request.h"
#include "image/builder.h"

namespace lectern::cli {

// The usage line comes first, then a one-line summary, then the full text. The full text is a
// single literal that the compiler joins from adjacent strings, so each line needs its own \n, and
// a comma between two of them would start another field. The limits and defaults are written out
// by hand: when an option or a limit changes, this text has to change with it. Note that --color
// and --colour are two options, the first for the findings on the terminal, the second for the
// text in the executable.
const CommandHelp buildCommandHelp = {
    "build DOC [-o OUT] [--title TEXT] [--notice FILE] [--force] [READING] [SETTINGS]",
    "make a DOS executable that shows the document DOC",
    "Makes a DOS executable (MZ) that shows the text document DOC full-screen in\n"
    "80x25 text mode. Every line of the document ends with CR LF in the executable:\n"
    "LF and lone CR line ends become CR LF, a last line without a line end gets one,\n"
    "and one end-of-file byte (1Ah) at the very end is dropped. UTF-8 is converted\n"
    "to code page 437, the PC's character set (or the one --code-page names), and\n"
    "tabs are expanded. DOC '-' is standard input, which makes STDIN.EXE in the\n"
    "current directory unless -o names another file; the build says so.\n"
    "\n"
    "A document holds 580,000 bytes of text at least, with two more for each line,\n"
    "and 65,534 lines at most. One that fits in the program's own 64 KiB (some\n"
    "57,000 bytes of text, with four more for each line) and has at most 9,999\n"
    "lines is laid out there; a larger one follows the program in the memory DOS\n"
    "loads it into.\n"
    "\n"
    "What 'lectern lint' says about DOC is printed on the way, to stderr, as\n"
    "DOC:LINE:COL: warning: ...; the executable is still made unless there is an\n"
    "error. Nothing is written when there is one.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the executable to write (default: DOC's name with .EXE,\n"
    "                      or STDIN.EXE for standard input)\n"
    "  --title TEXT        the title in the header bar, at most 80 characters\n"
    "                      (default: DOC's name without its extension, upper case)\n"
    "  --notice FILE       the first five lines of FILE become the notice that\n"
    "                      listing the executable as text shows\n"
    "  --force             replace OUT if it exists\n"
    "  --color WHEN        colour the findings: auto (when stderr is a terminal and\n"
    "                      NO_COLOR is not set), always or never\n"
    "  -Werror             make every warning an error\n"
    "  -w                  leave warnings and notes out\n"
    "  -v, --verbose       say also what is left out for a document from standard\n"
    "                      input: the note that the MZ header holds the byte 1Ah,\n"
    "                      which only a document of another length avoids\n"
    "\n"
    "Reading the document (and the notice):\n"
    "  --encoding auto|utf-8|cp437|CHARSET\n"
    "                      how DOC is written (default: auto, which tells UTF-8,\n"
    "                      UTF-16 with a byte order mark, code page 437 and 8-bit\n"
    "                      sets such as Latin-1, cp1252 and Latin-9 apart, and says\n"
    "                      in a note which it took when it guessed); CHARSET is\n"
    "                      any character set iconv knows: latin1, cp1252, latin9,\n"
    "                      cp866, utf-16...\n"
    "  --code-page N       the DOS code page of the executable's text: 437 (the\n"
    "                      default, the PC's own), 850 (Western European), 852\n"
    "                      (Central European), 866 (Cyrillic) or 737 (Greek); DOC\n"
    "                      is converted to it, and show, snapshot, html, info and\n"
    "                      extract draw its bytes in it. On DOS the machine's own\n"
    "                      code page decides what the screen shows\n"
    "  --plain             DOC is plain text: every tilde shows as a tilde, and a\n"
    "                      letter struck over with itself or with \"_\" (as in the\n"
    "                      output of man) shows bold or underlined, in colours of\n"
    "                      its own; standard input and pipes are read so unless\n"
    "                      --markup is given\n"
    "  --markup            DOC is written in the markup (tildes start colours,\n"
    "                      commands and bookmarks): the default for a named file\n"
    "  --replace           show \"?\" for a character that the code page cannot hold,\n"
    "                      with a warning, instead of stopping with an error\n"
    "                      (typographic quotes, dashes, the ellipsis and odd spaces\n"
    "                      always show as ' \" - ... and a space, with a note)\n"
    "  --tabs N|keep       tab stops every N shown columns (default: 8), or keep\n"
    "                      each tab as the byte 09h, which the PC shows as a circle\n"
    "\n"
    "Settings, stored in the executable as the viewer's start values:\n"
    "  --colour HH         text colour: background and foreground hex digits\n"
    "  --direct-video      write straight into video memory from the start\n"
    "  --restrict-keys     take only F1 to F10 and Esc\n"
    "  --auto-scroll forward|backward\n"
    "                      start scrolling by itself\n"
    "  --bookmark D        jump to bookmark D (0 to 9) after the first drawing\n"
    "  --search TEXT       search for TEXT after the first drawing\n"
    "  --column N          start scrolled sideways by N columns (0 to 1020)\n"
    "  --save-as NAME      the file name the write prompt offers first\n"
    "  --footer TEXT       the footer's key list, at most 63 characters\n"
    "  --insert-mode       prompts start in insert mode\n"
    "\n"
    "Example:\n"
    "  lectern build manual.txt -o MANUAL.EXE --title \"Lectern user manual\"\n",
};

// The steps run from cheap to final: arguments, request, output path, reading errors, build,
// remaining findings, and only then the write. Every return before writeOutputFile therefore
// leaves without having written the executable, and a new check that can refuse the document
// belongs above that call.
CommandResult runBuildCommand(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed = TRY(parseBuildArguments(arguments));
    // From here on the request is constant and carries everything the later steps share: the
    // document, the build options, the paths, the findings made while reading and the report
    // settings that judge and print them.
    const BuildRequest request = TRY(readBuildRequest(parsed));

    // The notice is an input file as much as the document is, so the path check is told of both.
    std::vector<std::string> inputs = {request.documentPath};
    if (request.noticePath)
        inputs.push_back(*request.noticePath);
    // Checked before the build, so that a refused path ends the command before any image is made.
    // The replace flag goes to the write as well, which happens later, when the state of the path
    // may have changed.
    TRY(checkOutputPath(request.outputPath, inputs, request.replace));

    // Characters that could not be converted leave nothing worth building.
    std::vector<Finding> readingFindings = judged(request.findings, request.report);
    // Errors are looked for in the judged list, not the raw one, because judging takes the report
    // settings into account. It works from request.findings, which stays as it was and is used
    // again below.
    if (holdsError(readingFindings)) {
        // The findings go out before the return, since the failure itself carries only their
        // summary.
        printFindings(readingFindings, request.report);
        return badInput(request.documentPath, summaryText(readingFindings) + ", so no executable was written");
    }
    // TRY would not do here: the reading findings must still be printed on failure, and
    // buildFailure needs the request beside the BuildError to make the command's own failure.
    Result<BuiltImage, BuildError> built = buildImage(request.document.text, request.options);
    if (!built) {
        // Only the reading findings exist at this point. The lint has not run yet, and the
        // findings about the output need the built image.
        printFindings(readingFindings, request.report);
        return buildFailure(request, built.error());
    }

    // Starts again from the raw findings rather than from readingFindings, so that each one is
    // judged once in the final list and none appears twice.
    std::vector<Finding> findings = request.findings;
    // The order of the list is reading, lint, then output. This can only stand after the test of
    // built, because outputFindings takes its value.
    for (std::vector<Finding> more :
         {lintFindings(request), outputFindings(request, built.value(), OutputName::checked)})
        findings.insert(findings.end(), more.begin(), more.end());
    // The whole list is judged together, and the result replaces the raw one, so printing, the
    // error test and the summary below all see the same findings.
    findings = judged(std::move(findings), request.report);
    // The second gate, for errors that reading did not show. A document that reads and builds well
    // but has a lint error stops here: its image exists in memory and is dropped, and the output
    // path is not touched.
    if (holdsError(findings)) {
        printFindings(findings, request.report);
        return badInput(request.documentPath, summaryText(findings) + ", so no executable was written");
    }
    // A failure to write is the one thing to say then: the warnings are about a file that is not there.
    TRY(writeOutputFile(request.outputPath, built.value().fileBytes, request.replace));
    // Reached only once the file is written, so what is left to print did not stop the build.
    printFindings(findings, request.report);
    printSummary(request.documentPath, findings);
    // Spoken only when the name was not the user's choice and the document gave none: "build -"
    // says where the file went, while "build - -o A.EXE" and "build a.txt" do not. It goes to
    // stderr like the other messages.
    if (!request.outputNamed && request.documentPath == standardInputPath)
        std::fprintf(stderr,
                     "lectern: wrote %s, the executable of the document from standard input (-o names another)\n",
                     request.outputPath.c_str());
    // Findings that are not errors leave the command a success.
    return Nothing{};
}

}  // namespace lectern::cli
