// What lectern tells its users about itself: the help of every command, the version, the man page
// and the README kept in step with the commands and options, the man page installed, and the
// bundled manual, which is itself a document that must build without a word of warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "frontend/terminal/help_screen.h"
#include "image/embedded_fixed_part.h"
#include "shared/key_slots.h"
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

// The page as man shows it, in 80 columns, with its overstrikes taken out and its tabs as blanks.
std::vector<std::string> renderedManPage(const ScratchDirectory& scratch) {
    const std::string command = "MANWIDTH=80 man -l '" + (sourceDirectory / "docs/lectern.1").string() + "' 2>'" +
                                scratch.path("man.errors") + "' | col -bx > '" + scratch.path("man.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(scratch.read("man.errors"), "");
    std::vector<std::string> lines;
    std::istringstream text(scratch.read("man.txt"));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// A heading that a stray macro before it indents reads as part of the entry above: each section
// heading stands at the margin and each subsection heading three columns in, as man sets them.
TEST(DocumentationTest, ManPageHeadingsStandWhereManSetsThem) {
    ScratchDirectory scratch;
    const std::vector<std::string> rendered = renderedManPage(scratch);
    ASSERT_GT(rendered.size(), 100u);
    std::istringstream source(readWholeFile(sourceDirectory / "docs/lectern.1"));
    std::set<std::string> checked;
    for (std::string line; std::getline(source, line);) {
        const bool section = line.rfind(".SH ", 0) == 0;
        if (!section && line.rfind(".SS ", 0) != 0)
            continue;
        std::string heading = line.substr(4);
        if (heading.size() >= 2 && heading.front() == '"' && heading.back() == '"')
            heading = heading.substr(1, heading.size() - 2);
        const std::string expected = (section ? "" : "   ") + heading;
        auto shown = std::find_if(rendered.begin(), rendered.end(), [&heading](const std::string& row) {
            size_t text = row.find_first_not_of(' ');
            return text != std::string::npos && row.compare(text, std::string::npos, heading) == 0;
        });
        ASSERT_NE(shown, rendered.end()) << heading;
        EXPECT_EQ(*shown, expected);
        checked.insert(heading);
    }
    for (const char* heading : {"SYNOPSIS", "OPTIONS", "Options of snapshot", "Options of html", "FILES"})
        EXPECT_EQ(checked.count(heading), 1u) << heading;
}

// A word for the shell, in single quotes.
std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char character : word)
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

// What bash completes for each command line (its words as readline splits them, the last one the
// word being completed): the candidates, separated by "|", a line for each. Each is completed by the
// function that `complete -p lectern` names, in the work directory.
std::vector<std::string> completed(const ScratchDirectory& scratch,
                                   const std::vector<std::vector<std::string>>& commandLines) {
    std::string script = "source " + shellQuoted((sourceDirectory / "src/cli/completion/lectern.bash").string()) +
                         "\n"
                         "function=$(complete -p lectern | sed -n 's/^complete -F \\([^ ]*\\) lectern$/\\1/p')\n"
                         "[ -n \"$function\" ] || exit 1\n"
                         "complete_words() {\n"
                         "    COMP_WORDS=(\"$@\")\n"
                         "    COMP_CWORD=$(($# - 1))\n"
                         "    COMPREPLY=()\n"
                         "    \"$function\" lectern \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
                         "    local IFS='|'; echo \"${COMPREPLY[*]}\"\n"
                         "}\n"
                         "cd " +
                         shellQuoted(scratch.work.string()) + "\n";
    for (const std::vector<std::string>& words : commandLines) {
        script += "complete_words";
        for (const std::string& word : words)
            script += " " + shellQuoted(word);
        script += "\n";
    }
    const std::string scriptPath = (scratch.root / "complete.sh").string();
    const std::string outputPath = (scratch.root / "completed.txt").string();
    std::ofstream(scriptPath) << script;
    const std::string command = "bash --norc --noprofile '" + scriptPath + "' > '" + outputPath + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readWholeFile(outputPath);
    std::vector<std::string> lines;
    std::istringstream text(readWholeFile(outputPath));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    EXPECT_EQ(lines.size(), commandLines.size()) << readWholeFile(outputPath);
    lines.resize(commandLines.size());
    return lines;
}

// The candidates of one completed line, sorted: bash sorts them for the user.
std::vector<std::string> candidatesOf(const std::string& line) {
    std::vector<std::string> candidates;
    std::istringstream split(line);
    for (std::string candidate; std::getline(split, candidate, '|');)
        candidates.push_back(candidate);
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

TEST(CompletionTest, OffersTheCommandsTheirOptionsKeyNamesAndTheFilesEachTakes) {
    ScratchDirectory scratch;
    for (const char* name : {"notes.txt", "NOTES.EXE", "page.html"})
        scratch.write(name, "x");
    std::filesystem::create_directory(scratch.path("docs"));
    const struct {
        std::vector<std::string> words;
        const char* candidates;
    } cases[] = {
        {{"lectern", "sh"}, "show"},
        {{"lectern", "s"}, "show|snapshot"},
        {{"lectern", "show", "--le"}, "--less-keys"},
        {{"lectern", "build", "notes.txt", "--enc"}, "--encoding"},
        {{"lectern", "build", "notes.txt", "--encoding", "c"}, "cp437|cp1252|cp850"},
        {{"lectern", "build", "notes.txt", "--encoding", "=", "utf"}, "utf-8|utf-16"},
        {{"lectern", "build", "notes.txt", "--color", "="}, "auto|always|never"},
        {{"lectern", "snapshot", "notes.txt", "--format", ""}, "png|ansi|html"},
        {{"lectern", "snapshot", "notes.txt", "--keys", "Pg"}, "PgUp|PgDn"},
        {{"lectern", "snapshot", "notes.txt", "--keys", "\"PgDn Ct"}, "PgDn Ctrl+S|PgDn Ctrl+U"},
        {{"lectern", "help", "ex"}, "extract"},
        {{"lectern", "extract", ""}, "docs|NOTES.EXE"},
        {{"lectern", "build", ""}, "docs|NOTES.EXE|notes.txt|page.html"},
        {{"lectern", "build", "notes.txt", "-o", ""}, "docs|NOTES.EXE"},
        {{"lectern", "extract", "NOTES.EXE", "--ex"}, "--exact"},
    };
    std::vector<std::vector<std::string>> lines;
    for (const auto& test : cases)
        lines.push_back(test.words);
    const std::vector<std::string> completions = completed(scratch, lines);
    for (size_t index = 0; index < completions.size(); ++index)
        EXPECT_EQ(candidatesOf(completions[index]), candidatesOf(cases[index].candidates))
            << cases[index].words.back() << " gave " << completions[index];
}

// The script is written by hand: it must offer every option that a command's help names, and
// none that the command does not take.
TEST(CompletionTest, OffersEveryOptionOfEachCommandAndNoOther) {
    ScratchDirectory scratch;
    std::vector<std::string> commands = listedCommands(scratch);
    commands.erase(std::remove(commands.begin(), commands.end(), "help"), commands.end());
    std::vector<std::vector<std::string>> lines;
    for (const std::string& command : commands)
        lines.push_back({"lectern", command, "-"});
    const std::vector<std::string> offered = completed(scratch, lines);
    for (size_t index = 0; index < commands.size(); ++index) {
        const std::string& command = commands[index];
        SCOPED_TRACE(command);
        const std::vector<std::string> options = candidatesOf(offered[index]);
        for (const std::string& option : longOptionsIn(scratch.lectern({"help", command}).output))
            EXPECT_TRUE(std::binary_search(options.begin(), options.end(), "--" + option)) << "--" << option;
        for (const std::string& option : options) {
            LecternRun run = scratch.lectern({command, option});
            EXPECT_EQ(run.errors.find("unknown option"), std::string::npos) << option << ": " << run.errors;
        }
    }
}

// The keys of the viewer's key slots, as the slot list names them.
#define LECTERN_SLOT_KEY_NAME(handler, key) #key,
const std::vector<std::string> slotKeyNames = {LECTERN_KEY_SLOTS(LECTERN_SLOT_KEY_NAME)};
#undef LECTERN_SLOT_KEY_NAME

// The part of a text from the line that starts with `first` up to the line that starts with `next`.
std::string section(const std::string& text, const std::string& first, const std::string& next) {
    size_t start = text.find("\n" + first);
    EXPECT_NE(start, std::string::npos) << first;
    size_t end = text.find("\n" + next, start + 1);
    return start == std::string::npos ? "" : text.substr(start, end == std::string::npos ? end : end - start);
}

// A man page's text without its font requests and quotes, its spaces run together.
std::string roffText(const std::string& roff) {
    static const std::regex request("(^|\n)\\.(BR|B|TP|PP)( |\n)");
    std::string plain = std::regex_replace(roff, request, "$1");
    plain.erase(std::remove(plain.begin(), plain.end(), '"'), plain.end());
    return std::regex_replace(plain, std::regex(" +"), " ");
}

bool namesKey(const std::string& text, const std::string& key) {
    auto boundary = [](char character) { return std::string(" \n,.()").find(character) != std::string::npos; };
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t end = at + key.size();
        if ((at == 0 || boundary(text[at - 1])) && (end == text.size() || boundary(text[end])))
            return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every key of a slot has its line in each list of the keys a reader is given: a key added to the
// slots without its help fails here.
TEST(DocumentationTest, EveryKeyOfTheSlotsHasItsHelpInEachKeyList) {
    ScratchDirectory scratch;
    const std::string manPage = readWholeFile(sourceDirectory / "docs/lectern.1");
    const struct {
        const char* where;
        std::string text;
    } keyLists[] = {
        {"the help screen", joined(terminal::helpLines(terminal::LessKeys::off))},
        {"show --help", section(scratch.lectern({"show", "--help"}).output, "Keys:", "\n")},
        {"the man page's KEYS", roffText(section(manPage, ".SH KEYS", ".SH "))},
    };
    for (const auto& list : keyLists) {
        SCOPED_TRACE(list.where);
        ASSERT_FALSE(list.text.empty());
        for (const std::string& key : slotKeyNames)
            EXPECT_TRUE(namesKey(list.text, key)) << key << " has no help line in:\n" << list.text;
    }
}

// make install or uninstall as a packager runs it: into DESTDIR, under PREFIX.
int runMake(const ScratchDirectory& scratch, const std::string& goal, const std::string& destination) {
    const std::string command = "make -C '" + sourceDirectory.string() + "' --no-print-directory " + goal +
                                " BUILD_DIR='" + LECTERN_BUILD_DIR + "' PREFIX=/usr DESTDIR='" + destination + "' > '" +
                                scratch.path(goal + ".log") + "' 2>&1";
    return std::system(command.c_str());
}

std::string withAllReplaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The help, the README, the man page and the manual promise a round figure for the largest
// document: a document of that much text and line ends builds, whatever the chunks' padding.
TEST(DocumentationTest, TheSizeTheDocumentsPromiseBuilds) {
    ScratchDirectory scratch;
    LecternRun help = scratch.lectern({"help", "build"});
    EXPECT_NE(help.output.find("holds 580,000 bytes of text at least"), std::string::npos) << help.output;
    for (const char* file : {"README.md", "docs/lectern.1", "docs/manual.txt"}) {
        std::ifstream stream(sourceDirectory / file);
        std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("580,000"), std::string::npos) << file << " does not give the promised room";
    }
    ASSERT_EQ(promisedDocumentRoom, 580000u);
    // Lines of 78 characters take 82 bytes with CR LF, 80 of them promised text and 2 of LineTable.
    std::string document;
    while (document.size() + 79 <= promisedDocumentRoom / 82 * 79)
        document += std::string(78, 'x') + "\n";
    scratch.write("largest.txt", document);
    LecternRun built = scratch.lectern({"build", "largest.txt"});
    EXPECT_EQ(built.status, 0) << built.errors;
}

// The binary stripped, the man page naming the places under the PREFIX given, the manual and the
// completion; and make uninstall takes exactly that away again, directories and all, while what
// else the staging tree holds stays.
TEST(DocumentationTest, MakeInstallPutsAStrippedBinaryTheManPageTheManualAndCompletionAndUninstallTakesThem) {
    ScratchDirectory scratch;
    const std::string destination = scratch.path("staging");
    ASSERT_EQ(runMake(scratch, "install", destination), 0) << scratch.read("install.log");
    std::set<std::string> installed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination))
        if (entry.is_regular_file())
            installed.insert(std::filesystem::relative(entry.path(), destination).string());
    EXPECT_EQ(installed,
              (std::set<std::string>{"usr/bin/lectern", "usr/share/doc/lectern/manual.txt",
                                     "usr/share/man/man1/lectern.1", "usr/share/bash-completion/completions/lectern"}));
    const std::string manPage = readWholeFile(destination + "/usr/share/man/man1/lectern.1");
    EXPECT_EQ(manPage, withAllReplaced(readWholeFile(sourceDirectory / "docs/lectern.1"), "/usr/local/", "/usr/"));
    EXPECT_NE(manPage.find("\n.I /usr/share/doc/lectern/manual.txt\n"), std::string::npos);
    EXPECT_EQ(readWholeFile(destination + "/usr/share/bash-completion/completions/lectern"),
              readWholeFile(sourceDirectory / "src/cli/completion/lectern.bash"));
    EXPECT_EQ(readWholeFile(destination + "/usr/share/doc/lectern/manual.txt"),
              readWholeFile(sourceDirectory / "docs/manual.txt"));
    // A stripped binary has no symbol table left.
    const std::string sections =
        "readelf -S '" + destination + "/usr/bin/lectern' > '" + scratch.path("sections") + "'";
    ASSERT_EQ(std::system(sections.c_str()), 0);
    EXPECT_EQ(scratch.read("sections").find(".symtab"), std::string::npos);
    EXPECT_NE(scratch.read("sections").find(".text"), std::string::npos);

    ASSERT_EQ(runMake(scratch, "uninstall", destination), 0) << scratch.read("uninstall.log");
    EXPECT_TRUE(std::filesystem::is_empty(destination)) << scratch.read("uninstall.log");

    // Only what the install put goes.
    ASSERT_EQ(runMake(scratch, "install", destination), 0) << scratch.read("install.log");
    std::filesystem::create_directories(destination + "/usr/share/doc/other");
    std::ofstream(destination + "/usr/bin/other") << "another program";
    ASSERT_EQ(runMake(scratch, "uninstall", destination), 0) << scratch.read("uninstall.log");
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination))
        left.insert(std::filesystem::relative(entry.path(), destination).string());
    EXPECT_EQ(left, (std::set<std::string>{"usr", "usr/bin", "usr/bin/other", "usr/share", "usr/share/doc",
                                           "usr/share/doc/other"}));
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
