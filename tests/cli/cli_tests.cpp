// The lectern binary as a user meets it: run as a subprocess in a scratch directory, with its exit
// status, its messages, and the files it leaves behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "image/builder.h"
#include "image/embedded_fixed_part.h"
#include "image/layout.h"
#include "image/mz_header.h"
#include "image/reader.h"
#include "tests/cli/end_of_file_document.h"
#include "tests/cli/lectern_process.h"

// Each test arranges its files in a scratch directory of its own, runs the binary there and
// compares both output streams, the exit status and the directory's contents. Executables to read
// come from buildImage, called in this process, and may have bytes patched before they are
// written. Runs that should succeed have tests to themselves. Refusals are rows of one table,
// which a single parameterized test runs after putting the scratch directory's path in place of
// "{dir}".
extern char** environ;

namespace lectern::testing {
namespace {

namespace fs = std::filesystem;

using RunResult = LecternRun;

// Binary mode keeps the bytes as given, line ends included. The stream closes when the function
// returns, so the contents have reached the file before a subprocess opens it.
void writeWholeFile(const fs::path& path, const std::string& contents) {
    std::ofstream stream(path, std::ios::binary);
    stream << contents;
}

// The search goes on behind the inserted text, so a replacement that itself holds `from` is not
// replaced again and the loop ends. `from` must not be empty, since an empty string is found at
// each position.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A scratch directory for the files a test works on, and a separate one for what lectern prints, so
// that the work directory shows exactly what lectern left there.
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the name it chose over the six X's, so it needs a string it may change
        // rather than a literal. The fresh name keeps tests that run at the same time out of each
        // other's files.
        std::string pattern = (fs::temp_directory_path() / "lectern-cli-XXXXXX").string();
        root = fs::path(mkdtemp(pattern.data()));
        work = root / "work";
        fs::create_directory(work);
        fs::create_directory(root / "captures");
    }
    // Removing a file takes write permission on its directory, not on the file. That is why
    // directories alone are changed here, and a document whose permissions a test took away can
    // stay as it is.
    ~Scratch() {
        // Directories a test made read-only must be writable again to be removed.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    // Makes a full path of a name in the work directory. Commands run through lectern() need it,
    // since that method passes no working directory on; a bare name is for lecternPiped().
    std::string path(const std::string& name) const { return (work / name).string(); }
    void write(const std::string& name, const std::string& contents) const { writeWholeFile(work / name, contents); }
    std::string read(const std::string& name) const { return readWholeFile(work / name); }

    // Every file and directory under the work directory, with its contents.
    std::map<std::string, std::string> snapshot() const {
        // Names are kept relative to the work directory and sorted by the map, so two snapshots of
        // one directory compare equal exactly when the same entries hold the same contents.
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(work)) {
            std::string name = fs::relative(entry.path(), work).string();
            // A named pipe gets a fixed word in place of its contents, because opening one for
            // reading would wait for a writer that no test starts. The word also shows whether a
            // pipe was replaced by a regular file.
            entries[name] = entry.is_regular_file() ? readWholeFile(entry.path())
                            : entry.is_fifo()       ? "<named pipe>"
                                                    : "<directory>";
        }
        return entries;
    }

    RunResult lectern(const std::vector<std::string>& arguments) const {
        return runLectern(arguments, root / "captures");
    }

    // With `standardInput` piped in, in the work directory, where the default output lands.
    RunResult lecternPiped(const std::vector<std::string>& arguments, const std::string& standardInput) const {
        return runLectern(arguments, root / "captures", work, standardInput);
    }

    // Both paths are open to the tests, which use `work` directly for links, directories and
    // permissions.
    fs::path root;
    fs::path work;
};

// The executable the builder makes of `document`, written as `name`.
void writeImage(const Scratch& scratch, const std::string& name, const std::string& document,
                const std::function<void(std::vector<uint8_t>&)>& damage = {}) {
    // The image is built in this process with default options, so the tests of info, extract and
    // snapshot do not depend on the build command. ASSERT_FALSE needs a function that returns
    // void; when it fails it leaves this helper, and no file is written.
    Result<BuiltImage, BuildError> built = buildImage(std::vector<uint8_t>(document.begin(), document.end()), {});
    ASSERT_FALSE(built.isError());
    std::vector<uint8_t> bytes = built.value().fileBytes;
    // An empty function counts as false, which is how the default argument means an undamaged
    // image. The change is made to a copy of the builder's bytes, before anything is on disk, and
    // may alter their number as well as their values.
    if (damage)
        damage(bytes);
    scratch.write(name, std::string(bytes.begin(), bytes.end()));
}

// access() asks the system rather than reading the mode bits, so it answers yes for root even when
// the bits forbid it. The cases that rest on permissions use the answer to skip themselves.
bool canStillRead(const std::string& path) { return access(path.c_str(), R_OK) == 0; }
bool canStillWrite(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

TEST(CliTest, BuildWritesTheInputsNameWithExeBesideIt) {
    Scratch scratch;
    scratch.write("notes.txt", "Some notes\nin two lines\n");
    RunResult run = scratch.lectern({"build", scratch.path("notes.txt")});
    EXPECT_EQ(run.status, 0) << run.errors;
    // Whether the header holds 1Ah depends on the length of the image, so the note about it is
    // taken out before the messages are compared with nothing.
    EXPECT_EQ(withoutHeaderEndOfFileNote(run.errors, scratch.read("notes.EXE")), "");
    EXPECT_EQ(run.output, "");
    auto files = scratch.snapshot();
    // The input and the executable, and no temporary file beside them.
    ASSERT_EQ(files.size(), 2u);
    ASSERT_EQ(files.count("notes.EXE"), 1u);
    EXPECT_EQ(files["notes.EXE"].substr(0, 2), "MZ");

    RunResult info = scratch.lectern({"info", scratch.path("notes.EXE")});
    EXPECT_EQ(info.status, 0) << info.errors;
    EXPECT_NE(info.output.find("title                  \"NOTES\""), std::string::npos) << info.output;
    // The count is one more than the number of ended lines: 3 for these two, and 1 for the empty
    // document further down. The blank after the digit keeps 30 or 31 from matching.
    EXPECT_NE(info.output.find("line count             3 "), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Lectern " LECTERN_VERSION ", the same viewer"), std::string::npos) << info.output;
}

TEST(CliTest, ExtractGivesTheDocumentBytesAsStored) {
    Scratch scratch;
    // One line for each way of ending it: LF, CR LF, a lone CR, and the end of the file. Stored,
    // they all end in CR LF, the last one included.
    scratch.write("doc.txt", "line one\nline two\r\nline three\rno end");
    const std::string stored = "line one\r\nline two\r\nline three\r\nno end\r\n";
    ASSERT_EQ(scratch.lectern({"build", scratch.path("doc.txt"), "-o", scratch.path("DOC.EXE")}).status, 0);

    RunResult toStandardOutput = scratch.lectern({"extract", scratch.path("DOC.EXE")});
    EXPECT_EQ(toStandardOutput.status, 0) << toStandardOutput.errors;
    EXPECT_EQ(toStandardOutput.output, stored);

    // The same bytes are expected through -o as on the captured standard output, so neither way
    // may translate line ends.
    RunResult toFile = scratch.lectern({"extract", scratch.path("DOC.EXE"), "-o", scratch.path("back.txt")});
    EXPECT_EQ(toFile.status, 0) << toFile.errors;
    EXPECT_EQ(scratch.read("back.txt"), stored);
}

// What `lectern extract DOC.EXE OPTIONS | od` sees: the bytes in a pipe, as hex digits.
std::string extractedIntoAPipe(const Scratch& scratch, const std::string& options) {
    // od prints plain hex: -An leaves out the offsets, -v keeps repeated rows from shrinking to an
    // asterisk, and tr joins the rows into one string. The shell reports the status of the last
    // command in the pipe, so a failure of lectern shows in errors.txt, which the caller reads.
    // The directory's name is put in single quotes and must hold none itself.
    const std::string command = "cd '" + scratch.work.string() + "' && '" LECTERN_BINARY "' extract DOC.EXE " +
                                options + " 2>errors.txt | od -An -v -tx1 | tr -d ' \\n' > dump.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return scratch.read("dump.txt");
}

// A pipe is read as text (grep, less): it gets UTF-8 with LF, as a terminal does, unless the
// stored bytes are asked for. The document is "Caf\x82 \x18" (the PC's é and its up arrow) and "end".
TEST(CliTest, ExtractIntoAPipeWritesUtf8WithLineFeeds) {
    Scratch scratch;
    scratch.write("doc.txt", "Caf\xC3\xA9 \xE2\x86\x91\nend\n");
    ASSERT_EQ(scratch.lectern({"build", scratch.path("doc.txt"), "-o", scratch.path("DOC.EXE")}).status, 0);
    // The first two rows expect the same bytes, since UTF-8 is what a pipe gets unasked. é is c3a9
    // there and 82 as stored; the arrow is e28691 and 18. With --crlf the text stays UTF-8 and
    // each 0a gains a 0d, while --exact gives the code page bytes with their CR LF.
    const struct {
        const char* options;
        const char* hex;
    } cases[] = {
        {"", "436166c3a920e286910a656e640a"},
        {"--utf-8", "436166c3a920e286910a656e640a"},
        {"--crlf", "436166c3a920e286910d0a656e640d0a"},
        {"--exact", "4361668220180d0a656e640d0a"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(extractedIntoAPipe(scratch, test.options), test.hex) << test.options;
        EXPECT_EQ(scratch.read("errors.txt"), "") << test.options;
    }
    // To a file the bytes stay as stored, through -o or a redirection alike.
    RunResult toFile = scratch.lectern({"extract", scratch.path("DOC.EXE")});
    EXPECT_EQ(toFile.output, "Caf\x82 \x18\r\nend\r\n");
    // Each pair asks for the stored bytes and for a conversion at once. The answer is status 2
    // with nothing on standard output, so the clash is found before any of the document is
    // written.
    for (const std::vector<std::string>& contradiction :
         {std::vector<std::string>{"--exact", "--utf-8"}, std::vector<std::string>{"--exact", "--crlf"}}) {
        std::vector<std::string> arguments = {"extract", scratch.path("DOC.EXE")};
        arguments.insert(arguments.end(), contradiction.begin(), contradiction.end());
        RunResult refused = scratch.lectern(arguments);
        EXPECT_EQ(refused.status, 2);
        // rfind with position 0 can match at the start alone, so a result of 0 means that the
        // message begins with this text. The other tests here check prefixes in the same way.
        EXPECT_EQ(refused.errors.rfind("lectern: error: option '--exact' writes the bytes as they are", 0), 0u)
            << refused.errors;
        EXPECT_EQ(refused.output, "");
    }
}

TEST(CliTest, EmptyDocumentBuildsAndExtractsEmpty) {
    Scratch scratch;
    scratch.write("empty.txt", "");
    RunResult build = scratch.lectern({"build", scratch.path("empty.txt")});
    ASSERT_EQ(build.status, 0) << build.errors;
    RunResult info = scratch.lectern({"info", scratch.path("empty.EXE")});
    EXPECT_NE(info.output.find("document               0 bytes"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("line count             1 "), std::string::npos) << info.output;
    // No lines went in, so none may come out: an added CR LF would make the output two bytes long.
    RunResult extract = scratch.lectern({"extract", scratch.path("empty.EXE")});
    EXPECT_EQ(extract.status, 0) << extract.errors;
    EXPECT_EQ(extract.output, "");
}

TEST(CliTest, ForceReplacesAnExistingOutput) {
    Scratch scratch;
    scratch.write("doc.txt", "new text\n");
    scratch.write("doc.EXE", "an older file");
    RunResult run = scratch.lectern({"build", scratch.path("doc.txt"), "--force"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(scratch.read("doc.EXE").substr(0, 2), "MZ");
    // Still two files: the old output was replaced under its own name, with no backup and no
    // temporary file left over.
    EXPECT_EQ(scratch.snapshot().size(), 2u);
}

TEST(CliTest, StoredSettingsShowInInfo) {
    Scratch scratch;
    scratch.write("doc.txt", "text\n");
    // One build sets many options at once, and info then reads them back from the finished file.
    // An option that is parsed but not stored, or stored over another's field, shows up as a
    // missing line.
    RunResult build = scratch.lectern({"build",          scratch.path("doc.txt"),
                                       "--title",        "Settings",
                                       "--colour",       "4e",
                                       "--direct-video", "--restrict-keys",
                                       "--auto-scroll",  "backward",
                                       "--bookmark",     "3",
                                       "--search",       "needle",
                                       "--column",       "40",
                                       "--save-as",      "PRN",
                                       "--footer",       "Esc=Quit",
                                       "--insert-mode"});
    ASSERT_EQ(build.status, 0) << build.errors;
    RunResult info = scratch.lectern({"info", scratch.path("doc.EXE")});
    ASSERT_EQ(info.status, 0) << info.errors;
    // Some values are stored in another form than they are typed: bookmark 3 is the digit's
    // character code 33h, and backward is FFh. "Settings" has 8 letters, so centring it in 80
    // columns leaves (80 - 8) / 2 = 36 NULs before it; with the 37 after it the text takes 81
    // bytes.
    for (const char* expected :
         {"title                  \"Settings\"", "textAttribute          4Eh", "directVideo            01h",
          "keysRestricted         01h", "pendingMotion          FFh (auto-scroll backward)",
          "pendingBookmark        33h (bookmark 3)", "pendingSearch          01h", "searchField            \"needle\"",
          "columnOffset           40", "fileNameField          \"PRN\"", "footer key list        \"Esc=Quit    ",
          "insertMode             01h", "headerText             36 NULs, \"Settings\", 37 NULs"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;
}

TEST(CliTest, LayoutListsTheRecordAndWhereTheDocumentStarts) {
    Scratch scratch;
    writeImage(scratch, "doc.EXE", "text\n");
    RunResult info = scratch.lectern({"info", scratch.path("doc.EXE"), "--layout"});
    ASSERT_EQ(info.status, 0) << info.errors;
    char documentStart[16];
    // Where the document starts depends on the embedded part of the image, so it is asked for at
    // run time. The other addresses are written out, and this test fails when one of them moves.
    // The document text is 6 bytes long: "text" and its CR LF.
    std::snprintf(documentStart, sizeof documentStart, "%04Xh", embeddedDocumentStart());
    for (std::string expected :
         {std::string("0293h     35  keyWaitMessage"), std::string("02DFh     13  ViewerFlags"),
          std::string("0595h      2  documentLength"), std::string("0A32h "),
          std::string("documentStart ") + documentStart, std::string(documentStart) + "      6  document text"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;
}

// The whole of what a build from standard input prints when it is given no output name. Two tests
// compare with it for equality, so an extra note or warning fails them as well.
constexpr char wroteStandardInput[] =
    "lectern: wrote STDIN.EXE, the executable of the document from standard input (-o names another)\n";

TEST(CliTest, BuildOfStandardInputWritesStdinExeAndSaysSo) {
    Scratch scratch;
    RunResult run = scratch.lecternPiped({"build", "-"}, "A changelog\nin two lines\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, wroteStandardInput);
    EXPECT_EQ(run.output, "");
    auto files = scratch.snapshot();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files.count("STDIN.EXE"), 1u);
    EXPECT_NE(files["STDIN.EXE"].find("A changelog\r\nin two lines\r\n"), std::string::npos);
    // The title is centred in 80 columns: 80 - 5 leaves 75, which splits into 37 NULs before STDIN
    // and 38 after it.
    EXPECT_NE(files["STDIN.EXE"].find(std::string(37, '\0') + "STDIN" + std::string(38, '\0')), std::string::npos)
        << "titled STDIN, as show titles it";

    // Never over an earlier one unless asked.
    RunResult again = scratch.lecternPiped({"build", "-"}, "Another\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.errors, "lectern: error: STDIN.EXE: already exists; add --force to replace it\n");
    // Compared with the copy taken after the first build, which shows that the refused second
    // build did not touch the file.
    EXPECT_EQ(scratch.read("STDIN.EXE"), files["STDIN.EXE"]);

    // A name given is said by the user already.
    RunResult named = scratch.lecternPiped({"build", "-", "-o", "NEWS.EXE"}, "News\n");
    EXPECT_EQ(named.status, 0) << named.errors;
    EXPECT_EQ(named.errors, "");
    // STDIN.EXE from the first build and NEWS.EXE from the last. The refused build in between
    // added nothing.
    EXPECT_EQ(scratch.snapshot().size(), 2u);
}

// Only a document of another length keeps 1Ah out of the header: worth a note for a file its author
// can change, not for one piped in, unless -v asks. As a note it never fails a -Werror build.
TEST(CliTest, HeaderHoldingAnEndOfFileByteIsANoteOnlyWhereTheUserCanActOnIt) {
    const std::string note = "lectern: note: doc.EXE: the MZ header holds the byte 1Ah at file offset 02h";
    const std::string pipedNote = "lectern: note: STDIN.EXE: the MZ header holds the byte 1Ah at file offset 02h";
    // The rows pair where the document comes from with -v and -Werror. A file gets the note with
    // or without -Werror; a piped document gets it with -v or --verbose and otherwise prints just
    // the name written.
    const struct {
        const char* name;
        bool piped;
        std::vector<std::string> options;
        std::string firstLine;  // of what is printed; empty for nothing but the name written
    } cases[] = {
        {"File", false, {}, note},
        {"FileUnderWerror", false, {"-Werror"}, note},
        {"Piped", true, {}, ""},
        {"PipedUnderWerror", true, {"-Werror"}, ""},
        {"PipedVerbose", true, {"-v"}, pipedNote},
        {"PipedVerboseUnderWerror", true, {"--verbose", "-Werror"}, pipedNote},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Scratch scratch;
        std::vector<std::string> arguments = {"build", test.piped ? "-" : "doc.txt"};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        RunResult run;
        if (test.piped) {
            run = scratch.lecternPiped(arguments, documentWithEndOfFileInHeader());
        } else {
            scratch.write("doc.txt", documentWithEndOfFileInHeader());
            // Nothing is read from this empty input. The call is used because it runs in the work
            // directory, so that the message names doc.EXE as the expected note does and not by a
            // full path.
            run = scratch.lecternPiped(arguments, "");
        }
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string executable = scratch.read(test.piped ? "STDIN.EXE" : "doc.EXE");
        // Checks the test's own premise: the document really gives an image with 1Ah at offset 2.
        // Without it, the rows that expect no note would pass for the wrong reason.
        EXPECT_EQ(executable[2], '\x1A');
        if (test.firstLine.empty())
            EXPECT_EQ(run.errors, wroteStandardInput);
        else
            EXPECT_EQ(run.errors.rfind(test.firstLine, 0), 0u) << run.errors;
        // Neither word may appear anywhere, so a note that -Werror had turned into an error would
        // be caught even if the exit status stayed 0.
        EXPECT_EQ(run.errors.find("warning"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
    }
}

TEST(CliTest, HelpAndVersion) {
    Scratch scratch;
    for (const char* asking : {"--version", "-V"}) {
        RunResult version = scratch.lectern({asking});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.output, "lectern " LECTERN_VERSION "\n") << asking;
    }

    for (const char* asking : {"--help", "-h"}) {
        RunResult overview = scratch.lectern({asking});
        EXPECT_EQ(overview.status, 0) << asking;
        // The blanks on both sides tie the match to an entry in the list of commands; the bare
        // word "help" could be found elsewhere in the text.
        for (const char* command : {"  build ", "  info ", "  extract ", "  help "})
            EXPECT_NE(overview.output.find(command), std::string::npos) << overview.output;
    }

    // Three ways to ask for one page. In the last, -h follows a document name that this test never
    // creates, so the help has to come before the document is opened.
    for (const std::vector<std::string>& asking :
         {std::vector<std::string>{"help", "build"}, std::vector<std::string>{"build", "--help"},
          std::vector<std::string>{"build", "doc.txt", "-h"}}) {
        RunResult help = scratch.lectern(asking);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.output.rfind("usage: lectern build DOC", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("--notice FILE"), std::string::npos);
    }
    RunResult helpOnHelp = scratch.lectern({"help", "help"});
    EXPECT_EQ(helpOnHelp.status, 0) << helpOnHelp.errors;
    EXPECT_EQ(helpOnHelp.output.rfind("usage: lectern help [COMMAND]", 0), 0u) << helpOnHelp.output;
}

TEST(CliTest, TakesAnOutputInEveryFormOfTheOption) {
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{"-o", "{dir}/OUT.EXE"}, std::vector<std::string>{"-o{dir}/OUT.EXE"},
          std::vector<std::string>{"--output={dir}/OUT.EXE"}}) {
        Scratch scratch;
        scratch.write("doc.txt", "A document\n");
        std::vector<std::string> arguments = {"build", scratch.path("doc.txt")};
        // A part is kept up to "{dir}", and the full path of OUT.EXE takes the place of the rest:
        // "--output={dir}/OUT.EXE" becomes "--output=" and the path. A part without the mark, the
        // lone "-o", is kept whole, as find gives npos and substr then takes everything.
        for (const std::string& part : form)
            arguments.push_back(part.substr(0, part.find("{dir}")) +
                                (part.find("{dir}") == std::string::npos ? "" : scratch.path("OUT.EXE")));
        RunResult build = scratch.lectern(arguments);
        EXPECT_EQ(build.status, 0) << form[0] << ": " << build.errors;
        EXPECT_TRUE(std::filesystem::exists(scratch.path("OUT.EXE"))) << form[0];
    }
}

// Images another builder could make, which DOS runs: a whole number of pages with either form of the
// full last page, and banners worded otherwise. Each is described by info (its banner line quoted,
// an escape sequence in it made harmless), extracted, and shown (by snapshot, which reads FILE as
// show does).
TEST(CliTest, ReadsEveryImageTheFormatAllows) {
    // One line adds its text, its CR LF and a LineTable entry to the empty document's image.
    Result<BuiltImage, BuildError> empty = buildImage({}, {});
    ASSERT_FALSE(empty.isError());
    // Sized so that the image ends exactly at a page boundary. The 4 is two bytes of CR LF and two
    // of LineTable entry. With 512-byte pages and an empty image of 1000 bytes, 1004 is 492 into
    // its page, so the line gets 20 bytes and the image 1024. The outer remainder turns a full
    // page of padding into none.
    const std::string line((mzPageSize - (empty.value().fileBytes.size() + 4) % mzPageSize) % mzPageSize, 'x');
    auto withToolLine = [](std::string toolLine) {
        // Both functions hold the text by value, because the inner one runs long after
        // withToolLine has returned.
        return [toolLine](std::vector<uint8_t>& bytes) {
            std::string padded = toolLine;
            // The blanks bring the text to the full width of the banner line, so nothing of the
            // line it replaces is left behind a shorter one.
            padded.resize(bannerToolLineWidth, ' ');
            // bannerOffset counts from imageOrigin, as addresses in the loaded program do. Taking
            // the origin away and adding the MZ header's size turns it into a place in the file.
            std::copy(padded.begin(), padded.end(), bytes.begin() + mzHeaderSize + bannerOffset - imageOrigin);
        };
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        std::string builtBy;  // what info says after "built by"
    };
    // The first two rows write the two spellings of a full last page into bytes 2 and 3, low byte
    // first: 0200h is 512 bytes, and 0 means the same by convention. The others change the banner.
    // "Lectern 1.0" alone is taken as a version; wording before or after the number makes info
    // quote the line.
    const std::vector<Case> cases = {
        {"e_cblp 0200h", [](std::vector<uint8_t>& bytes) { bytes[2] = 0x00, bytes[3] = 0x02; },
         "Lectern " LECTERN_VERSION ", the same viewer"},
        {"e_cblp 0", [](std::vector<uint8_t>& bytes) { bytes[2] = bytes[3] = 0; },
         "Lectern " LECTERN_VERSION ", the same"},
        {"a sentence", withToolLine("Lectern document viewer, version 1.0"),
         "a Lectern viewer whose banner reads \"Lectern document viewer, version 1.0\", the same viewer"},
        {"a suffix", withToolLine("Lectern 1.0-beta"), "a Lectern viewer whose banner reads \"Lectern 1.0-beta\""},
        {"a v", withToolLine("Lectern v1.0"), "a Lectern viewer whose banner reads \"Lectern v1.0\""},
        {"a short line", withToolLine("Lectern 1.0"), "Lectern 1.0, the same viewer"},
        // ESC and BEL show as the PC's glyphs for them.
        {"an escape sequence", withToolLine("Lectern \x1B]0;owned\x07"),
         "a Lectern viewer whose banner reads \"Lectern \u2190]0;owned\u2022\""},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        Scratch scratch;
        writeImage(scratch, "doc.EXE", line + "\n", example.change);
        // The first two rows mean something just when the image fills its last page. This stops
        // the test if the padding sum no longer matches what the builder adds.
        ASSERT_EQ(scratch.read("doc.EXE").size() % mzPageSize, 0u);

        RunResult info = scratch.lectern({"info", scratch.path("doc.EXE")});
        EXPECT_EQ(info.status, 0) << info.errors;
        EXPECT_NE(info.output.find("built by               " + example.builtBy), std::string::npos) << info.output;
        EXPECT_EQ(info.output.find('\x1B'), std::string::npos) << "no escape reaches the terminal";
        RunResult raw = scratch.lectern({"info", "--raw", scratch.path("doc.EXE")});
        EXPECT_EQ(raw.status, 0) << raw.errors;
        EXPECT_EQ(raw.output.find('\x1B'), std::string::npos) << "nor with --raw";

        RunResult extract = scratch.lectern({"extract", scratch.path("doc.EXE"), "-o", scratch.path("out.txt")});
        EXPECT_EQ(extract.status, 0) << extract.errors;
        EXPECT_EQ(scratch.read("out.txt"), line + "\r\n");

        // Runs the viewer on the changed image, so the file must be runnable as well as readable.
        // The search below takes at most the line's first 80 characters, the width of the screen.
        RunResult shown = scratch.lectern({"snapshot", scratch.path("doc.EXE"), "--format", "ansi"});
        EXPECT_EQ(shown.status, 0) << shown.errors;
        EXPECT_NE(shown.output.find(line.substr(0, 80)), std::string::npos);
    }
}

// With --raw a banner line holding an escape sequence is printed quoted, its control bytes as \xNN.
TEST(CliTest, RawInfoQuotesAToolLineHoldingEscape) {
    Scratch scratch;
    writeImage(scratch, "doc.EXE", "text\n", [](std::vector<uint8_t>& bytes) {
        const std::string toolLine = "Lectern \x1B]0;owned\x07";
        // Copies the text without padding; the fill below then blanks the rest of the banner line.
        // Without it, the end of the builder's own line would stay and appear inside the quotes.
        std::copy(toolLine.begin(), toolLine.end(), bytes.begin() + mzHeaderSize + bannerOffset - imageOrigin);
        std::fill(bytes.begin() + mzHeaderSize + bannerOffset - imageOrigin + toolLine.size(),
                  bytes.begin() + mzHeaderSize + bannerOffset - imageOrigin + bannerToolLineWidth, ' ');
    });
    RunResult raw = scratch.lectern({"info", "--raw", scratch.path("doc.EXE")});
    EXPECT_EQ(raw.status, 0) << raw.errors;
    // The doubled backslashes stand for the printed characters \x1B, four of them in place of the
    // one control byte.
    EXPECT_NE(raw.output.find("built by               a Lectern viewer whose banner reads "
                              "\"Lectern \\x1B]0;owned\\x07\", the same viewer"),
              std::string::npos)
        << raw.output;
}

// ---- Every way of getting it wrong: the message, the exit status, and nothing left behind.

struct BadInputCase {
    // Becomes part of the test's name once the characters that are not letters or digits are
    // dropped, so it must still differ from the other names after that.
    std::string name;
    // May be empty, for a case that needs no files or is about a missing one.
    std::function<void(const Scratch&)> prepare;
    std::vector<std::string> arguments;  // "{dir}" stands for the work directory
    // 2 when the command line itself is wrong, 1 when the command was understood but a file or its
    // contents stopped it.
    int status;
    std::string message;                                   // the start of stderr; "{dir}" as above
    // Asked after `prepare`, so it can try the very file or directory that was set up. True skips
    // the case; an empty function means that the case applies everywhere.
    std::function<bool(const Scratch&)> cannotHappenHere;  // e.g. permissions that root ignores
};

// GoogleTest names a case by this rather than by its bytes.
void PrintTo(const BadInputCase& testCase, std::ostream* stream) { *stream << testCase.name; }

void writeDocument(const Scratch& scratch) { scratch.write("doc.txt", "A document\nof two lines\n"); }

// The opening of the message for a file over the room. Its row adds the sizes, worked out from
// largestDocumentRoom() so that they follow the viewer when it grows or shrinks.
std::string tooLargeText() { return "the document is too large: "; }

// A document file larger than the builder reads at all: more than four bytes (the longest UTF-8
// character) for each byte of text a program holds.
size_t farTooLarge() { return 4 * (largestDocumentRoom() + 1) + 1; }

// Smaller than the room as a file, larger with its CR LF line ends and LineTables.
std::string tooLargeOnceEnded() {
    // 30000 lines of 17 bytes make a file of 510000. Stored, each line takes 16 bytes of text, 2
    // of CR LF and 2 of LineTable, 600000 together. The room has to lie between the two sums for
    // the case to test what it is meant to.
    std::string document;
    for (int line = 0; line < 30000; ++line)
        document += std::string(16, 'x') + "\n";
    return document;
}

std::vector<uint8_t> tooLargeOnceEndedBytes() {
    std::string document = tooLargeOnceEnded();
    return std::vector<uint8_t>(document.begin(), document.end());
}

// Executables that go wrong in each way a file can, all named doc.EXE. The damaged Lectern images
// are built from a two-line document.
void writeTwoLineImage(const Scratch& scratch, const std::function<void(std::vector<uint8_t>&)>& damage) {
    writeImage(scratch, "doc.EXE", "text\nmore\n", damage);
}
void writeTruncatedImage(const Scratch& s) {
    // One byte less than the MZ header's lengths promise; the header itself is unchanged.
    writeTwoLineImage(s, [](auto& bytes) { bytes.pop_back(); });
}
void writeImageWithATail(const Scratch& s) {
    writeTwoLineImage(s, [](auto& bytes) { bytes.push_back(0); });
}
void writeImageWithADamagedLineTable(const Scratch& s) {
    // Falls in entry 1 of the LineTable, the entry that the expected message names. The file's
    // length stays right, so the check of the lengths passes and the table's own check has to find
    // the fault.
    writeTwoLineImage(s, [](auto& bytes) { bytes[bytes.size() - 4] += 1; });
}
// documentLength two bytes longer: the text would run into the record.
void writeImageWhoseTextLengthDisagrees(const Scratch& s) {
    // Adds to the low byte alone, which is enough for so short a text. The MZ header still agrees
    // with the file's size, so this fault too is left for the LineTable check.
    writeTwoLineImage(
        s, [](auto& bytes) { bytes[mzHeaderSize + LECTERN_IMAGE_OFFSET(documentLength) - imageOrigin] += 2; });
}
// Twelve bytes, the number that the expected message gives. It starts with MZ, so it gets past the
// check of the signature and fails on its length.
void writeShortFile(const Scratch& s) { s.write("doc.EXE", "MZ0123456789"); }
void writeEmptyFile(const Scratch& s) { s.write("doc.EXE", ""); }
void writeText(const Scratch& s) { s.write("doc.EXE", "A document\nof two lines\n"); }
void writeAnotherProgram(const Scratch& s) {
    std::string program(1024, '\x90');
    // The length of 10 is given because the text holds NULs, at which a plain literal would end.
    // The header says 0 bytes on the last page, meaning a full one, and 2 pages: 2 x 512 is the
    // 1024 bytes of the file. With its lengths in order, the program is refused for not being a
    // Lectern image.
    program.replace(0, 10, std::string("MZ\x00\x00\x02\x00\x00\x00\x02\x00", 10));
    s.write("doc.EXE", program);
}

// Files that are no sound Lectern executable, each refused alike by info and by extract (which
// then leaves no output behind).
struct DamagedFile {
    // Goes into two test names, behind "InfoOn" and "ExtractFrom".
    const char* name;
    std::function<void(const Scratch&)> prepare;
    const char* fault;  // the start of the message after the file's name
};

// Faults that end in a line feed fix the message to the end of its line; the others fix its
// beginning and leave the rest free. The rows run from a file that is not there, through wrong
// signatures and lengths, to damage that is found only inside the image.
const std::vector<DamagedFile> damagedFiles = {
    {"MissingFile", {}, "cannot open it: No such file or directory\n"},
    {"EmptyFile", writeEmptyFile, "not a DOS executable: it does not start with \"MZ\"\n"},
    {"Text", writeText, "not a DOS executable: it does not start with \"MZ\"\n"},
    {"FileShorterThanItsHeader", writeShortFile, "truncated: 12 bytes, less than the 64-byte MZ header\n"},
    {"TruncatedImage", writeTruncatedImage, "truncated: the MZ header gives"},
    {"LengthsThatDisagree", writeImageWithATail, "the lengths disagree: the MZ header gives"},
    {"TextLengthThatDisagrees", writeImageWhoseTextLengthDisagrees, "damaged LineTable: entry 0 is "},
    {"DamagedLineTable", writeImageWithADamagedLineTable, "damaged LineTable: entry 1"},
    {"AnotherProgram", writeAnotherProgram, "not a Lectern executable"},
};

std::vector<BadInputCase> damagedFileCases() {
    std::vector<BadInputCase> cases;
    for (const DamagedFile& file : damagedFiles) {
        std::string message = "lectern: error: {dir}/doc.EXE: " + std::string(file.fault);
        // Each row gives two cases with one expected message, so the nine rows make eighteen.
        // Extract names an output that does not exist yet; if it were created before the image is
        // checked, the comparison of the directory would show it.
        cases.push_back({std::string("InfoOn") + file.name, file.prepare, {"info", "{dir}/doc.EXE"}, 1, message, {}});
        cases.push_back({std::string("ExtractFrom") + file.name,
                         file.prepare,
                         {"extract", "{dir}/doc.EXE", "-o", "{dir}/out.txt"},
                         1,
                         message,
                         {}});
    }
    return cases;
}

std::vector<BadInputCase> makeBadInputCases() {
    // The fields of a row are the name, the preparation, the arguments, the status, the start of
    // the message and the reason to skip. Most messages are written out in full, so that a change
    // of wording is noticed. For DocumentTooLargeOnceEnded the fault is taken from buildImage, and
    // the row checks that the command passes it on unchanged. Where a row adds --force, the
    // refusal must hold even though overwriting was allowed.
    std::vector<BadInputCase> cases = {
        // clang-format off
        {"MissingInput", {}, {"build", "{dir}/missing.txt"}, 1,
         "lectern: error: {dir}/missing.txt: cannot open it: No such file or directory\n", {}},
        {"DirectoryAsInput", [](const Scratch& s) { fs::create_directory(s.work / "folder.txt"); },
         {"build", "{dir}/folder.txt"}, 1, "lectern: error: {dir}/folder.txt: is a directory, not a file\n", {}},
        // clang-format on
        {"UnreadableInput",
         [](const Scratch& s) {
             // The document is written while that is still permitted, and its permissions are
             // taken away afterwards.
             writeDocument(s);
             fs::permissions(s.work / "doc.txt", fs::perms::none);
         },
         {"build", "{dir}/doc.txt"},
         1,
         "lectern: error: {dir}/doc.txt: cannot open it: Permission denied\n",
         [](const Scratch& s) { return canStillRead(s.path("doc.txt")); }},
        {"FileFarLargerThanTheRoom",
         [](const Scratch& s) { s.write("doc.txt", std::string(farTooLarge(), 'x')); },
         {"build", "{dir}/doc.txt"},
         1,
         "lectern: error: {dir}/doc.txt: " + tooLargeText() + "the file is " + std::to_string(farTooLarge()) +
             " bytes, " + std::to_string(farTooLarge() - largestDocumentRoom()) + " over the " +
             std::to_string(largestDocumentRoom()) +
             " bytes of text a program holds, with two more for each line; split it into parts\n",
         {}},
        {"DocumentTooLargeOnceEnded",
         [](const Scratch& s) { s.write("doc.txt", tooLargeOnceEnded()); },
         {"build", "{dir}/doc.txt"},
         1,
         "lectern: error: {dir}/doc.txt: " + buildImage(tooLargeOnceEndedBytes(), {}).error().fault + "\n",
         {}},
        {"LineLongerThanAChunk",
         [](const Scratch& s) { s.write("doc.txt", std::string(largestDocumentRoom() + 1, 'x')); },
         {"build", "{dir}/doc.txt"},
         1,
         "lectern: error: {dir}/doc.txt: line 1 is " + std::to_string(largestDocumentRoom() + 1) +
             " bytes long; a line holds at most 65514\n",
         {}},
        // clang-format off
        {"TitleTooLong", writeDocument, {"build", "{dir}/doc.txt", "--title", std::string(81, 'T')}, 2,
         "lectern: error: option '--title': the title is 81 characters long; the header bar shows at most 80\n", {}},
        {"FileNameTooLongForTheTitle", [](const Scratch& s) { s.write(std::string(85, 'n') + ".txt", "text\n"); },
         {"build", "{dir}/" + std::string(85, 'n') + ".txt"}, 1,
         "lectern: error: {dir}/" + std::string(85, 'n') + ".txt: the title is 85 characters long", {}},
        {"OutputIsTheInput", writeDocument, {"build", "{dir}/doc.txt", "-o", "{dir}/doc.txt"}, 1,
         "lectern: error: {dir}/doc.txt: would overwrite the input {dir}/doc.txt; choose another output with -o\n", {}},
        {"OutputIsTheInputByAnotherPath", writeDocument, {"build", "{dir}/doc.txt", "-o", "{dir}/./doc.txt", "--force"},
         1, "lectern: error: {dir}/./doc.txt: would overwrite the input {dir}/doc.txt", {}},
        {"OutputIsAHardLinkToTheInput",
         [](const Scratch& s) {
             // doc.EXE is the default output for doc.txt, and here both names lead to one file.
             // Comparing paths would not show it, so the command has to compare the files
             // themselves. --force rules out a refusal merely because the output exists.
             writeDocument(s);
             fs::create_hard_link(s.work / "doc.txt", s.work / "doc.EXE");
         },
         {"build", "{dir}/doc.txt", "--force"}, 1, "lectern: error: {dir}/doc.EXE: would overwrite the input", {}},
        {"DefaultOutputIsTheInput", [](const Scratch& s) { s.write("old.EXE", "text named like a program\n"); },
         {"build", "{dir}/old.EXE"}, 1, "lectern: error: {dir}/old.EXE: would overwrite the input {dir}/old.EXE", {}},
        {"OutputIsTheNotice",
         [](const Scratch& s) {
             // The notice is an input as much as the document is, so the output may not replace it
             // either, even with --force.
             writeDocument(s);
             s.write("notice.txt", "The owner's notice\n");
         },
         {"build", "{dir}/doc.txt", "--notice", "{dir}/notice.txt", "-o", "{dir}/notice.txt", "--force"}, 1,
         "lectern: error: {dir}/notice.txt: would overwrite the input {dir}/notice.txt", {}},
        {"ExistingOutputWithoutForce",
         [](const Scratch& s) {
             // The default output name is taken already. The old contents are part of the
             // snapshot, so the case also fails if the refused build had emptied or changed the
             // file.
             writeDocument(s);
             s.write("doc.EXE", "an older file");
         },
         {"build", "{dir}/doc.txt"}, 1, "lectern: error: {dir}/doc.EXE: already exists; add --force to replace it\n", {}},
        {"OutputInAMissingDirectory", writeDocument, {"build", "{dir}/doc.txt", "-o", "{dir}/nowhere/doc.EXE"}, 1,
         "lectern: error: {dir}/nowhere/doc.EXE: cannot create a file in {dir}/nowhere: No such file or directory\n", {}},
        {"OutputInAReadOnlyDirectory",
         [](const Scratch& s) {
             // Read and search permission remain, so that the snapshot can still list the
             // directory; creating a file in it is what fails. The scratch directory's destructor
             // gives the write permission back.
             writeDocument(s);
             fs::create_directory(s.work / "locked");
             fs::permissions(s.work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         },
         {"build", "{dir}/doc.txt", "-o", "{dir}/locked/doc.EXE"}, 1,
         "lectern: error: {dir}/locked/doc.EXE: cannot create a file in {dir}/locked: Permission denied\n",
         [](const Scratch& s) { return canStillWrite(s.path("locked")); }},
        {"OutputOnAPathNobodyWrites", writeDocument, {"build", "{dir}/doc.txt", "-o", "/sys/lectern-test.EXE"}, 1,
         "lectern: error: /sys/lectern-test.EXE: cannot create a file in /sys: ", {}},
        {"OutputUnderAFile", writeDocument, {"build", "{dir}/doc.txt", "-o", "{dir}/doc.txt/out.EXE"}, 1,
         "lectern: error: {dir}/doc.txt/out.EXE: cannot create a file in {dir}/doc.txt: Not a directory\n", {}},
        {"OutputIsADirectory",
         [](const Scratch& s) {
             // --force allows an existing file to be replaced, but a directory is refused all the
             // same, and with a message that asks for a file name.
             writeDocument(s);
             fs::create_directory(s.work / "folder");
         },
         {"build", "{dir}/doc.txt", "-o", "{dir}/folder", "--force"}, 1,
         "lectern: error: {dir}/folder: is a directory; give the output a file name\n", {}},
        {"MissingNotice", writeDocument, {"build", "{dir}/doc.txt", "--notice", "{dir}/none.txt"}, 1,
         "lectern: error: {dir}/none.txt: cannot open it: No such file or directory\n", {}},
        // clang-format on
        {"NoticeWithAnEndOfFileByte",
         [](const Scratch& s) {
             // The blank after \x1A ends the escape. With "fine" directly behind it, the f would
             // be read as one more hex digit. The byte is on the second line, which is the line
             // the message has to name.
             writeDocument(s);
             s.write("notice.txt", "Fine\nNot \x1A fine\n");
         },
         {"build", "{dir}/doc.txt", "--notice", "{dir}/notice.txt"},
         1,
         "lectern: error: {dir}/notice.txt: notice line 2 holds the end-of-file byte 1Ah",
         {}},
        {"FooterTooLong",
         writeDocument,
         {"build", "{dir}/doc.txt", "--footer", std::string(64, 'k')},
         2,
         "lectern: error: the footer text is 64 characters long; at most 63 fit",
         {}},
        {"BinaryDocument",
         [](const Scratch& s) { s.write("doc.txt", std::string("MZ\x90\x00\x03\x00", 6)); },
         {"build", "{dir}/doc.txt"},
         1,
         "lectern: error: {dir}/doc.txt: not a text document: it holds a NUL byte, at line 1 (byte 4 of the file), as "
         "programs, "
         "images and UTF-16 text do\n",
         {}},
        // With its byte order mark UTF-16 is read as such; without one it is no text lectern can tell.
        // clang-format off
        {"Utf16DocumentWithoutItsMark", [](const Scratch& s) { s.write("doc.txt", std::string("o\x00k\x00\n\x00", 6)); },
         {"build", "{dir}/doc.txt"}, 1, "lectern: error: {dir}/doc.txt: not a text document: it holds a NUL byte, at line 1 (byte 2 of the file)",
         {}},
        {"LintOnABinaryDocument", [](const Scratch& s) { s.write("doc.txt", std::string("text\n\x00", 6)); },
         {"lint", "{dir}/doc.txt"}, 1, "lectern: error: {dir}/doc.txt: not a text document: it holds a NUL byte, at line 2 (byte 6 of the file)",
         // clang-format on
         {}},
        {"InfoOnAFileLargerThanAnyImage",
         [](const Scratch& s) { s.write("doc.EXE", "MZ" + std::string(largestImageFile - 1, 'x')); },
         {"info", "{dir}/doc.EXE"},
         1,
         "lectern: error: {dir}/doc.EXE: not a Lectern executable: the file is " +
             std::to_string(largestImageFile + 1) + " bytes, and an image is at most " +
             std::to_string(largestImageFile) + " bytes\n",
         {}},
        {"ExtractIntoAMissingDirectory",
         [](const Scratch& s) { writeImage(s, "doc.EXE", "text\n"); },
         {"extract", "{dir}/doc.EXE", "-o", "{dir}/nowhere/out.txt"},
         1,
         "lectern: error: {dir}/nowhere/out.txt: cannot create a file in {dir}/nowhere: No such file or directory\n",
         {}},
        {"ExtractOverAnExistingFile",
         [](const Scratch& s) {
             // Extract keeps to the same rule as build: without --force an existing file stays,
             // which "keep me" in the snapshot confirms.
             writeImage(s, "doc.EXE", "text\n");
             s.write("doc.txt", "keep me");
         },
         {"extract", "{dir}/doc.EXE", "-o", "{dir}/doc.txt"},
         1,
         "lectern: error: {dir}/doc.txt: already exists; add --force to replace it\n",
         {}},
        {"ExtractOverItsInput",
         [](const Scratch& s) { writeImage(s, "doc.EXE", "text\n"); },
         {"extract", "{dir}/doc.EXE", "-o", "{dir}/doc.EXE", "--force"},
         1,
         "lectern: error: {dir}/doc.EXE: would overwrite the input",
         {}},
        // An output that is no regular file is never replaced, --force or not.
        {"BuildIntoANamedPipe",
         [](const Scratch& s) {
             // No process reads from this pipe, so opening it for writing in the usual way would
             // wait for good. The refusal has to come from looking at the kind of file first, and
             // the snapshot then shows that the pipe is still a pipe.
             writeDocument(s);
             mkfifo(s.path("pipe").c_str(), 0644);
         },
         {"build", "{dir}/doc.txt", "-o", "{dir}/pipe", "--force"},
         1,
         "lectern: error: {dir}/pipe: is a named pipe; lectern writes only regular files and replaces nothing else, "
         "even with --force\n",
         {}},
        {"ExtractIntoANamedPipe",
         [](const Scratch& s) {
             // Extract, snapshot and html get rows of their own beside build, so that each command
             // that writes a file is held to the same rule about pipes.
             writeImage(s, "doc.EXE", "text\n");
             mkfifo(s.path("pipe").c_str(), 0644);
         },
         // clang-format off
         {"extract", "{dir}/doc.EXE", "-o", "{dir}/pipe", "--force"}, 1, "lectern: error: {dir}/pipe: is a named pipe;", {}},
        {"SnapshotIntoANamedPipe",
         [](const Scratch& s) {
             writeDocument(s);
             mkfifo(s.path("pipe").c_str(), 0644);
         },
         {"snapshot", "{dir}/doc.txt", "--format", "ansi", "-o", "{dir}/pipe", "--force"}, 1,
         "lectern: error: {dir}/pipe: is a named pipe;", {}},
        {"HtmlIntoANamedPipe",
         [](const Scratch& s) {
             writeDocument(s);
             mkfifo(s.path("pipe").c_str(), 0644);
         },
         {"html", "{dir}/doc.txt", "-o", "{dir}/pipe", "--force"}, 1, "lectern: error: {dir}/pipe: is a named pipe;", {}},
        {"BuildOverADevice", writeDocument, {"build", "{dir}/doc.txt", "-o", "/dev/null", "--force"}, 1,
         "lectern: error: /dev/null: is a device; lectern writes only regular files", {}},
        // Names that would drive the terminal are printed quoted, escapes spelt out.
        {"InfoOnANameWithEscapes", {}, {"info", "{dir}/x\x1b]0;owned\x07\x1b[2J.EXE"}, 1,
         "lectern: error: \"{dir}/x\\x1B]0;owned\\x07\\x1B[2J.EXE\": cannot open it: No such file or directory\n", {}},
        {"BuildOfANameWithEscapes", {}, {"build", "{dir}/\x1b[31mdoc.txt"}, 1,
         "lectern: error: \"{dir}/\\x1B[31mdoc.txt\": cannot open it", {}},
        {"SnapshotTimeLimitOfNoSeconds", writeDocument, {"snapshot", "{dir}/doc.txt", "--format", "ansi", "--time-limit", "0"}, 2,
         "lectern: error: --time-limit takes whole seconds from 1 to 3600, not \"0\"\n", {}},
        // clang-format on
        // The code the entry stub calls replaced by an instruction that does not exist.
        {"SnapshotOfAViewerThatFaults",
         [](const Scratch& s) {
             // Patches the viewer's start-up code so that running the image fails, while its
             // lengths, its banner and its document stay as they were. The reader accepts the
             // file, and the failure appears when snapshot runs it.
             writeImage(s, "doc.EXE", "text\n", [](std::vector<uint8_t>& bytes) {
                 constexpr size_t stubCall = 0x44;  // file offset of the stub's near call
                 // E8h is the opcode of a near call. If the entry stub ever changes shape, this
                 // fails here instead of letting the patch land on some other code.
                 ASSERT_EQ(bytes[stubCall], 0xE8);
                 // A near call counts from the instruction after it, three bytes on, and stores
                 // the distance low byte first. A distance of 0100h would give 44h + 3 + 100h =
                 // 147h. The sum works in file offsets because the call and its target are shifted
                 // by the same amount.
                 const size_t target =
                     stubCall + 3 + static_cast<uint16_t>(bytes[stubCall + 1] | bytes[stubCall + 2] << 8);
                 bytes[target] = 0x0F;  // UD2
                 bytes[target + 1] = 0x0B;
             });
         },
         {"snapshot", "{dir}/doc.EXE", "--format", "ansi"},
         1,
         "lectern: error: {dir}/doc.EXE: the viewer failed: an invalid instruction",
         {}},
        {"HtmlOverItsNotice",
         [](const Scratch& s) {
             // The rule that an output may not replace an input, tried on html and its notice.
             writeDocument(s);
             s.write("notice.txt", "A notice\n");
         },
         {"html", "{dir}/doc.txt", "--notice", "{dir}/notice.txt", "-o", "{dir}/notice.txt", "--force"},
         1,
         "lectern: error: {dir}/notice.txt: would overwrite the input",
         {}},
        {"BuildOntoADirectory",
         [](const Scratch& s) {
             // The directory carries the name that an executable would have, so the extension does
             // not make it acceptable as an output.
             writeDocument(s);
             fs::create_directory(s.work / "out.EXE");
         },
         {"build", "{dir}/doc.txt", "-o", "{dir}/out.EXE", "--force"},
         1,
         "lectern: error: {dir}/out.EXE: is a directory; give the output a file name\n",
         {}},
        {"NoArguments", {}, {}, 2, "usage: lectern COMMAND [ARGUMENTS]\n", {}},
        {"UnknownCommand", {}, {"frobnicate"}, 2, "lectern: error: no command 'frobnicate'\n", {}},
        {"CommandMisspelt", {}, {"bild"}, 2, "lectern: error: no command 'bild'; did you mean 'build'?\n", {}},
        // Two neighbours typed the wrong way round are one slip, as near as one wrong letter.
        {"CommandLettersSwapped", {}, {"shwo"}, 2, "lectern: error: no command 'shwo'; did you mean 'show'?\n", {}},
        // clang-format off
        {"CommandLettersSwappedInside", {}, {"lnit"}, 2, "lectern: error: no command 'lnit'; did you mean 'lint'?\n", {}},
        {"HelpOnAMisspeltCommand", {}, {"help", "extarct"}, 2,
         "lectern: error: no command 'extarct'; did you mean 'extract'?\n", {}},
        {"OptionMisspelt", writeDocument, {"build", "{dir}/doc.txt", "--titel=Manual"}, 2,
         "lectern: error: unknown option '--titel'; did you mean '--title'?\nusage: lectern build DOC", {}},
        {"WarningOptionMisspelt", writeDocument, {"lint", "{dir}/doc.txt", "-Werorr"}, 2,
         "lectern: error: unknown option '-Werorr'; did you mean '-Werror'?\n", {}},
        {"FlagWithAValueAttached", writeDocument, {"build", "{dir}/doc.txt", "-ffoo"}, 2,
         "lectern: error: unknown option '-ffoo'\n", {}},
        {"UnknownOption", writeDocument, {"build", "{dir}/doc.txt", "--frob"}, 2,
         "lectern: error: unknown option '--frob'\nusage: lectern build DOC", {}},
        {"NoDocument", {}, {"build"}, 2, "lectern: error: no document given\nusage: lectern build DOC", {}},
        {"OptionWithoutItsValue", writeDocument, {"build", "{dir}/doc.txt", "--title"}, 2,
         "lectern: error: option '--title' needs a value\n", {}},
        {"ColourThatIsNoHex", writeDocument, {"build", "{dir}/doc.txt", "--colour", "ZZ"}, 2,
         "lectern: error: option '--colour' takes two hex digits", {}},
        {"ColourWithALetterPastF", writeDocument, {"build", "{dir}/doc.txt", "--colour", "1g"}, 2,
         "lectern: error: option '--colour' takes two hex digits", {}},
        {"ColourOfThreeDigits", writeDocument, {"build", "{dir}/doc.txt", "--colour", "1F0"}, 2,
         "lectern: error: option '--colour' takes two hex digits", {}},
        {"OptionGivenTwice", writeDocument, {"build", "{dir}/doc.txt", "-o", "{dir}/a.EXE", "--output", "{dir}/b.EXE"}, 2,
         "lectern: error: option '--output' is given twice\n", {}},
        // clang-format on
        {"HelpOnAnUnknownCommand", {}, {"help", "frobnicate"}, 2, "lectern: error: no command 'frobnicate'\n", {}},
        {"InfoWithoutAFile", {}, {"info"}, 2, "lectern: error: no executable given\nusage: lectern info FILE", {}},
    };
    // The temporary list lives until the loop is over, so its cases can be moved out of it instead
    // of copied.
    for (BadInputCase& damaged : damagedFileCases())
        cases.push_back(std::move(damaged));
    return cases;
}

const std::vector<BadInputCase>& badInputCases() {
    // Built on the first call and kept, so the reference stays valid until the program ends.
    // Building the list is not free: one of its rows runs the builder on a document of 30000
    // lines.
    static const std::vector<BadInputCase> cases = makeBadInputCases();
    return cases;
}

// A name with escape sequences reaches the terminal quoted wherever a command prints it: info's
// first line, lint's FILE:LINE:COL, build's warnings about the output name and the stored name.
TEST(CliTest, NamesWithEscapesArePrintedQuoted) {
    Scratch scratch;
    const std::string odd = "x\x1b]0;owned\x07";
    scratch.write(odd + ".txt", "~/K\n");
    writeImage(scratch, odd + ".EXE", "text\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;  // part of what lectern prints
    };
    const std::string quotedName = "x\\x1B]0;owned\\x07";
    // In the first two rows the expected text includes the closing quote. For info it follows the
    // file name; for lint it follows the position, so name, line and column stand inside one pair
    // of quotes. The last row has a plain output name and puts the escape sequence into the stored
    // name.
    const std::vector<Case> cases = {
        {{"info", scratch.path(odd + ".EXE")}, quotedName + ".EXE\"\n"},
        {{"lint", scratch.path(odd + ".txt")}, quotedName + ".txt:1:1\": warning:"},
        {{"build", scratch.path(odd + ".txt"), "-o", scratch.path(odd + ".bin")}, quotedName + ".bin"},
        {{"build", scratch.path(odd + ".txt"), "-o", scratch.path("plain.EXE"), "--save-as", "\x1b[2Jx.txt", "--force"},
         "\\x1B[2Jx.txt"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.front());
        RunResult run = scratch.lectern(testCase.arguments);
        // The two streams are searched as one, since info answers on standard output and warnings
        // go to standard error.
        const std::string printed = run.output + run.errors;
        EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
        EXPECT_EQ(printed.find('\x07'), std::string::npos) << printed;
        EXPECT_NE(printed.find(testCase.shown), std::string::npos) << printed;
    }
}

// Output to the standard output by name is written into, not replaced.
TEST(CliTest, WritesIntoStandardOutputNamedAsTheOutput) {
    Scratch scratch;
    writeImage(scratch, "doc.EXE", "text\n");
    // A run without -o gives the bytes to compare with, so the test does not repeat what extract
    // should print.
    RunResult plain = scratch.lectern({"extract", scratch.path("doc.EXE")});
    RunResult run = scratch.lectern({"extract", scratch.path("doc.EXE"), "-o", "/dev/stdout"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, plain.output);
    // Guards the comparison above, which two empty outputs would pass.
    EXPECT_FALSE(run.output.empty());
}

// Code that is not this lectern's viewer and loops for good is stopped by the time limit, not after
// minutes of its instruction budget.
TEST(CliTest, SnapshotStopsForeignCodeAtItsTimeLimit) {
    Scratch scratch;
    writeImage(scratch, "LOOP.EXE", "text\n", [](std::vector<uint8_t>& file) {
        // The stub's call is at address 104h in the loaded program and C0h lower in the file, at
        // 44h. The sum for `start` works in addresses and takes C0h away at the end.
        constexpr size_t stubCall = 0x104 - 0xC0;  // the entry stub's call to the start-up, in the file
        ASSERT_EQ(file[stubCall], 0xE8);
        size_t start = 0x104 + 3 + static_cast<uint16_t>(file[stubCall + 1] | file[stubCall + 2] << 8) - 0xC0;
        // EBh is a short jump and FEh the distance -2, counted from the end of the two-byte
        // instruction, so it lands on itself. The program never asks for a key, and a limit of one
        // second keeps the test short.
        file[start] = 0xEB;  // jmp $
        file[start + 1] = 0xFE;
    });
    RunResult run = scratch.lectern({"snapshot", scratch.path("LOOP.EXE"), "--format", "ansi", "--time-limit", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("the program ran for longer than 1 s without waiting for a key; --time-limit gives it "
                              "longer"),
              std::string::npos)
        << run.errors;
}

// Adds nothing to the fixture: each test makes its own Scratch, and the parameter is one row of
// the table.
class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, IsRefusedWithItsMessageAndLeavesNothingBehind) {
    const BadInputCase& testCase = GetParam();
    Scratch scratch;
    if (testCase.prepare)
        testCase.prepare(scratch);
    // Comes after the preparation because it probes the prepared files. GTEST_SKIP leaves the test
    // at once, so a user whom permissions do not stop, such as root, gets a skipped case and not a
    // failure.
    if (testCase.cannotHappenHere && testCase.cannotHappenHere(scratch))
        GTEST_SKIP() << "this user is not stopped by file permissions";
    const std::string directory = scratch.work.string();
    // The rows are built before any scratch directory exists and are shared by all the tests, so
    // the path goes into a copy of the arguments here, and into the expected message below.
    std::vector<std::string> arguments;
    for (const std::string& argument : testCase.arguments)
        arguments.push_back(replaceAll(argument, "{dir}", directory));
    // Taken after the preparation and before the run, so the comparison at the end covers what
    // lectern did and nothing that the case set up.
    const auto before = scratch.snapshot();

    RunResult run = scratch.lectern(arguments);
    EXPECT_EQ(run.status, testCase.status);
    // The message is a prefix, which lets a row leave out the usage text or advice that follows.
    // The actual messages are shown on failure, since the prefix alone would not tell what was
    // printed.
    EXPECT_EQ(run.errors.rfind(replaceAll(testCase.message, "{dir}", directory), 0), 0u) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.find('\x1B'), std::string::npos) << "no escape byte from the input reaches the terminal";
    // Compares names and contents, so a new file, a missing one and a changed one all fail the
    // test.
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Cli, BadInputTest, ::testing::ValuesIn(badInputCases()),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and insists that they differ. Anything but letters and digits is
                             // dropped from a copy, as the parameter is const. The cast matters
                             // because isalnum is undefined for a negative char.
                             name.erase(
                                 std::remove_if(name.begin(), name.end(),
                                                [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                                 name.end());
                             return name;
                         });

}  // namespace
}  // namespace lectern::testing
