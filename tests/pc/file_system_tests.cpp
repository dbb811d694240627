// Files and devices through the machine's DOS handle functions: names as DOS takes them, create
// emptying a file, open writing over its start, printer devices, missing directories, handles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "support/case_name.h"

namespace lectern::pc {
namespace {

// Checks DOS file semantics at three levels: the pure name functions, file calls made through a
// Machine, and a VirtualFileSystem driven directly with small limits. The fixture puts names and
// data into the machine's program memory and passes segment and offset, so each call takes the
// path a DOS program's would. Results come back as a DosResult, and the effects are read from the
// file system's public maps of files and devices. A handle from create or open must be kept for
// the later writes and close, since each handle carries its own position in the file.
std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// An empty canonical means the name must be refused; otherwise it is the key under which the file
// is stored.
struct NameCase {
    const char* given;
    std::optional<std::string> canonical;
};

class DosNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DosNames, AreTakenAsDosTakesThem) { EXPECT_EQ(canonicalDosName(GetParam().given), GetParam().canonical); }

// Names lose the C: drive and leading backslash, go to upper case, and are cut to eight and three
// characters: "verylongname.text" becomes "VERYLONG.TEX". A ".." removes the directory before it,
// so "docs\..\x.txt" gives "X.TXT", but "..\x" has nothing to remove and is refused. Another
// drive, a wildcard, a space, a second dot, an empty path part or an empty base name is refused
// too.
INSTANTIATE_TEST_SUITE_P(Names, DosNames,
                         ::testing::Values(NameCase{"out.txt", "OUT.TXT"},
                                           NameCase{"C:\\Docs\\Out.Txt", "DOCS\\OUT.TXT"},
                                           NameCase{"c:/docs/out.txt", "DOCS\\OUT.TXT"}, NameCase{"\\out", "OUT"},
                                           NameCase{"verylongname.text", "VERYLONG.TEX"},
                                           NameCase{"docs\\..\\x.txt", "X.TXT"}, NameCase{".\\x", "X"},
                                           NameCase{"", std::nullopt}, NameCase{"a:out.txt", std::nullopt},
                                           NameCase{"out?.txt", std::nullopt}, NameCase{"out put", std::nullopt},
                                           NameCase{"a.b.c", std::nullopt}, NameCase{"..\\x", std::nullopt},
                                           NameCase{"docs\\", std::nullopt}, NameCase{"docs\\\\x", std::nullopt},
                                           NameCase{".txt", std::nullopt}),
                         [](const auto& info) { return lectern::testing::caseName(info.param.given); });

struct DeviceCase {
    const char* given;
    std::optional<std::string> device;
};

class DeviceNames : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceNames, NameAPrinterWhateverTheirDirectoryOrExtension) {
    EXPECT_EQ(deviceNamed(GetParam().given), GetParam().device);
}

// The whole base name has to match, not a prefix: "LPT1.TXT" in a directory is still the printer,
// while "LPT10" and "PRINT" are ordinary names. PRN is another name for LPT1. The generator names
// each case from its input, and GoogleTest needs those names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Names, DeviceNames,
                         ::testing::Values(DeviceCase{"LPT1", "LPT1"}, DeviceCase{"lpt2", "LPT2"},
                                           DeviceCase{"PRN", "LPT1"}, DeviceCase{"lpt1:", "LPT1"},
                                           DeviceCase{"C:\\DOCS\\LPT1.TXT", "LPT1"}, DeviceCase{"LPT10", std::nullopt},
                                           DeviceCase{"PRINT", std::nullopt}, DeviceCase{"LPT", std::nullopt}),
                         [](const auto& info) { return lectern::testing::caseName(info.param.given); });

// The viewer's own sequence: the name in its segment, create or else open, one write, close.
class FileServices : public ::testing::Test {
protected:
    // The name and the data have separate places, 0x100 bytes apart, so a name with its closing
    // zero must fit in 256 bytes or it runs into the buffer.
    static constexpr uint16_t nameOffset = 0x0400;
    static constexpr uint16_t bufferOffset = 0x0500;

    // The loop runs one step past the text to store the closing zero, which also ends the name
    // correctly when a longer one was there before.
    void name(const std::string& text) {
        for (size_t index = 0; index <= text.size(); ++index)
            machine.programMemory()[nameOffset + index] = index < text.size() ? static_cast<uint8_t>(text[index]) : 0;
    }

    DosResult create(const std::string& text) {
        name(text);
        return machine.createFile(programSegmentNumber, nameOffset);
    }

    // The last argument, 0x02, asks for read and write access, the one mode these tests expect to
    // be served.
    DosResult open(const std::string& text) {
        name(text);
        return machine.openFile(programSegmentNumber, nameOffset, 0x02);
    }

    // The count is passed as 16 bits, so the text must stay below 65536 bytes as well as fit in
    // program memory after the buffer's start. Empty text gives a count of zero, which has a
    // meaning of its own to DOS.
    DosResult write(uint16_t handle, const std::string& text) {
        std::copy(text.begin(), text.end(), machine.programMemory().begin() + bufferOffset);
        return machine.writeFile(handle, programSegmentNumber, bufferOffset, static_cast<uint16_t>(text.size()));
    }

    Machine machine;
    // Refers to the machine's own file system, so machine has to be declared first. It still names
    // that one after setFileSystem has put another in use.
    VirtualFileSystem& files = machine.virtualFiles();
};

TEST_F(FileServices, CreateEmptiesAnExistingFileWhateverTheCaseOfItsName) {
    files.files["OUT.TXT"] = bytes("old and longer contents");
    DosResult handle = create("out.txt");
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(handle.value, 5);
    EXPECT_EQ(files.files["OUT.TXT"], bytes(""));
    EXPECT_TRUE(write(handle.value, "new").ok());
    EXPECT_TRUE(machine.closeFile(handle.value).ok());
    EXPECT_EQ(files.files["OUT.TXT"], bytes("new"));
    // The trace keeps the name as the program spelled it, though the file is stored in upper case,
    // and records written data as a length and fingerprint instead of the bytes.
    EXPECT_EQ(machine.trace(),
              (std::vector<std::string>{"21.3C create \"out.txt\" -> 5",
                                        "21.40 write 5 3 bytes " + bareHexLong(fingerprint(bytes("new"))) + " -> 3",
                                        "21.3E close 5 -> ok"}));
}

// A read-only entry stops create but not open. The new handle starts at position 0, so "abc"
// replaces "012" and the seven bytes after it stay.
TEST_F(FileServices, OpenAfterARefusedCreateWritesOverTheStartWithoutShortening) {
    files.files["OUT.TXT"] = bytes("0123456789");
    files.readOnly.push_back("OUT.TXT");
    EXPECT_EQ(create("OUT.TXT").error, DosError::accessDenied);
    DosResult handle = open("OUT.TXT");
    ASSERT_TRUE(handle.ok());
    write(handle.value, "abc");
    machine.closeFile(handle.value);
    EXPECT_EQ(files.files["OUT.TXT"], bytes("abc3456789"));
}

// After "ab" the position is 2, so the empty write cuts the ten-byte file to two bytes. Treating a
// zero count as nothing to do would leave "ab23456789".
TEST_F(FileServices, AWriteOfNoBytesCutsTheFileAtItsPosition) {
    files.files["OUT.TXT"] = bytes("0123456789");
    DosResult handle = open("OUT.TXT");
    ASSERT_TRUE(handle.ok());
    write(handle.value, "ab");
    write(handle.value, "");
    EXPECT_EQ(files.files["OUT.TXT"], bytes("ab"));
}

// Unlike readOnly, an entry in refused stops open as well. The contents must survive, so create
// has to check for refusal before it empties the file.
TEST_F(FileServices, ALockedFileRefusesCreateAndOpen) {
    files.files["OUT.TXT"] = bytes("kept");
    files.refused.push_back("OUT.TXT");
    EXPECT_EQ(create("out.txt").error, DosError::accessDenied);
    EXPECT_EQ(open("out.txt").error, DosError::accessDenied);
    EXPECT_EQ(files.files["OUT.TXT"], bytes("kept"));
}

// The two calls can report different errors for one name: a malformed name is a missing path to
// create but a missing file to open. A missing directory and the name of a directory give the same
// error from both.
struct RefusedCase {
    const char* name;
    DosError createError;
    DosError openError;
};

// FileServices already derives from the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class RefusedName : public FileServices, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedName, IsRefusedAndCreatesNothing) {
    files.directories.insert("DOCS");
    EXPECT_EQ(create(GetParam().name).error, GetParam().createError);
    EXPECT_EQ(open(GetParam().name).error, GetParam().openError);
    EXPECT_EQ(files.openHandleCount(), 0u);
    EXPECT_TRUE(files.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values(RefusedCase{"", DosError::pathNotFound, DosError::fileNotFound},
                                           RefusedCase{"NODIR\\OUT.TXT", DosError::pathNotFound,
                                                       DosError::pathNotFound},
                                           RefusedCase{"A:OUT.TXT", DosError::pathNotFound, DosError::fileNotFound},
                                           RefusedCase{"OUT*.TXT", DosError::pathNotFound, DosError::fileNotFound},
                                           RefusedCase{"DOCS", DosError::accessDenied, DosError::accessDenied}),
                         [](const auto& info) { return lectern::testing::caseName(info.param.name); });

TEST_F(FileServices, OpenOfAFileThatDoesNotExistFails) { EXPECT_EQ(open("NEW.TXT").error, DosError::fileNotFound); }

TEST_F(FileServices, AFileInAnExistingDirectoryIsCreated) {
    files.directories.insert("DOCS");
    // Create makes no directories: with DOCS alone present, the missing DOCS\OLD fails the call.
    // Directories are listed by their full canonical path, so the parent and child are separate
    // entries.
    EXPECT_EQ(create("docs\\old\\out.txt").error, DosError::pathNotFound);
    files.directories.insert("DOCS\\OLD");
    DosResult handle = create("C:\\docs\\old\\out.txt");
    ASSERT_TRUE(handle.ok());
    write(handle.value, "text");
    EXPECT_EQ(files.files["DOCS\\OLD\\OUT.TXT"], bytes("text"));
}

struct DeviceWriteCase {
    const char* name;
    const char* device;
};

class DeviceWrite : public FileServices, public ::testing::WithParamInterface<DeviceWriteCase> {};

// Successive writes are joined in the device's own byte list, kept under the canonical name, so
// output to PRN is found under LPT1. No disk file may appear under the device's name.
TEST_P(DeviceWrite, CreateOpensTheDeviceAndWritesReachIt) {
    DosResult handle = create(GetParam().name);
    ASSERT_TRUE(handle.ok());
    write(handle.value, "page one\r\n");
    write(handle.value, "\x0C");
    machine.closeFile(handle.value);
    EXPECT_EQ(files.devices[GetParam().device], bytes("page one\r\n\x0C"));
    EXPECT_TRUE(files.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceWrite,
                         ::testing::Values(DeviceWriteCase{"LPT1", "LPT1"}, DeviceWriteCase{"lpt2", "LPT2"},
                                           DeviceWriteCase{"PRN", "LPT1"}),
                         [](const auto& info) { return lectern::testing::caseName(info.param.name); });

// Fifteen creates take handles 5 to 19, and the sixteenth fails. Closing 7 in the middle makes it
// the lowest free number, so the next create gets 7.
TEST_F(FileServices, HandlesAreTheLowestFreeFromFiveUpToDosLimit) {
    std::vector<uint16_t> handles;
    for (int file = 0; file < 15; ++file) {
        DosResult handle = create("F" + std::to_string(file));
        ASSERT_TRUE(handle.ok()) << file;
        handles.push_back(handle.value);
    }
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    EXPECT_EQ(create("ONEMORE").error, DosError::tooManyOpenFiles);
    EXPECT_EQ(files.files.count("ONEMORE"), 0u);  // a create that got no handle leaves nothing behind
    machine.closeFile(7);
    EXPECT_EQ(create("AGAIN").value, 7);
}

// A bad handle is an error returned to the program, and the machine keeps running; an unserved
// access mode ends the run instead.
TEST_F(FileServices, WritesAndClosesOnAHandleNotOpenFail) {
    EXPECT_EQ(write(9, "x").error, DosError::invalidHandle);
    EXPECT_EQ(machine.closeFile(9).error, DosError::invalidHandle);
    EXPECT_TRUE(machine.running());
}

TEST_F(FileServices, OpenForAnAccessOtherThanReadWriteIsNotServed) {
    // The file has to exist, so that the fault comes from the access mode and not from a missing
    // name.
    files.files["OUT.TXT"] = {};
    name("OUT.TXT");
    machine.openFile(programSegmentNumber, nameOffset, 0x00);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
}

// The file system is pluggable: the machine hands names and bytes to the one it is given.
class RecordingFileSystem : public FileSystem {
public:
    DosResult create(const std::string& name) override {
        calls.push_back("create " + name);
        // Handle 12 differs from the 5 that the built-in file system gives first, so seeing 12 in
        // the later calls proves the machine passes on the handle it was given.
        return DosResult::success(12);
    }
    DosResult open(const std::string& name) override {
        calls.push_back("open " + name);
        return DosResult::failure(DosError::fileNotFound);
    }
    DosResult write(uint16_t handle, const std::vector<uint8_t>& written) override {
        calls.push_back("write " + std::to_string(handle) + " " + std::string(written.begin(), written.end()));
        return DosResult::success(static_cast<uint16_t>(written.size()));
    }
    DosResult close(uint16_t handle) override {
        calls.push_back("close " + std::to_string(handle));
        return DosResult::success();
    }
    std::vector<std::string> calls;
};

// The name arrives with its drive, case and space intact, so canonical naming belongs to the file
// system and not to the machine.
TEST_F(FileServices, TheMachineUsesTheFileSystemItIsGiven) {
    RecordingFileSystem recording;
    machine.setFileSystem(&recording);
    DosResult handle = create("c:\\Any Name");
    write(handle.value, "abc");
    machine.closeFile(handle.value);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"create c:\\Any Name", "write 12 abc", "close 12"}));
}

// ---- The drive's limits, shown on a small drive: two files, ten bytes.

TEST(Drive, ACreatePastTheFilesIsRefusedAndAWritePastTheBytesIsCutShort) {
    VirtualFileSystem drive(DriveLimits{2, 10});
    auto write = [&drive](uint16_t handle, const std::string& text) { return drive.write(handle, bytes(text)); };
    DosResult first = drive.create("A.TXT");
    DosResult second = drive.create("B.TXT");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(drive.create("C.TXT").error, DosError::accessDenied) << "a full directory";
    EXPECT_FALSE(drive.files.count("C.TXT"));

    EXPECT_EQ(write(first.value, "123456").value, 6u);
    // Six of the ten bytes are taken, so four of these six fit. The next write finds no room and
    // returns a count of 0.
    DosResult cut = write(second.value, "abcdef");
    EXPECT_TRUE(cut.ok()) << "a full disk reports the count written, not an error";
    EXPECT_EQ(cut.value, 4u);
    EXPECT_EQ(write(second.value, "g").value, 0u);
    EXPECT_EQ(drive.files["B.TXT"], bytes("abcd"));

    // Writing over what a file holds takes no room; a printer's bytes take room as a file's do.
    ASSERT_TRUE(drive.close(first.value).ok());
    DosResult again = drive.open("A.TXT");
    ASSERT_TRUE(again.ok());
    // Reopening puts the position back at 0, and the three bytes replace existing ones, so the
    // write succeeds in full on a drive with no room left.
    EXPECT_EQ(write(again.value, "xyz").value, 3u);
    EXPECT_EQ(drive.files["A.TXT"], bytes("xyz456"));
    // Both file places are taken, yet the printer opens, since a device needs no place in the
    // directory. Its bytes do count against the ten, so nothing is accepted yet.
    DosResult printer = drive.create("PRN");
    ASSERT_TRUE(printer.ok());
    EXPECT_EQ(write(printer.value, "page").value, 0u);
    EXPECT_TRUE(drive.devices["LPT1"].empty());

    // A create that empties a file gives its room back; the name was there, so it needs no new place.
    ASSERT_TRUE(drive.close(again.value).ok());
    DosResult emptied = drive.create("a.txt");
    ASSERT_TRUE(emptied.ok());
    // Emptying A.TXT freed six bytes, so the four of "page" now fit through the printer handle
    // that stayed open.
    EXPECT_EQ(write(printer.value, "page").value, 4u);
    EXPECT_EQ(drive.devices["LPT1"], bytes("page"));
}

}  // namespace
}  // namespace lectern::pc
