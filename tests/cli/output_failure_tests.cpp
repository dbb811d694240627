// What lectern promises when the output cannot take what it writes: a write that fails part way
// (the file system full after the temporary file exists) or a standard output that refuses it, a
// new file's permissions, and warnings made errors. Each command that writes gives a non-zero exit
// status and a message, and leaves no file, partial or temporary, behind.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

namespace fs = std::filesystem;

struct ShellRun {
    int status = -1;
    std::string errors;
};

// Runs lectern from /bin/sh in the work directory, after `setup` (shell commands such as a file
// size limit or a umask), with standard output sent to `output`.
ShellRun runFromShell(const ScratchDirectory& scratch, const std::string& setup, const std::string& arguments,
                      const std::string& output = "/dev/null") {
    const fs::path errors = scratch.root / "errors";
    const std::string command = "cd '" + scratch.work.string() + "' && " + setup + " '" LECTERN_BINARY "' " +
                                arguments + " >" + output + " 2>'" + errors.string() + "'";
    int status = std::system(command.c_str());
    return ShellRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readWholeFile(errors)};
}

// A document of some kilobytes, and its executable beside it.
void prepareDocument(const ScratchDirectory& scratch) {
    std::string document;
    for (int line = 1; line <= 120; ++line)
        document += "Line " + std::to_string(line) + " of a document that fills a few kilobytes of its file.\n";
    scratch.write("doc.txt", document);
    LecternRun built = scratch.lectern({"build", "doc.txt"});
    ASSERT_EQ(built.status, 0) << built.errors;
}

std::map<std::string, std::string> filesIn(const ScratchDirectory& scratch) { return scratch.files(); }

struct WritingCommand {
    const char* name;
    const char* arguments;
};

const WritingCommand writingCommands[] = {
    {"build", "build doc.txt -o out.EXE"},
    {"extract", "extract doc.EXE -o out.txt"},
    {"extract in UTF-8", "extract doc.EXE -o out.txt --utf-8"},
    {"snapshot", "snapshot doc.txt -o out.png --keys 'PgDn'"},
    {"html", "html doc.txt -o out.html"},
};

// A file size limit stands in for a full disk: the temporary file is made, then a write fails.
// SIGXFSZ is ignored so that the write returns its error instead of ending lectern.
TEST(OutputFailure, aWriteThatFailsPartWayLeavesNoFileAndFails) {
    for (const WritingCommand& command : writingCommands) {
        SCOPED_TRACE(command.name);
        ScratchDirectory scratch;
        prepareDocument(scratch);
        const auto before = filesIn(scratch);
        ShellRun run = runFromShell(scratch, "trap '' XFSZ; ulimit -f 2;", command.arguments);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find(": cannot write it: File too large\n"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("wrote"), std::string::npos) << run.errors;
        EXPECT_EQ(filesIn(scratch), before) << "neither the output nor its temporary file is left";
    }
}

TEST(OutputFailure, aStandardOutputThatTakesNothingFails) {
    const char* const commands[] = {
        "extract doc.EXE",
        "extract doc.EXE --exact",
        "snapshot doc.txt --format ansi",
        "snapshot doc.txt --format html",
        "info doc.EXE",
        "--help",
        "help build",
        "--version",
    };
    for (const char* arguments : commands) {
        SCOPED_TRACE(arguments);
        ScratchDirectory scratch;
        prepareDocument(scratch);
        const auto before = filesIn(scratch);
        ShellRun run = runFromShell(scratch, "", arguments, "/dev/full");
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("lectern: error: standard output: cannot write"), std::string::npos) << run.errors;
        EXPECT_EQ(filesIn(scratch), before);
    }
}

TEST(OutputFailure, aNewFileHasThePermissionsTheUmaskLeaves) {
    struct Case {
        const char* umask;
        fs::perms permissions;
    };
    using fs::perms;
    const Case cases[] = {
        {"022", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {"002", perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read},
        {"077", perms::owner_read | perms::owner_write},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.umask);
        ScratchDirectory scratch;
        prepareDocument(scratch);
        for (const WritingCommand& command : writingCommands) {
            SCOPED_TRACE(command.name);
            fs::remove(scratch.work / "out.EXE");
            fs::remove(scratch.work / "out.txt");
            fs::remove(scratch.work / "out.png");
            fs::remove(scratch.work / "out.html");
            ShellRun run = runFromShell(scratch, std::string("umask ") + test.umask + ";", command.arguments);
            ASSERT_EQ(run.status, 0) << run.errors;
            for (const char* name : {"out.EXE", "out.txt", "out.png", "out.html"}) {
                if (fs::exists(scratch.work / name)) {
                    EXPECT_EQ(fs::status(scratch.work / name).permissions(), test.permissions) << name;
                }
            }
        }
    }
}

// A warning made an error by -Werror stops each command as an error of its own would: exit status
// 1, the finding called an error, and nothing written.
TEST(OutputFailure, warningsMadeErrorsStopEveryCommandThatWrites) {
    struct Case {
        const char* name;
        const char* document;
        std::vector<std::string> arguments;
        const char* output;  // what the command writes without -Werror
    };
    // "~/K" is no command, which lint warns of; a euro sign replaced by "?" is a reading warning.
    const std::vector<Case> cases = {
        {"build, a lint warning", "~/K\n", {"build", "doc.txt"}, "doc.EXE"},
        {"build, a reading warning", "5 \xE2\x82\xAC\n", {"build", "doc.txt", "--replace"}, "doc.EXE"},
        // Standard input is plain text, where "~/K" is only text: its warning is a reading one.
        {"build from standard input", "5 \xE2\x82\xAC\n", {"build", "-", "-o", "piped.EXE", "--replace"}, "piped.EXE"},
        {"lint", "~/K\n", {"lint", "doc.txt"}, nullptr},
        {"snapshot", "5 \xE2\x82\xAC\n", {"snapshot", "doc.txt", "--replace", "-o", "out.png"}, "out.png"},
        {"html", "5 \xE2\x82\xAC\n", {"html", "doc.txt", "--replace"}, "doc.html"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDirectory scratch;
        scratch.write("doc.txt", test.document);
        const bool piped = test.arguments[1] == "-";
        auto run = [&](std::vector<std::string> arguments) {
            return piped ? scratch.lecternPiped(arguments, test.document) : scratch.lectern(arguments);
        };
        std::vector<std::string> strict = test.arguments;
        strict.push_back("-Werror");
        const auto before = scratch.files();
        LecternRun refused = run(strict);
        EXPECT_EQ(refused.status, 1) << refused.errors;
        EXPECT_NE(refused.errors.find(": error: "), std::string::npos) << refused.errors;
        EXPECT_EQ(refused.errors.find(": warning: "), std::string::npos) << refused.errors;
        EXPECT_EQ(scratch.files(), before) << "nothing is written";

        LecternRun allowed = run(test.arguments);
        EXPECT_EQ(allowed.status, 0) << allowed.errors;
        EXPECT_NE(allowed.errors.find(": warning: "), std::string::npos) << allowed.errors;
        if (test.output) {
            EXPECT_TRUE(fs::exists(scratch.work / test.output));
        }
    }
}

}  // namespace
}  // namespace lectern::testing
