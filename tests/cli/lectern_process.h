#pragma once
// The lectern binary run as a user runs it, for the CLI suites: a scratch directory for its files,
// and each run's exit status, standard output and standard error.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lectern::testing {

struct LecternRun {
    int status = -1;
    std::string output;
    std::string errors;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// The words of a lectern command line, the binary first; spawnVector points into them.
inline std::vector<std::string> lecternCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {LECTERN_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Strings as posix_spawn takes them, null-terminated.
inline std::vector<char*> spawnVector(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the lectern binary with standard input from /dev/null (or a pipe that carries
// `standardInput`), its standard output and error captured in files under `captures`, and, when
// given, `directory` as its working directory.
inline LecternRun runLectern(const std::vector<std::string>& arguments, const std::filesystem::path& captures,
                             const std::filesystem::path& directory = {},
                             const std::optional<std::string>& standardInput = std::nullopt) {
    const std::string outputPath = (captures / "stdout").string();
    const std::string errorPath = (captures / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int inputPipe[2] = {-1, -1};
    if (standardInput) {
        if (pipe(inputPipe) != 0) {
            ADD_FAILURE() << "cannot make a pipe";
            return LecternRun{};
        }
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, inputPipe[0]);
        posix_spawn_file_actions_addclose(&actions, inputPipe[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<std::string> command = lecternCommand(arguments);
    std::vector<char*> argv = spawnVector(command);

    LecternRun run;
    pid_t child = 0;
    // A lectern that stops reading early must not end the suite with SIGPIPE; lectern itself keeps
    // the default disposition, whatever the suite's is.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    int spawned = posix_spawn(&child, LECTERN_BINARY, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (standardInput) {
        signal(SIGPIPE, SIG_IGN);
        close(inputPipe[0]);
        // lectern reads the document to its end before it writes anything, so this cannot block for good.
        for (size_t written = 0; spawned == 0 && written < standardInput->size();) {
            ssize_t part = write(inputPipe[1], standardInput->data() + written, standardInput->size() - written);
            if (part <= 0)
                break;
            written += static_cast<size_t>(part);
        }
        close(inputPipe[1]);
    }
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << LECTERN_BINARY;
        return run;
    }
    int waitStatus = 0;
    waitpid(child, &waitStatus, 0);
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    run.output = readWholeFile(outputPath);
    run.errors = readWholeFile(errorPath);
    return run;
}

// Whether an executable's MZ header holds the byte 1Ah, of which the builder gives a note. It follows
// from the file's length, so from the size of the fixed part as much as from the document: a suite
// that is not about that note takes it out of what lectern printed, but only when the header does
// hold the byte, so a note given without cause still fails.
inline bool headerHoldsEndOfFile(const std::string& executable) {
    constexpr size_t headerFieldsSize = 0x1C;
    return executable.substr(0, headerFieldsSize).find('\x1A') != std::string::npos;
}

inline std::string withoutHeaderEndOfFileNote(const std::string& errors, const std::string& executable) {
    if (!headerHoldsEndOfFile(executable))
        return errors;
    const size_t warning = errors.find(": the MZ header holds the byte 1Ah");
    if (warning == std::string::npos)
        return errors;
    const size_t lineStart = errors.rfind('\n', warning);
    const size_t lineEnd = errors.find('\n', warning);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::string rest = errors.substr(0, from) + (lineEnd == std::string::npos ? "" : errors.substr(lineEnd + 1));
    // The closing summary counted that note; when it was the only finding, the summary goes too.
    const std::string oneNote = ": 1 note\n";
    const bool onlySummaryLeft = rest.rfind("lectern: ", 0) == 0 && rest.find('\n') + 1 == rest.size() &&
                                 rest.size() > oneNote.size() &&
                                 rest.compare(rest.size() - oneNote.size(), oneNote.size(), oneNote) == 0;
    return onlySummaryLeft ? "" : rest;
}

// A directory of its own for each test, removed afterwards; what lectern prints is kept apart, so
// the work directory shows exactly the files lectern left.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lectern-documents-XXXXXX").string();
        root = std::filesystem::path(mkdtemp(pattern.data()));
        work = root / "work";
        std::filesystem::create_directory(work);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(root); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string path(const std::string& name) const { return (work / name).string(); }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream stream(work / name, std::ios::binary);
        stream << contents;
    }
    std::string read(const std::string& name) const { return readWholeFile(work / name); }

    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
            entries[std::filesystem::relative(entry.path(), work).string()] = readWholeFile(entry.path());
        return entries;
    }

    // Runs lectern in the work directory, so that relative names stay short in its messages.
    LecternRun lectern(const std::vector<std::string>& arguments) const { return runLectern(arguments, root, work); }

    // The same with `standardInput` piped in.
    LecternRun lecternPiped(const std::vector<std::string>& arguments, const std::string& standardInput) const {
        return runLectern(arguments, root, work, standardInput);
    }

    std::filesystem::path root;
    std::filesystem::path work;
};

}  // namespace lectern::testing
