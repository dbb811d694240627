// DOS files and printers on the host.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/terminal/host_files.h"

namespace lectern::terminal {
namespace {

// Exercises HostFileSystem against a fresh temporary directory and checks two things: the DOS
// result each call returns and what then lies on the host's disk. A test puts files, links or a
// small spooler script in the directory, constructs a file system with an access mode, installs an
// answer for its questions, and drives create or open, then write, then close. The questions asked
// and the outcome sentences are read afterwards to show why an operation went as it did. The
// questions live in one static list, so a test must look at them before its next answerAll call.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen letters over the six X's in place, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/lectern-host-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    // Single quotes are enough for the shell because the path is a fixed prefix plus letters and
    // digits. rm removes links themselves, so a link left by a test does not lead the deletion
    // elsewhere.
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    std::string path(const std::string& name) const { return directory + "/" + name; }
    // A missing file reads as an empty string, the same as an empty file. The printing tests rely
    // on this to look at printed.txt before any job has created it. Binary mode keeps CR LF pairs
    // as they are on disk.
    std::string contents(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before a file system under test touches it. An existing file is truncated; a
    // missing subdirectory is not made.
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // A print command that keeps what it is given in printed.txt.
    std::string fakePrintCommand() const {
        std::string command = path("lp");
        // The job arrives on standard input, and cat runs until that is closed. Appending means a
        // second job, or one job sent twice, would show in printed.txt.
        std::ofstream(command) << "#!/bin/sh\ncat >> '" << path("printed.txt") << "'\necho 'request id is lp-1'\n";
        // A stream creates the script without execute permission, so it could not be run as a
        // command before this.
        chmod(command.c_str(), 0755);
        return command;
    }

    // Every question the file system asks is answered so and kept, in order.
    static std::vector<std::string>& answerAll(HostFileSystem& files, bool yes) {
        // Being static, the list outlives this call, so both the returned reference and the stored
        // callback stay valid. The price is that a second answerAll clears what an earlier
        // reference still points at.
        static std::vector<std::string> asked;
        asked.clear();
        // The answer is captured by value because the callback is called long after this
        // function's parameter is gone.
        files.setConfirmation([yes](const std::string& question) {
            asked.push_back(question);
            return yes;
        });
        return asked;
    }
    // The names in the directory, sorted.
    std::vector<std::string> listing() const {
        // readdir promises no order, so the names are sorted to make two listings comparable.
        // Hidden names are kept, which lets a stray dot file show up; subdirectories appear by
        // name and are not entered.
        std::vector<std::string> names;
        if (DIR* folder = opendir(directory.c_str())) {
            while (dirent* entry = readdir(folder))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            closedir(folder);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back.
    static std::string fileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    static std::vector<uint8_t> bytes(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Absolute and without a trailing slash: path() adds the slash, and a sibling name can be
    // formed by appending to it.
    std::string directory;
};

TEST_F(HostFiles, createEmptiesAFileTheReaderLetsItReplace) {
    writeFile("out.txt", "old text that is longer");
    HostFileSystem files("", FileAccess::reader, directory);
    const std::vector<std::string>& questions = answerAll(files, true);
    pc::DosResult handle = files.create("out.txt");
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(questions, std::vector<std::string>{"out.txt exists: replace it? (Y/N)"});
    // DOS programs start with handles 0 to 4 on the standard devices, so the first file gets 5.
    EXPECT_EQ(handle.value, 5);
    pc::DosResult written = files.write(handle.value, bytes("new\r\n"));
    EXPECT_TRUE(written.ok());
    // This 5 is the byte count, three letters plus CR and LF, and has nothing to do with the
    // handle's value.
    EXPECT_EQ(written.value, 5);
    EXPECT_TRUE(files.close(handle.value).ok());
    // The old text has 23 characters, so a create that did not truncate would leave 18 of them
    // after the new five.
    EXPECT_EQ(contents("out.txt"), "new\r\n");
}

TEST_F(HostFiles, openWritesOverTheStartAndKeepsTheRest) {
    writeFile("out.txt", "0123456789");
    HostFileSystem files("", FileAccess::reader, directory);
    answerAll(files, true);
    pc::DosResult handle = files.open("out.txt");
    ASSERT_TRUE(handle.ok());
    ASSERT_TRUE(files.write(handle.value, bytes("abc")).ok());
    ASSERT_TRUE(files.close(handle.value).ok());
    // Open starts at offset 0 and does not truncate: three bytes replace 012 and the length stays
    // ten.
    EXPECT_EQ(contents("out.txt"), "abc3456789");
}

TEST_F(HostFiles, namesAreRelativeToTheCurrentDirectory) {
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    // Without a directory argument the names count from the process's current directory, which is
    // why the test changes into the temporary one before this.
    HostFileSystem files("");
    pc::DosResult handle = files.create("relative.txt");
    // Going back comes before the result is checked, since a failed assertion would leave the
    // function and later tests would start in a deleted directory. The close below therefore
    // happens with another current directory than the create.
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(handle.ok());
    ASSERT_TRUE(files.close(handle.value).ok());
    EXPECT_EQ(access(path("relative.txt").c_str(), F_OK), 0);
}

TEST_F(HostFiles, refusesWhatCannotBeAFile) {
    HostFileSystem files("", FileAccess::reader, directory);
    // The reader agrees to everything, so a refusal below cannot come from a declined question.
    answerAll(files, true);
    mkdir(path("folder").c_str(), 0755);
    // The two calls report the same absence differently: for a missing directory, create gives
    // pathNotFound and open gives fileNotFound. An expected error of none means the call must
    // succeed.
    struct Case {
        std::string name;
        pc::DosError create;
        pc::DosError open;
    };
    const Case cases[] = {
        {"", pc::DosError::pathNotFound, pc::DosError::fileNotFound},
        {"missing/out.txt", pc::DosError::pathNotFound, pc::DosError::fileNotFound},
        {"never.txt", pc::DosError::none, pc::DosError::fileNotFound},  // open does not create
        {"folder", pc::DosError::accessDenied, pc::DosError::accessDenied},
        {"/dev/null", pc::DosError::accessDenied, pc::DosError::accessDenied},  // not a regular file
    };
    for (const Case& entry : cases) {
        // Open has to come before create: the create makes never.txt, and an open after it would
        // find the file.
        pc::DosResult opened = files.open(entry.name);
        EXPECT_EQ(opened.error, entry.open) << entry.name;
        pc::DosResult created = files.create(entry.name);
        EXPECT_EQ(created.error, entry.create) << entry.name;
        if (created.ok()) {
            EXPECT_TRUE(files.close(created.value).ok());
        }
    }
}

// Code from an image reaches plain DOS names in the directory and nothing else, whatever it asks;
// nothing outside changes, nothing is asked.
TEST_F(HostFiles, confinesForeignCodeToPlainNamesInTheDirectory) {
    mkdir(path("inner").c_str(), 0755);
    writeFile("inner/target.txt", "kept");
    // The link's own name is a valid plain DOS name, so the refusal has to come from its being a
    // link.
    symlink(path("inner/target.txt").c_str(), path("LINK.TXT").c_str());
    // A sibling of the test's directory with the same unique prefix, so other runs do not collide
    // with it. It is tried both as an absolute path and through the parent directory.
    const std::string outside = directory + "-outside.txt";
    // Paths, device names with and without an extension, a dot file, drive prefixes, and names too
    // long for DOS: LONGERNAME has ten characters where eight fit, and TEXT four where three fit.
    const std::string names[] = {
        // clang-format off
        outside, "../" + fileNameOf(outside), "inner/target.txt", "inner\\target.txt", "LINK.TXT", "CON", "NUL.TXT",
        "AUX", "COM1", ".profile", "LONGERNAME.TXT", "A.TEXT", "C:OUT.TXT", "..", "A:B",
        // clang-format on
    };
    // Taken once the directory and the link are in place, so the later comparison catches a
    // created file under whatever name it might have got.
    const std::vector<std::string> before = listing();
    HostFileSystem files("", FileAccess::confined, directory);
    const std::vector<std::string>& questions = answerAll(files, true);
    for (const std::string& name : names) {
        pc::DosResult created = files.create(name);
        EXPECT_FALSE(created.ok()) << name;
        pc::DosResult opened = files.open(name);
        EXPECT_FALSE(opened.ok()) << name;
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(questions.empty()) << questions.front();
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(contents("inner/target.txt"), "kept");
    EXPECT_NE(access(outside.c_str(), F_OK), 0);

    // The counterpart to the refusals: confined access must still let an ordinary name through, or
    // the loop above would prove nothing.
    pc::DosResult plain = files.create("OUT.TXT");
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(files.close(plain.value).ok());
    EXPECT_EQ(access(path("OUT.TXT").c_str(), F_OK), 0);
}

TEST_F(HostFiles, foreignCodeReplacesAFileOnlyWhenTheReaderSaysSo) {
    for (bool yes : {false, true}) {
        writeFile("OUT.TXT", "the reader's own text");
        HostFileSystem files("", FileAccess::confined, directory);
        const std::vector<std::string>& questions = answerAll(files, yes);
        pc::DosResult created = files.create("OUT.TXT");
        // A declined create is followed by an open of the same name, which must stay refused
        // without asking again. After a successful create its handle is used as it is.
        pc::DosResult opened = created.ok() ? created : files.open("OUT.TXT");
        ASSERT_EQ(questions.size(), 1u) << "one question, even when the open follows a declined create";
        EXPECT_EQ(questions[0], "The program asks: OUT.TXT exists: replace it? (Y/N)");
        ASSERT_EQ(opened.ok(), yes);
        if (yes) {
            ASSERT_TRUE(files.write(opened.value, bytes("new")).ok());
            ASSERT_TRUE(files.close(opened.value).ok());
        }
        EXPECT_EQ(contents("OUT.TXT"), yes ? "new" : "the reader's own text");
    }
}

// T writes where the reader says, but asks before it replaces a file or a link, or leaves the
// directory; a link is replaced, never written through.
TEST_F(HostFiles, asksTheReaderBeforeWritingWhereItMightHurt) {
    mkdir(path("inner").c_str(), 0755);
    struct Case {
        const char* name;  // from inside the directory "inner"
        const char* question;
        const char* written;  // the file that gets the text, from the top directory
    };
    const Case cases[] = {
        {"../up.txt", "../up.txt is outside the current directory: write the file there? (Y/N)", "up.txt"},
        {"link.txt", "link.txt is a link: replace the link with a new file? (Y/N)", "inner/link.txt"},
        {"here.txt", "here.txt exists: replace it? (Y/N)", "inner/here.txt"},
    };
    for (bool yes : {false, true}) {
        for (const Case& entry : cases) {
            // A leftover up.txt from an earlier round could bring up the question about replacing
            // instead of the one about leaving the directory.
            std::system(("rm -f '" + path("up.txt") + "' '" + path("target.txt") + "'").c_str());
            writeFile("target.txt", "target");
            writeFile("inner/here.txt", "here");
            // After an accepted round this name is a regular file, and symlink fails on a name
            // that exists, so it is removed first.
            unlink(path("inner/link.txt").c_str());
            symlink(path("target.txt").c_str(), path("inner/link.txt").c_str());
            HostFileSystem files("", FileAccess::reader, path("inner"));
            const std::vector<std::string>& questions = answerAll(files, yes);
            pc::DosResult created = files.create(entry.name);
            // The second try must reuse the reader's first answer; another question would make the
            // count below two.
            if (!created.ok())
                created = files.open(entry.name);
            ASSERT_EQ(questions.size(), 1u) << entry.name;
            EXPECT_EQ(questions[0], entry.question);
            ASSERT_EQ(created.ok(), yes) << entry.name;
            if (yes) {
                ASSERT_TRUE(files.write(created.value, bytes("document")).ok());
                ASSERT_TRUE(files.close(created.value).ok());
                EXPECT_EQ(contents(entry.written), "document") << entry.name;
                struct stat status {};
                // lstat looks at the name itself. stat would follow a surviving link and report
                // the regular file behind it.
                ASSERT_EQ(lstat(path(entry.written).c_str(), &status), 0);
                EXPECT_TRUE(S_ISREG(status.st_mode)) << entry.name << " is a file now, no link";
            }
            EXPECT_EQ(contents("target.txt"), "target") << entry.name << ": nothing is written through a link";
        }
    }
}

// The way to a name is walked without following a link, and a hidden name is asked about too: a
// document's T cannot reach outside through a link to a directory, or plant a dot file, unasked.
TEST_F(HostFiles, asksBeforeAWayThroughALinkOrAHiddenName) {
    mkdir(path("inner").c_str(), 0755);
    mkdir(path("outside").c_str(), 0755);
    mkdir(path("inner/plain").c_str(), 0755);
    mkdir(path("inner/.ssh").c_str(), 0700);
    symlink(path("outside").c_str(), path("inner/docs").c_str());
    struct Case {
        const char* name;      // from inside the directory "inner"
        const char* question;  // empty: none
        const char* written;   // from the top directory
    };
    const Case cases[] = {
        {"docs/PWN.TXT", "docs/PWN.TXT leads through a link: write the file there? (Y/N)", "outside/PWN.TXT"},
        {".ssh/x", ".ssh/x is a hidden name: write the file there? (Y/N)", "inner/.ssh/x"},
        {"plain/.profile", "plain/.profile is a hidden name: write the file there? (Y/N)", "inner/plain/.profile"},
        {"plain/out.txt", "", "inner/plain/out.txt"},
    };
    for (bool yes : {false, true}) {
        for (const Case& entry : cases) {
            SCOPED_TRACE(std::string(entry.name) + (yes ? ", yes" : ", no"));
            HostFileSystem files("", FileAccess::reader, path("inner"));
            const std::vector<std::string>& questions = answerAll(files, yes);
            pc::DosResult created = files.create(entry.name);
            if (!created.ok())
                created = files.open(entry.name);
            // A case without a question must succeed in both rounds, even when the installed
            // answer is no. That is what yes || !asks expresses below.
            const bool asks = *entry.question != '\0';
            ASSERT_EQ(questions.size(), asks ? 1u : 0u);
            if (asks) {
                EXPECT_EQ(questions[0], entry.question);
            }
            ASSERT_EQ(created.ok(), yes || !asks);
            if (created.ok()) {
                ASSERT_TRUE(files.write(created.value, bytes("document")).ok());
                ASSERT_TRUE(files.close(created.value).ok());
            }
            // The file is looked for at its real place, so for docs/PWN.TXT this shows whether the
            // link to the directory was followed.
            EXPECT_EQ(access(path(entry.written).c_str(), F_OK) == 0, yes || !asks);
            // plain/out.txt is written in the first round too; left there, it would bring up a
            // replace question in the second round, where none is expected.
            unlink(path(entry.written).c_str());
        }
    }
}

// A named pipe is refused before it is opened: a reader waiting on it is not woken, and the program
// does not wait for one either.
TEST_F(HostFiles, refusesANamedPipeWithoutOpeningIt) {
    ASSERT_EQ(mkfifo(path("PIPE.TXT").c_str(), 0644), 0);
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        int descriptor = ::open(path("PIPE.TXT").c_str(), O_RDONLY);  // waits for a writer
        // The child leaves without returning into gtest; otherwise it would run the rest of the
        // tests and delete the directory its parent still uses.
        _exit(descriptor >= 0 ? 0 : 1);
    }
    for (FileAccess access : {FileAccess::reader, FileAccess::confined}) {
        HostFileSystem files("", access, directory);
        answerAll(files, true);
        EXPECT_EQ(files.create("PIPE.TXT").error, pc::DosError::accessDenied);
        EXPECT_EQ(files.open("PIPE.TXT").error, pc::DosError::accessDenied);
        EXPECT_EQ(files.outcomes().back(), "nothing was written to \"PIPE.TXT\": it is not a plain file");
    }
    // Gives the child 0.2 s to return from its open and exit if something did open the pipe for
    // writing.
    usleep(200'000);
    int status = 0;
    // With WNOHANG, 0 means the child is still running; its process id would mean that it had
    // exited.
    EXPECT_EQ(waitpid(reader, &status, WNOHANG), 0) << "the reader is still waiting for a writer";
    kill(reader, SIGKILL);
    // Collects the killed child so that no zombie process remains.
    waitpid(reader, &status, 0);
    struct stat after {};
    // The pipe must also not have been replaced by a regular file of the same name.
    ASSERT_EQ(lstat(path("PIPE.TXT").c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

// Foreign code's names are kept as DOS keeps them, and its drive holds no more than its limits: a
// write loop or a name loop stops there, as on a full disk.
TEST_F(HostFiles, keepsForeignNamesInUpperCaseWithinTheDrivesLimits) {
    HostFileSystem files("", FileAccess::confined, directory);
    pc::DosResult handle = files.create("json.py");
    ASSERT_TRUE(handle.ok());
    const pc::DriveLimits limits;
    const std::vector<uint8_t> block(60000, 'x');
    size_t written = 0;
    // The division drops a remainder, so one extra round covers a partial block and another meets
    // the full disk. A limit of 150000 would give 2 + 2 rounds, writing 60000, 60000, 30000 and 0
    // bytes.
    for (size_t round = 0; round < limits.bytes / block.size() + 2; ++round)
        written += files.write(handle.value, block).value;
    EXPECT_EQ(written, limits.bytes);
    EXPECT_EQ(files.write(handle.value, block).value, 0u) << "a full disk writes nothing and says so";
    ASSERT_TRUE(files.close(handle.value).ok());
    struct stat status {};
    ASSERT_EQ(stat(path("JSON.PY").c_str(), &status), 0);
    EXPECT_EQ(static_cast<size_t>(status.st_size), limits.bytes);
    EXPECT_NE(access(path("json.py").c_str(), F_OK), 0);

    // Starts at 1 for JSON.PY, which counts towards the file limit. The byte limit is used up by
    // now, yet empty files can still be created.
    size_t made = 1;
    for (int index = 0; index < 200; ++index) {
        pc::DosResult next = files.create("F" + std::to_string(index));
        if (next.ok()) {
            ++made;
            // Each handle is given back at once; otherwise the loop would run out of handles at
            // fifteen and not reach the file limit.
            files.close(next.value);
        }
    }
    EXPECT_EQ(made, limits.files);
    EXPECT_EQ(listing().size(), limits.files);
    std::vector<std::string> outcomes = files.outcomes();
    ASSERT_EQ(outcomes.size(), HostFileSystem::outcomesListed + 1) << "refusals past the listed ones are counted";
    // JSON.PY and each of the 200 creates give one outcome, 201 in all. If 20 were listed, the
    // last line would speak of 181 more.
    EXPECT_EQ(outcomes.back(), "and " + std::to_string(1 + 200 - HostFileSystem::outcomesListed) +
                                   " more file operations of the program, not listed");
}

// Foreign code prints only when the reader allows it, and then as plain text; a spooler that hangs
// is given up once the session is to end.
TEST_F(HostFiles, printsForeignJobsOnlyWhenAllowedAndAsPlainText) {
    const std::string command = path("lp");
    // Arguments and job text go to separate files, so the option that declares plain text can be
    // checked apart from the bytes.
    std::ofstream(command) << "#!/bin/sh\necho \"$@\" >> '" << path("arguments.txt") << "'\ncat >> '"
                           << path("printed.txt") << "'\n";
    chmod(command.c_str(), 0755);
    // The refused round comes first, while printed.txt does not exist yet; the script appends, so
    // the other order would leave text behind.
    for (bool allowed : {false, true}) {
        HostFileSystem files(command, FileAccess::confined, directory);
        if (allowed)
            files.allowForeignPrinting();
        pc::DosResult handle = files.create("PRN");
        ASSERT_TRUE(handle.ok());
        // The literal is split because a hex escape takes in every hex digit after it, and E is
        // one. ESC, E, a space and four letters make the 7 bytes named in the outcome.
        ASSERT_TRUE(files
                        .write(handle.value, bytes("\x1b"
                                                   "E page"))
                        .ok());
        ASSERT_TRUE(files.close(handle.value).ok());
        EXPECT_EQ(files.outcomes().back(), allowed ? "sent 7 bytes to \"PRN\" through " + command
                                                   : "7 bytes the program sent to \"PRN\" were not printed; "
                                                     "--allow-printing prints them");
        EXPECT_EQ(contents("printed.txt"), allowed ? "\x1b"
                                                     "E page"
                                                   : "");
    }
    // A single line of arguments shows that the command ran once, so the refused round did not
    // start it at all.
    EXPECT_EQ(contents("arguments.txt"), "-o document-format=text/plain\n");
}

TEST_F(HostFiles, givesUpAPrintJobWhenTheSessionEnds) {
    const std::string command = path("lp");
    // exec puts sleep in the shell's place, so stopping the one process that was started ends the
    // wait. Standard input is never read.
    std::ofstream(command) << "#!/bin/sh\nexec sleep 60\n";
    chmod(command.c_str(), 0755);
    // Declared before the file system, which is given its address, so it is destroyed after it. It
    // is already set when the close starts the job.
    volatile std::sig_atomic_t ending = 1;
    HostFileSystem files(command, FileAccess::reader, directory);
    files.setEndingFlag(&ending);
    pc::DosResult handle = files.create("LPT1");
    ASSERT_TRUE(handle.ok());
    ASSERT_TRUE(files.write(handle.value, bytes("page")).ok());
    auto started = std::chrono::steady_clock::now();
    // The close still reports success to the program although the job was given up; the failure is
    // told in the outcomes alone.
    ASSERT_TRUE(files.close(handle.value).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "the 60 s spooler was stopped";
    EXPECT_EQ(files.outcomes().back(), "\"LPT1\" was not printed: " + command + " was stopped: the session was ending");
}

TEST_F(HostFiles, refusesPrintersWithoutAPrintCommand) {
    HostFileSystem files("");
    // A device is recognised in either case, and behind a drive, a root directory and an
    // extension.
    for (const char* name : {"LPT1", "lpt2", "PRN", "C:\\LPT1.TXT"}) {
        EXPECT_EQ(files.create(name).error, pc::DosError::accessDenied) << name;
        EXPECT_EQ(files.open(name).error, pc::DosError::accessDenied) << name;
    }
    EXPECT_NE(access("LPT1", F_OK), 0) << "no file named like the device appears";
}

TEST_F(HostFiles, printsAJobWhenItIsClosed) {
    HostFileSystem files(fakePrintCommand());
    pc::DosResult handle = files.create("LPT1");
    ASSERT_TRUE(handle.ok());
    ASSERT_TRUE(files.write(handle.value, bytes("line one\r\n")).ok());
    ASSERT_TRUE(files.write(handle.value, bytes("line two\r\n")).ok());
    EXPECT_EQ(contents("printed.txt"), "") << "nothing is printed before the close";
    ASSERT_TRUE(files.close(handle.value).ok());
    EXPECT_EQ(contents("printed.txt"), "line one\r\nline two\r\n");
}

TEST_F(HostFiles, printsWhatTheProgramLeftOpen) {
    {
        // The inner block ends the file system's life: its destructor has to hand over the open
        // job and wait for the command, because the result is read right after.
        HostFileSystem files(fakePrintCommand());
        pc::DosResult handle = files.create("PRN");
        ASSERT_TRUE(handle.ok());
        ASSERT_TRUE(files.write(handle.value, bytes("unclosed")).ok());
    }
    EXPECT_EQ(contents("printed.txt"), "unclosed");
}

// What T did is told afterwards, one sentence for each write: where and how much, or why nothing was
// written. The viewer tries an open after a refused create, as DOS programs do; the two refusals of
// one name are told once.
TEST_F(HostFiles, tellsWhatBecameOfEachWrite) {
    writeFile("kept.txt", "kept");
    // The script drains its input before failing, so the exit status decides the outcome and not a
    // broken pipe.
    std::ofstream(path("failing-lp")) << "#!/bin/sh\ncat > /dev/null\nexit 3\n";
    chmod(path("failing-lp").c_str(), 0755);
    // One create, with an open after a refusal, and the single sentence it must leave. In the last
    // case the control bytes of the name have to come out as readable escapes, so printing the
    // sentence cannot send them to the terminal.
    struct Case {
        const char* name;
        std::string printCommand;
        std::string fileName;
        bool answer;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"a new file", "", "new.txt", true, "wrote 5 bytes to \"new.txt\""},
        {"a missing directory", "", "missing/new.txt", true,
         "nothing was written to \"missing/new.txt\": No such file or directory"},
        {"a replacement declined", "", "kept.txt", false, "nothing was written to \"kept.txt\": you answered no"},
        {"an empty name", "", "", true, "nothing was written: no file name was given"},
        {"a printer without lp", "", "LPT1", true,
         "nothing was written to \"LPT1\": this system has no 'lp' command to print with"},
        {"a printer whose lp fails", path("failing-lp"), "LPT2", true,
         "\"LPT2\" was not printed: " + path("failing-lp") + " refused the job (exit status 3)"},
        {"a name with an escape", "", "x\x1b]0;t\x07", true, "wrote 5 bytes to \"x\\x1B]0;t\\x07\""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HostFileSystem files(testCase.printCommand, FileAccess::reader, directory);
        answerAll(files, testCase.answer);
        pc::DosResult handle = files.create(testCase.fileName);
        if (!handle.ok())
            handle = files.open(testCase.fileName);
        if (handle.ok()) {
            files.write(handle.value, bytes("text\n"));
            files.close(handle.value);
        }
        // The whole list is compared, so a second sentence for the retried open would fail here.
        EXPECT_EQ(files.outcomes(), std::vector<std::string>{testCase.outcome});
    }
    EXPECT_EQ(contents("kept.txt"), "kept");
}

// A create refused for want of a handle touches nothing.
TEST_F(HostFiles, handsOutFifteenHandlesAsDosDoes) {
    writeFile("KEPT.TXT", "kept");
    for (FileAccess access : {FileAccess::reader, FileAccess::confined}) {
        HostFileSystem files("", access, directory);
        answerAll(files, true);
        int created = 0;
        // The handles are kept open on purpose. They run from 5 to 19, which fills the twenty a
        // DOS process has by default, and the last ten creates must fail.
        for (int index = 0; index < 25; ++index)
            created += files.create("FILE" + std::to_string(index)).ok() ? 1 : 0;
        EXPECT_EQ(created, 15);
        EXPECT_EQ(listing().size(), 16u) << "exactly the files that got a handle, and KEPT.TXT";
        // The reader would agree to the replacement, so the lack of a handle has to be noticed
        // before the file is emptied.
        EXPECT_EQ(files.create("KEPT.TXT").error, pc::DosError::tooManyOpenFiles);
        EXPECT_EQ(contents("KEPT.TXT"), "kept");
        // The quote closes before the asterisk so that the shell expands it. Files left here would
        // spoil the next round's count and bring up replace questions.
        std::system(("rm -f '" + directory + "'/FILE*").c_str());
    }
    HostFileSystem files("", FileAccess::reader, directory);
    // 4 lies just below the first file handle and 20 just above the last.
    EXPECT_EQ(files.write(4, bytes("x")).error, pc::DosError::invalidHandle);
    EXPECT_EQ(files.close(20).error, pc::DosError::invalidHandle);
}

TEST_F(HostFiles, findsThePrintCommandOnTheSearchPath) {
    std::string command = fakePrintCommand();
    const char* previous = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer getenv returned.
    std::string saved = previous ? previous : "";
    // The missing directory in front shows that the search goes on to the next entry.
    setenv("PATH", ("/nonexistent:" + directory).c_str(), 1);
    EXPECT_EQ(HostFileSystem::findPrintCommand(), command);
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(HostFileSystem::findPrintCommand(), "");
    // The environment belongs to the whole process, and TearDown's shell needs the search path to
    // find rm. The checks above do not stop the test on failure, so this line is reached.
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace lectern::terminal
