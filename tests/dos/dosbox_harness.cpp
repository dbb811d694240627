// One dosbox run: a temporary directory becomes drive C:, a batch file runs the steps and records
// each exit code, and dosbox itself runs headless (SDL's dummy drivers, HOME in the directory so the
// user's own configuration stays untouched) under a timeout.

#include "dosbox_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// A DosboxScript only collects files and command lines, and nothing touches the disk until
// runDosbox. That function lays out the directory, writes the batch file and the configuration,
// hands them to runProcess and then reads the verdict back from files on the drive. The batch file
// and the reader share their file names: the done marker and one exit code file per step index.
// The resulting DosboxRun owns the directory, so saved files can be read only while it lives. The
// first problem met is kept as its failure text, and later ones are dropped.
extern char** environ;

namespace lectern::dosbox {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char helperName[] = "LTHELPER.COM";
constexpr char batchName[] = "LTRUN.BAT";
constexpr char doneMarkerName[] = "LTDONE.TXT";
constexpr char exitCodeVariable[] = "LTRC";
// How often runProcess looks at the child, so a timeout can be overshot by about this much.
constexpr auto pollInterval = std::chrono::milliseconds(5);
constexpr std::size_t logLinesInFailure = 12;
constexpr char keepRunsVariable[] = "LECTERN_KEEP_DOSBOX_RUNS";

// Only the exact value "1" counts. Both fail and the destructor ask, so the text about the
// directory matches what happens to it as long as the variable does not change in between.
bool keepRuns() {
    const char* value = std::getenv(keepRunsVariable);
    return value != nullptr && std::string(value) == "1";
}

std::string upperCase(std::string text) {
    // The character goes to toupper as unsigned because a negative char value is undefined there.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::toupper(character)); });
    return text;
}

// An 8.3 name without a path: what the batch file and the helper can pass on unquoted.
bool isDosName(const std::string& name) {
    // The split is at the first dot, so "A.B.C" has the extension "B.C", which plain refuses for
    // its dot. A name without an extension passes, an empty base does not.
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto plain = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](unsigned char character) {
            return std::isalnum(character) || character == '_' || character == '-';
        });
    };
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 && plain(base) && plain(extension);
}

// Pads with zeros to the given width: 3 with two digits gives "03", 0x011B with four gives "011B".
// The padding matters for keys, since LTHELPER refuses "11B". The buffer has room for seven digits
// and the terminator.
std::string hexText(unsigned value, int digits) {
    char text[8] = {};
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Numbered by step, helper steps included, not by program. The base stays within eight characters
// up to step 9999.
std::string exitCodeFileName(std::size_t stepIndex) { return "LTRC" + std::to_string(stepIndex) + ".TXT"; }

bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty vector, so callers
// can tell the two apart.
std::optional<std::vector<uint8_t>> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DOSBox matches names without regard to case but creates them as the program spells them.
std::optional<fs::path> findOnDrive(const fs::path& drive, const std::string& dosName) {
    // With the error code, a directory that cannot be opened yields no entries instead of
    // throwing. A run that failed before it had a drive therefore simply finds no files.
    std::error_code error;
    std::string wanted = upperCase(dosName);
    for (const auto& entry : fs::directory_iterator(drive, error)) {
        if (upperCase(entry.path().filename().string()) == wanted)
            return entry.path();
    }
    return std::nullopt;
}

// After each step the batch file finds the exact exit code with a rising IF ERRORLEVEL chain (each
// true test overwrites the variable, so the last one standing is the code) and appends it to a file.
// SET redirects nothing, so the chain opens no file; only the one ECHO does.
std::string exitCodeRecorder(std::size_t stepIndex) {
    std::string lines;
    // Level 0 is always true, so the first line also overwrites the value left by the previous
    // step. For exit code 2 the variable becomes 0, 1 and then 2, and the tests from 3 on do
    // nothing.
    for (int level = 0; level <= 255; ++level)
        lines += "IF ERRORLEVEL " + std::to_string(level) + " SET " + exitCodeVariable + "=" + std::to_string(level) +
                 "\r\n";
    // No space stands before ">>", so the line in the file is digits alone, which is all that
    // parseExitCode accepts.
    lines += std::string("ECHO %") + exitCodeVariable + "%>>" + exitCodeFileName(stepIndex) + "\r\n";
    return lines;
}

std::string batchFile(const DosboxScript& script) {
    std::string text = "@ECHO OFF\r\n";
    for (std::size_t index = 0; index < script.steps().size(); ++index) {
        // The recorder follows its command directly, because any program run in between would
        // replace the exit code.
        text += script.steps()[index].commandLine + "\r\n";
        text += exitCodeRecorder(index);
    }
    // Written last, so the marker exists only if the batch file got through its steps; runDosbox
    // relies on that rather than on dosbox's own status.
    text += std::string("ECHO done>") + doneMarkerName + "\r\n";
    return text;
}

// Only what the tests need: no sound devices (nothing to open headless), a VGA card with its BIOS,
// and few frames rendered, since nobody looks at them. The CPU runs a fixed 100000 cycles per
// emulated millisecond: "cycles=max" starts slow and ramps up, which cost a viewer run 0.3 s more
// for its first screen, and it makes the work done per timer tick depend on the host's load.
std::string configuration(const fs::path& drive) {
    // The batch file is started with CALL so that control comes back to the autoexec section and
    // EXIT closes dosbox; without it the lines after the batch file would not run. The quotes let
    // the drive's path contain spaces.
    return "[sdl]\n"
           "fullscreen=false\n"
           "output=surface\n"
           "[dosbox]\n"
           "machine=svga_s3\n"
           "memsize=16\n"
           "[render]\n"
           "frameskip=10\n"
           "[cpu]\n"
           "core=auto\n"
           "cycles=fixed 100000\n"
           "[mixer]\n"
           "nosound=true\n"
           "[midi]\n"
           "mpu401=none\n"
           "mididevice=none\n"
           "[sblaster]\n"
           "sbtype=none\n"
           "[gus]\n"
           "gus=false\n"
           "[speaker]\n"
           "pcspeaker=false\n"
           "tandy=off\n"
           "[joystick]\n"
           "joysticktype=none\n"
           "[autoexec]\n"
           "mount c \"" +
           drive.string() +
           "\"\n"
           "c:\n"
           "call " +
           batchName +
           "\n"
           "exit\n";
}

std::vector<std::string> environmentFor(const fs::path& home) {
    // The "=" belongs to each prefix, so HOME is replaced but a variable such as HOMEPAGE is
    // passed on. Inherited values are dropped rather than followed by a second entry, since with
    // duplicates a program may see the first.
    const std::vector<std::string> replaced = {"HOME=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER="};
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        bool keep = std::none_of(replaced.begin(), replaced.end(),
                                 [&](const std::string& prefix) { return variable.rfind(prefix, 0) == 0; });
        if (keep)
            variables.push_back(variable);
    }
    variables.push_back("HOME=" + home.string());
    variables.push_back("SDL_VIDEODRIVER=dummy");
    variables.push_back("SDL_AUDIODRIVER=dummy");
    return variables;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and stay
// unchanged until the process has been spawned.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    // The argument and environment arrays end at a null pointer, not at a count.
    pointers.push_back(nullptr);
    return pointers;
}

std::string lastLines(const fs::path& path, std::size_t count) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string text;
    // Of 20 lines with a count of 12, the output starts at index 8. The comparison comes first
    // because the unsigned subtraction would wrap around for a short log.
    for (std::size_t index = lines.size() > count ? lines.size() - count : 0; index < lines.size(); ++index)
        text += "    " + lines[index] + "\n";
    return text;
}

// startError has text only when started is false. status is the raw value from waitpid, not a
// decoded exit code.
struct ProcessOutcome {
    bool started = false;
    bool timedOut = false;
    int status = 0;
    std::string startError;
};

ProcessOutcome runProcess(std::vector<std::string> arguments, std::vector<std::string> environment,
                          const fs::path& logPath, std::chrono::milliseconds timeout) {
    ProcessOutcome outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no input to read, the child cannot take keystrokes from the terminal the tests run in.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The order counts: stderr is copied from stdout after stdout has been opened on the log, so
    // both streams end up there.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    std::vector<char*> argumentPointers = pointersTo(arguments);
    std::vector<char*> environmentPointers = pointersTo(environment);
    pid_t pid = 0;
    int error =
        posix_spawnp(&pid, argumentPointers[0], &actions, nullptr, argumentPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (error != 0) {
        outcome.startError = std::strerror(error);
        return outcome;
    }
    outcome.started = true;

    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // The child is checked before the clock, so one that has just ended counts as finished
        // even if the deadline has passed too.
        pid_t finished = waitpid(pid, &outcome.status, WNOHANG);
        if (finished == pid || (finished < 0 && errno != EINTR))
            return outcome;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // SIGKILL takes effect asynchronously. This blocking wait reaps the child and makes
            // sure it has stopped writing before the caller reads the log.
            waitpid(pid, &outcome.status, 0);
            outcome.timedOut = true;
            return outcome;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

// Scan codes of the main keys, for the characters a test types into a prompt.
struct TypedCharacter {
    char character;
    uint8_t scanCode;
};
// Shifted characters have the scan code of their key, which is why "-" and "_" share 0x0C. Letters
// are listed in lower case only, as keys::typed folds case before it looks here.
constexpr TypedCharacter typedCharacters[] = {
    {'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}, {'e', 0x12}, {'f', 0x21}, {'g', 0x22},
    {'h', 0x23}, {'i', 0x17}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {'m', 0x32}, {'n', 0x31},
    {'o', 0x18}, {'p', 0x19}, {'q', 0x10}, {'r', 0x13}, {'s', 0x1F}, {'t', 0x14}, {'u', 0x16},
    {'v', 0x2F}, {'w', 0x11}, {'x', 0x2D}, {'y', 0x15}, {'z', 0x2C}, {'1', 0x02}, {'2', 0x03},
    {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A},
    {'0', 0x0B}, {' ', 0x39}, {'.', 0x34}, {'-', 0x0C}, {'_', 0x0C}, {':', 0x27}, {'\\', 0x2B},
};
static_assert(sizeof typedCharacters / sizeof typedCharacters[0] == 26 + 10 + 6, "letters, digits and six more");

std::optional<int> parseExitCode(const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes)
        return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // ECHO ends its line with CR LF, so "2\r\n" is cut to "2". If there is no line end, the whole
    // text is kept.
    std::size_t end = text.find_first_of("\r\n");
    text = text.substr(0, end);
    // The limit of three digits also keeps std::stoi from overflowing.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return std::nullopt;
    return std::stoi(text);
}

}  // namespace

// The lookup uses the lower-case letter, but the low byte keeps the character as given: "N" finds
// 0x31 and becomes 0x314E, "a" becomes 0x1E61.
BiosKey keys::typed(char character) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    for (const TypedCharacter& entry : typedCharacters) {
        if (entry.character == lower)
            return static_cast<BiosKey>(entry.scanCode << 8 | static_cast<uint8_t>(character));
    }
    return 0;
}

// Gives one key per character, with a 0 for each unknown one. Text longer than maximumStuffedKeys
// has to be spread over several stuffKeys steps.
std::vector<BiosKey> keys::typed(const std::string& text) {
    std::vector<BiosKey> result;
    for (char character : text)
        result.push_back(typed(character));
    return result;
}

std::string snapshotName(const std::string& baseName, int number) {
    return upperCase(baseName) + std::to_string(number) + ".BIN";
}

// A bad name does not break the call chain: the file is still added and the error is remembered,
// and runDosbox refuses the script before it creates anything. If several calls are wrong, the
// last message stays.
DosboxScript& DosboxScript::addFile(const std::string& dosName, std::vector<uint8_t> bytes) {
    if (!isDosName(dosName))
        scriptError_ = "\"" + dosName + "\" is not an 8.3 file name";
    files_.push_back(File{upperCase(dosName), std::move(bytes), {}});
    return *this;
}

DosboxScript& DosboxScript::addHostFile(const std::string& dosName, const fs::path& hostPath) {
    if (!isDosName(dosName))
        scriptError_ = "\"" + dosName + "\" is not an 8.3 file name";
    files_.push_back(File{upperCase(dosName), {}, hostPath});
    return *this;
}

DosboxScript& DosboxScript::setMode(uint8_t mode) {
    steps_.push_back(Step{StepKind::helper, "LTHELPER MODE " + hexText(mode, 2)});
    return *this;
}

DosboxScript& DosboxScript::stuffKeys(const std::vector<BiosKey>& keys) {
    if (keys.empty() || keys.size() > maximumStuffedKeys)
        scriptError_ = "stuffKeys takes 1 to 15 keys, not " + std::to_string(keys.size());
    std::string commandLine = "LTHELPER KEYS";
    for (BiosKey key : keys)
        commandLine += " " + hexText(key, 4);
    steps_.push_back(Step{StepKind::helper, commandLine});
    return *this;
}

DosboxScript& DosboxScript::runProgram(const std::string& commandLine, const std::string& outputFile) {
    if (!outputFile.empty() && !isDosName(outputFile))
        scriptError_ = "\"" + outputFile + "\" is not an 8.3 file name";
    // The redirection becomes part of the command line, so it also shows in failure messages. The
    // output name keeps its case, which DosboxRun::file ignores when it looks.
    steps_.push_back(Step{StepKind::program, outputFile.empty() ? commandLine : commandLine + " > " + outputFile});
    return *this;
}

DosboxScript& DosboxScript::saveScreen(const std::string& dosName) {
    if (!isDosName(dosName))
        scriptError_ = "\"" + dosName + "\" is not an 8.3 file name";
    steps_.push_back(Step{StepKind::helper, "LTHELPER SAVE " + upperCase(dosName)});
    return *this;
}

DosboxScript& DosboxScript::hookKeyboard(const std::string& baseName) {
    // Seven characters leave room for the digit that snapshotName appends within the eight of a
    // base name, and a dot would clash with the ".BIN" it adds.
    if (baseName.size() > 7 || !isDosName(baseName) || baseName.find('.') != std::string::npos)
        scriptError_ = "\"" + baseName + "\" cannot name snapshots: at most 7 letters or digits";
    steps_.push_back(Step{StepKind::helper, "LTHELPER HOOK " + upperCase(baseName)});
    return *this;
}

DosboxScript& DosboxScript::setTimeout(std::chrono::milliseconds timeout) {
    timeout_ = timeout;
    return *this;
}

// The members start out empty and are swapped in, so the source is left without a directory and
// its destructor deletes nothing.
DosboxRun::DosboxRun(DosboxRun&& other) noexcept { *this = std::move(other); }

// After the swap the source holds this run's former directory and removes it when it is destroyed
// itself.
DosboxRun& DosboxRun::operator=(DosboxRun&& other) noexcept {
    std::swap(directory_, other.directory_);
    std::swap(drive_, other.drive_);
    std::swap(exitCodes_, other.exitCodes_);
    std::swap(failure_, other.failure_);
    std::swap(runTime_, other.runTime_);
    return *this;
}

DosboxRun::~DosboxRun() {
    if (!directory_.empty() && !keepRuns()) {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
}

void DosboxRun::fail(const std::string& reason) {
    // The first reason wins, since later failures are often only its consequences.
    if (!failure_.empty())
        return;
    failure_ = reason;
    if (directory_.empty())
        return;
    failure_ += keepRuns() ? "\n  (the run is kept in " + directory_.string() + ")"
                           : std::string("\n  (set ") + keepRunsVariable + "=1 to keep the run's directory)";
}

// The index counts runProgram steps only: after setMode, runProgram, saveScreen and runProgram,
// index 1 is the last step. -1 cannot be mistaken for a DOS exit code, which is 0 to 255.
int DosboxRun::exitCode(std::size_t programIndex) const {
    return programIndex < exitCodes_.size() ? exitCodes_[programIndex] : -1;
}

std::optional<std::vector<uint8_t>> DosboxRun::file(const std::string& dosName) const {
    std::optional<fs::path> path = findOnDrive(drive_, dosName);
    if (!path)
        return std::nullopt;
    return readBytes(*path);
}

std::optional<std::string> DosboxRun::textFile(const std::string& dosName) const {
    std::optional<std::vector<uint8_t>> bytes = file(dosName);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<SavedScreen> DosboxRun::screen(const std::string& dosName) const {
    std::optional<std::vector<uint8_t>> bytes = file(dosName);
    if (!bytes)
        return std::nullopt;
    return SavedScreen::fromFile(*bytes);
}

DosboxRun runDosbox(const DosboxScript& script) {
    DosboxRun run;
    if (!script.scriptError().empty()) {
        run.fail("bad DOSBox script: " + script.scriptError());
        return run;
    }

    std::string pattern = (fs::temp_directory_path() / "lectern-dosbox-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the name of the
    // directory it made.
    if (mkdtemp(pattern.data()) == nullptr) {
        run.fail("cannot make a temporary directory " + pattern + ": " + std::strerror(errno));
        return run;
    }
    // Set as soon as the directory exists, so that each early return below still has it cleaned up
    // by the destructor and lets fail mention it.
    run.directory_ = pattern;
    run.drive_ = run.directory_ / "drive";
    fs::path home = run.directory_ / "home";
    fs::path configurationPath = run.directory_ / "dosbox.conf";
    fs::path logPath = run.directory_ / "dosbox.log";
    std::error_code error;
    fs::create_directory(run.drive_, error);
    fs::create_directory(home, error);

    std::vector<DosboxScript::File> files = script.files();
    // The helper goes through the same loop as the script's files. copy_file does not overwrite,
    // so a script that brings its own LTHELPER.COM fails here.
    files.push_back(DosboxScript::File{helperName, {}, LECTERN_DOS_HELPER_PATH});
    for (const DosboxScript::File& file : files) {
        fs::path target = run.drive_ / file.dosName;
        bool copied =
            file.hostPath.empty() ? writeBytes(target, file.bytes) : fs::copy_file(file.hostPath, target, error);
        if (!copied) {
            run.fail("cannot put " + file.dosName + " on drive C:" +
                     (file.hostPath.empty() ? "" : " from " + file.hostPath.string() + ": " + error.message()));
            return run;
        }
    }
    if (!writeText(run.drive_ / batchName, batchFile(script)) ||
        !writeText(configurationPath, configuration(run.drive_))) {
        run.fail("cannot write the batch file and the dosbox configuration");
        return run;
    }

    Clock::time_point start = Clock::now();
    ProcessOutcome outcome = runProcess({"dosbox", "-conf", configurationPath.string(), "-noconsole", "-exit"},
                                        environmentFor(home), logPath, script.timeout());
    run.runTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    if (!outcome.started) {
        run.fail("cannot start dosbox (is Debian's dosbox package installed?): " + outcome.startError);
        return run;
    }
    if (outcome.timedOut) {
        run.fail("dosbox did not finish within " + std::to_string(script.timeout().count()) +
                 " ms and was killed: a program of the script hung or waited for a key; dosbox's log ends:\n" +
                 lastLines(logPath, logLinesInFailure));
        return run;
    }
    // An exit before the marker was written means a step ended the emulator or dosbox itself gave
    // up, whatever status it returned.
    if (!findOnDrive(run.drive_, doneMarkerName)) {
        run.fail("dosbox exited (status " + std::to_string(outcome.status) +
                 ") before the end of the script; its log ends:\n" + lastLines(logPath, logLinesInFailure));
        return run;
    }

    for (std::size_t index = 0; index < script.steps().size(); ++index) {
        const DosboxScript::Step& step = script.steps()[index];
        std::optional<int> code = parseExitCode(run.file(exitCodeFileName(index)));
        if (!code) {
            run.fail("no exit code was recorded for \"" + step.commandLine + "\"");
            return run;
        }
        // A program's exit code is only stored, for the test to judge, while a helper step must
        // return 0. After a failed helper step the loop goes on, so the codes of later programs
        // are still collected.
        if (step.kind == DosboxScript::StepKind::program)
            run.exitCodes_.push_back(*code);
        else if (*code != 0)
            run.fail("\"" + step.commandLine + "\" failed with exit code " + std::to_string(*code) +
                     (*code == 1 ? " (a bad command line)" : " (the machine refused it)"));
    }
    return run;
}

}  // namespace lectern::dosbox
