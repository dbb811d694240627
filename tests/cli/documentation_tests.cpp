// What lectern tells its users about itself: the help of every command, the version, the man page
// and the README kept in step with the commands and options, the man page installed, and the
// bundled manual, which is itself a document that must build without a word of warning.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

const std::filesystem::path sourceDirectory = LECTERN_SOURCE_DIR;

// The command names that `lectern --help` lists.
std::vector<std::string> listedCommands(const ScratchDirectory& scratch) {
    LecternRun overview = scratch.lectern({"--help"});
    EXPECT_EQ(overview.status, 0);
    std::vector<std::string> commands;
    size_t list = overview.output.find("Commands:\n");
    EXPECT_NE(list, std::string::npos) << overview.output;
    std::istringstream lines(overview.output.substr(list + 10));
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;)
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    return commands;
}

std::set<std::string> longOptionsIn(const std::string& text) {
    std::set<std::string> options;
    static const std::regex option("--([a-z0-9][a-z0-9-]*)");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), option); match != std::sregex_iterator(); ++match)
        options.insert((*match)[1].str());
    return options;
}

TEST(DocumentationTest, EveryCommandHasItsHelpWithItsOptionsAndAnExample) {
    ScratchDirectory scratch;
    std::vector<std::string> commands = listedCommands(scratch);
    for (const char* expected : {"build", "lint", "info", "extract", "show", "help"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;
    for (const std::string& command : commands) {
        if (command == "help")
            continue;
        SCOPED_TRACE(command);
        LecternRun asked = scratch.lectern({"help", command});
        LecternRun flag = scratch.lectern({command, "--help"});
        EXPECT_EQ(asked.status, 0);
        EXPECT_EQ(flag.status, 0);
        EXPECT_EQ(asked.output, flag.output);
        EXPECT_EQ(asked.output.rfind("usage: lectern " + command, 0), 0u) << asked.output;
        EXPECT_NE(asked.output.find("Options:"), std::string::npos) << asked.output;
        EXPECT_NE(asked.output.find("Example:\n  lectern " + command + " "), std::string::npos) << asked.output;
    }
    LecternRun version = scratch.lectern({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "lectern " LECTERN_VERSION "\n");
}

// roff writes a hyphen that must stay one, as in an option, as "\-".
std::string inRoff(const std::string& text) {
    std::string escaped;
    for (char character : text)
        escaped += character == '-' ? std::string("\\-") : std::string(1, character);
    return escaped;
}

TEST(DocumentationTest, ManPageAndReadmeNameEveryCommandAndOption) {
    ScratchDirectory scratch;
    const std::string manPage = readWholeFile(sourceDirectory / "docs/lectern.1");
    const std::string readme = readWholeFile(sourceDirectory / "README.md");
    ASSERT_EQ(manPage.rfind(".TH LECTERN 1 ", 0), 0u) << "a man page of section 1";
    for (const std::string& command : listedCommands(scratch)) {
        SCOPED_TRACE(command);
        EXPECT_NE(manPage.find("lectern " + command), std::string::npos);
        EXPECT_NE(readme.find("lectern " + command), std::string::npos);
        if (command == "help")
            continue;
        for (const std::string& option : longOptionsIn(scratch.lectern({"help", command}).output)) {
            EXPECT_NE(manPage.find(inRoff("--" + option)), std::string::npos) << "--" << option << " in the man page";
            EXPECT_NE(readme.find("--" + option), std::string::npos) << "--" << option << " in the README";
        }
    }
}

// make install as a packager runs it: into DESTDIR, under PREFIX, the binary stripped.
TEST(DocumentationTest, MakeInstallPutsAStrippedBinaryTheManPageAndTheManual) {
    ScratchDirectory scratch;
    const std::string destination = scratch.path("staging");
    const std::string command = "make -C '" + sourceDirectory.string() + "' --no-print-directory install BUILD_DIR='" +
                                LECTERN_BUILD_DIR + "' PREFIX=/usr DESTDIR='" + destination + "' > '" +
                                scratch.path("install.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << scratch.read("install.log");
    std::set<std::string> installed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination))
        if (entry.is_regular_file())
            installed.insert(std::filesystem::relative(entry.path(), destination).string());
    EXPECT_EQ(installed, (std::set<std::string>{"usr/bin/lectern", "usr/share/doc/lectern/manual.txt",
                                                "usr/share/man/man1/lectern.1"}));
    EXPECT_EQ(readWholeFile(destination + "/usr/share/man/man1/lectern.1"),
              readWholeFile(sourceDirectory / "docs/lectern.1"));
    EXPECT_EQ(readWholeFile(destination + "/usr/share/doc/lectern/manual.txt"),
              readWholeFile(sourceDirectory / "docs/manual.txt"));
    // A stripped binary has no symbol table left.
    const std::string sections = "readelf -S '" + destination + "/usr/bin/lectern' > '" + scratch.path("sections") + "'";
    ASSERT_EQ(std::system(sections.c_str()), 0);
    EXPECT_EQ(scratch.read("sections").find(".symtab"), std::string::npos);
    EXPECT_NE(scratch.read("sections").find(".text"), std::string::npos);
}

TEST(DocumentationTest, TheManualBuildsWithoutAWarningAndLintsClean) {
    ScratchDirectory scratch;
    const std::string manual = (sourceDirectory / "docs/manual.txt").string();
    LecternRun lint = scratch.lectern({"lint", manual, "-o", "MANUAL.EXE"});
    LecternRun build = scratch.lectern({"build", manual, "-o", "MANUAL.EXE", "--title", "Lectern user manual"});
    const std::string executable = scratch.read("MANUAL.EXE");
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(withoutHeaderEndOfFileNote(lint.errors, executable), "");
    EXPECT_EQ(build.status, 0);
    EXPECT_EQ(withoutHeaderEndOfFileNote(build.errors, executable), "");
    EXPECT_EQ(build.output, "");
    EXPECT_EQ(scratch.read("MANUAL.EXE").substr(0, 2), "MZ");
}

}  // namespace
}  // namespace lectern::testing
