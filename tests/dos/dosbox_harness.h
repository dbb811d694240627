#pragma once
// Runs DOS programs in Debian's dosbox, headless, for end-to-end tests. A script lists the files of
// drive C: and the steps of one batch file; LTHELPER.COM (tests/dos/helper) sets video modes,
// stuffs keys and saves screens. The run gives back every program's exit code and every file the
// steps left on the drive.
//
//     DosboxScript script;
//     script.addFile("DOC.EXE", image).setMode(3).stuffKeys({keys::escape})
//           .runProgram("DOC.EXE", "OUT.TXT").saveScreen("SCREEN.BIN");
//     DosboxRun run = runDosbox(script);
//     ASSERT_TRUE(run.completed()) << run.failure();
//     EXPECT_EQ(run.exitCode(0), 0);
//     EXPECT_EQ(run.screen("SCREEN.BIN")->attributeRuns(0), "70*80");
//
// To see a program's screen while it runs, hook the keyboard before it starts: when the program
// waits for a key and the stuffed ones are used up, the hook saves the screen and answers Esc.
//
//     script.hookKeyboard("SHOT").stuffKeys({keys::right}).runProgram("DOC.EXE");
//     ...
//     std::optional<SavedScreen> shown = run.screen(snapshotName("SHOT", 1));

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "saved_screen.h"

namespace lectern::dosbox {

// A keystroke as INT 16h returns it: scan code in the high byte, character in the low byte.
using BiosKey = uint16_t;

namespace keys {
constexpr BiosKey escape = 0x011B;
constexpr BiosKey enter = 0x1C0D;
constexpr BiosKey up = 0x4800;
constexpr BiosKey down = 0x5000;
constexpr BiosKey left = 0x4B00;
constexpr BiosKey right = 0x4D00;
constexpr BiosKey pageUp = 0x4900;
constexpr BiosKey pageDown = 0x5100;
constexpr BiosKey home = 0x4700;
constexpr BiosKey end = 0x4F00;
constexpr BiosKey insert = 0x5200;
constexpr BiosKey controlS = 0x1F13;

// A character typed on the main keys of a US keyboard, with its scan code: letters, digits, space
// and the punctuation of file names (".", "-", "_", ":", "\\"). Anything else gives 0.
BiosKey typed(char character);
std::vector<BiosKey> typed(const std::string& text);
}  // namespace keys

// The most keystrokes one stuffKeys step takes: the BIOS keyboard buffer holds 15.
constexpr std::size_t maximumStuffedKeys = 15;

// The file of the keyboard hook's snapshot with this number (1 to 9): "SHOT" and 2 give SHOT2.BIN.
std::string snapshotName(const std::string& baseName, int number);

class DosboxScript {
public:
    // Files put on drive C: before the run, under 8.3 names.
    DosboxScript& addFile(const std::string& dosName, std::vector<uint8_t> bytes);
    DosboxScript& addHostFile(const std::string& dosName, const std::filesystem::path& hostPath);

    // The steps, run in order by one batch file.
    DosboxScript& setMode(uint8_t mode);
    DosboxScript& stuffKeys(const std::vector<BiosKey>& keys);
    // A program or a command of DOSBox's shell, written into the batch file as given (so "%" starts
    // a variable); its exit code is recorded. With an output file, what the program writes to
    // standard output (DOS string output among it) goes there.
    DosboxScript& runProgram(const std::string& commandLine, const std::string& outputFile = {});
    DosboxScript& saveScreen(const std::string& dosName);
    // Leaves LTHELPER's keyboard hook resident for the rest of the run (tests/dos/helper/
    // keyboard_hook.h): each time a program reads a key with the buffer empty, or has found it empty
    // in four timer ticks of polling, the screen goes to the next of snapshotName(baseName, 1 to 9)
    // and the program gets an Esc. baseName: at most 7 letters or digits.
    DosboxScript& hookKeyboard(const std::string& baseName);

    // How long dosbox may take before it is killed and the run fails; 30 s unless set.
    DosboxScript& setTimeout(std::chrono::milliseconds timeout);

    struct File {
        std::string dosName;
        std::vector<uint8_t> bytes;
        std::filesystem::path hostPath;  // copied from here when bytes is empty and this is set
    };
    enum class StepKind : uint8_t { helper, program };
    struct Step {
        StepKind kind = StepKind::program;
        std::string commandLine;
    };

    const std::vector<File>& files() const { return files_; }
    const std::vector<Step>& steps() const { return steps_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    // Set when a step was given something the helper cannot take; runDosbox then fails at once.
    const std::string& scriptError() const { return scriptError_; }

private:
    std::vector<File> files_;
    std::vector<Step> steps_;
    std::chrono::milliseconds timeout_{30000};
    std::string scriptError_;
};

// The outcome of one dosbox run. It owns the directory that was drive C: (with dosbox's
// configuration and log beside it) and removes it when destroyed; with LECTERN_KEEP_DOSBOX_RUNS=1 in
// the environment it keeps it for a look, and failure() names it.
class DosboxRun {
public:
    DosboxRun() = default;
    DosboxRun(DosboxRun&& other) noexcept;
    DosboxRun& operator=(DosboxRun&& other) noexcept;
    DosboxRun(const DosboxRun&) = delete;
    DosboxRun& operator=(const DosboxRun&) = delete;
    ~DosboxRun();

    // Whether dosbox ran every step and exited, and every helper step succeeded.
    bool completed() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // The exit code of the runProgram steps, in their order (0 for the first).
    int exitCode(std::size_t programIndex) const;
    const std::vector<int>& exitCodes() const { return exitCodes_; }

    // A file on drive C: after the run, found whatever the case of its name.
    std::optional<std::vector<uint8_t>> file(const std::string& dosName) const;
    std::optional<std::string> textFile(const std::string& dosName) const;
    std::optional<SavedScreen> screen(const std::string& dosName) const;

    // How long dosbox ran, start to exit.
    std::chrono::milliseconds runTime() const { return runTime_; }

private:
    friend DosboxRun runDosbox(const DosboxScript& script);
    void fail(const std::string& reason);

    std::filesystem::path directory_;  // holds drive/, home/, the configuration and the log
    std::filesystem::path drive_;
    std::vector<int> exitCodes_;
    std::string failure_;
    std::chrono::milliseconds runTime_{0};
};

DosboxRun runDosbox(const DosboxScript& script);

}  // namespace lectern::dosbox
