// Which documents are read as markup and which as plain text: a named file is markup, what comes from
// standard input or a pipe is plain, and --plain or --markup says otherwise. Each run is the real
// binary; what it shows is read from the text picture that lectern snapshot makes of the first screen.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

const std::string changelog =
    "dbus (1.14.10-1~deb12u1) bookworm; urgency=medium\n"
    "  * see ~/.config/dbus and upstream 2.0~1\n";
const std::string asPlain = "dbus (1.14.10-1~deb12u1) bookworm; urgency=medium";
const std::string asMarkup = "dbus (1.14.10-1b12u1) bookworm; urgency=medium";

// Row 1 of a snapshot in HTML, its tags taken out and the blanks after the text.
std::string firstDocumentRow(const std::string& page) {
    std::istringstream lines(page);
    std::string line;
    for (int row = 0; row <= 2 && std::getline(lines, line); ++row) {
    }
    std::string text;
    bool inTag = false;
    for (char character : line) {
        if (character == '<' || character == '>')
            inTag = character == '<';
        else if (!inTag)
            text += character;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct FormCase {
    const char* name;
    std::vector<std::string> arguments;  // after "snapshot"
    bool fromStandardInput;
    std::string shown;
};

void PrintTo(const FormCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class TextForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(TextForm, ReadsEachSourceInItsForm) {
    const FormCase& testCase = GetParam();
    ScratchDirectory scratch;
    scratch.write("changelog", changelog);
    std::vector<std::string> arguments = {"snapshot", "--format", "html"};
    arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
    LecternRun run =
        testCase.fromStandardInput ? scratch.lecternPiped(arguments, changelog) : scratch.lectern(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(firstDocumentRow(run.output), testCase.shown);
}

const FormCase formCases[] = {
    {"StandardInputIsPlain", {"-"}, true, asPlain},
    {"StandardInputByNameIsPlainToo", {"/dev/stdin", "--plain"}, true, asPlain},
    {"StandardInputAsMarkup", {"-", "--markup"}, true, asMarkup},
    {"NamedFileIsMarkup", {"changelog"}, false, asMarkup},
    {"NamedFileAsPlain", {"changelog", "--plain"}, false, asPlain},
};

INSTANTIATE_TEST_SUITE_P(TextForms, TextForm, ::testing::ValuesIn(formCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// A named pipe is what a program writes, as standard input is.
TEST(TextFormTest, APipeByNameIsPlainText) {
    ScratchDirectory scratch;
    ASSERT_EQ(::mkfifo(scratch.path("pipe").c_str(), 0600), 0);
    std::thread writer([&] { scratch.write("pipe", changelog); });
    LecternRun run = scratch.lectern({"snapshot", "--format", "html", "pipe"});
    writer.join();
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(firstDocumentRow(run.output), asPlain);
}

// lectern build takes standard input as the viewer faces do, and lint says nothing of plain text.
TEST(TextFormTest, BuildAndLintReadStandardInputAsPlainText) {
    ScratchDirectory scratch;
    scratch.write("changelog", changelog);
    LecternRun build = scratch.lecternPiped({"build", "-", "-o", "LOG.EXE"}, changelog);
    ASSERT_EQ(build.status, 0) << build.errors;
    EXPECT_EQ(firstDocumentRow(scratch.lectern({"snapshot", "--format", "html", "LOG.EXE"}).output), asPlain);
    LecternRun lint = scratch.lecternPiped({"lint", "-"}, changelog);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.errors.find("warning"), std::string::npos) << lint.errors;
    LecternRun named = scratch.lectern({"lint", "changelog"});
    EXPECT_NE(named.errors.find("give --plain"), std::string::npos) << named.errors;
}

TEST(TextFormTest, RefusesPlainAndMarkupTogether) {
    ScratchDirectory scratch;
    scratch.write("changelog", changelog);
    LecternRun run = scratch.lectern({"build", "changelog", "--plain", "--markup"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors.rfind("lectern: error: options '--plain' and '--markup' say opposite things", 0), 0u)
        << run.errors;
    EXPECT_EQ(scratch.files().size(), 1u);
}

}  // namespace
}  // namespace lectern::testing
