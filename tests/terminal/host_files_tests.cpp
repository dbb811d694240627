// DOS files and printers on the host.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "frontend/terminal/host_files.h"

namespace lectern::terminal {
namespace {

class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lectern-host-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    std::string path(const std::string& name) const { return directory + "/" + name; }
    std::string contents(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // A print command that keeps what it is given in printed.txt.
    std::string fakePrintCommand() const {
        std::string command = path("lp");
        std::ofstream(command) << "#!/bin/sh\ncat >> '" << path("printed.txt") << "'\necho 'request id is lp-1'\n";
        chmod(command.c_str(), 0755);
        return command;
    }

    static std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

    std::string directory;
};

TEST_F(HostFiles, createEmptiesAFileAndWritesIt) {
    writeFile("out.txt", "old text that is longer");
    HostFileSystem files("");
    pc::DosResult handle = files.create(path("out.txt"));
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(handle.value, 5);
    pc::DosResult written = files.write(handle.value, bytes("new\r\n"));
    EXPECT_TRUE(written.ok());
    EXPECT_EQ(written.value, 5);
    EXPECT_TRUE(files.close(handle.value).ok());
    EXPECT_EQ(contents("out.txt"), "new\r\n");
}

TEST_F(HostFiles, openWritesOverTheStartAndKeepsTheRest) {
    writeFile("out.txt", "0123456789");
    HostFileSystem files("");
    pc::DosResult handle = files.open(path("out.txt"));
    ASSERT_TRUE(handle.ok());
    ASSERT_TRUE(files.write(handle.value, bytes("abc")).ok());
    ASSERT_TRUE(files.close(handle.value).ok());
    EXPECT_EQ(contents("out.txt"), "abc3456789");
}

TEST_F(HostFiles, namesAreRelativeToTheCurrentDirectory) {
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    HostFileSystem files("");
    pc::DosResult handle = files.create("relative.txt");
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(handle.ok());
    ASSERT_TRUE(files.close(handle.value).ok());
    EXPECT_EQ(access(path("relative.txt").c_str(), F_OK), 0);
}

TEST_F(HostFiles, refusesWhatCannotBeAFile) {
    HostFileSystem files("");
    mkdir(path("folder").c_str(), 0755);
    struct Case {
        std::string name;
        pc::DosError create;
        pc::DosError open;
    };
    const Case cases[] = {
        {"", pc::DosError::pathNotFound, pc::DosError::fileNotFound},
        {path("missing/out.txt"), pc::DosError::pathNotFound, pc::DosError::fileNotFound},
        {path("never.txt"), pc::DosError::none, pc::DosError::fileNotFound},  // open does not create
        {path("folder"), pc::DosError::accessDenied, pc::DosError::accessDenied},
        {"/dev/null", pc::DosError::accessDenied, pc::DosError::accessDenied},  // not a regular file
    };
    for (const Case& entry : cases) {
        pc::DosResult opened = files.open(entry.name);
        EXPECT_EQ(opened.error, entry.open) << entry.name;
        pc::DosResult created = files.create(entry.name);
        EXPECT_EQ(created.error, entry.create) << entry.name;
        if (created.ok()) {
            EXPECT_TRUE(files.close(created.value).ok());
        }
    }
}

TEST_F(HostFiles, refusesPrintersWithoutAPrintCommand) {
    HostFileSystem files("");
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
        HostFileSystem files(fakePrintCommand());
        pc::DosResult handle = files.create("PRN");
        ASSERT_TRUE(handle.ok());
        ASSERT_TRUE(files.write(handle.value, bytes("unclosed")).ok());
    }
    EXPECT_EQ(contents("printed.txt"), "unclosed");
}

TEST_F(HostFiles, handsOutFifteenHandlesAsDosDoes) {
    HostFileSystem files("");
    for (int index = 0; index < 15; ++index)
        ASSERT_TRUE(files.create(path("file" + std::to_string(index))).ok()) << index;
    EXPECT_EQ(files.create(path("one-too-many")).error, pc::DosError::tooManyOpenFiles);
    EXPECT_EQ(files.write(4, bytes("x")).error, pc::DosError::invalidHandle);
    EXPECT_EQ(files.close(20).error, pc::DosError::invalidHandle);
}

TEST_F(HostFiles, findsThePrintCommandOnTheSearchPath) {
    std::string command = fakePrintCommand();
    const char* previous = std::getenv("PATH");
    std::string saved = previous ? previous : "";
    setenv("PATH", ("/nonexistent:" + directory).c_str(), 1);
    EXPECT_EQ(HostFileSystem::findPrintCommand(), command);
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(HostFileSystem::findPrintCommand(), "");
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace lectern::terminal
