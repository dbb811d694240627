// tmux panes for the terminal tests.

#include "tmux_pane.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

// Drives a real tmux by running its command line once for each request. A TmuxPane has a server of
// its own behind a private socket; its methods build tmux arguments, tmux() puts the socket in
// front, outputOf() runs the command and linesOf() splits what it printed. Tests send keys, then
// poll the screen with waitFor(), since the program in the pane answers in its own time.
// childNamed() works apart from tmux and searches /proc.
extern char** environ;

namespace lectern::testing {
namespace {

// Together with the process id this gives each pane its own socket path, also when several test
// programs run at once.
std::atomic<int> paneCount{0};
constexpr std::chrono::milliseconds capturePause{25};

// Trailing spaces go, empty lines in between stay, and a final newline adds no line: "a  \n\nb\n"
// gives "a", "", "b".
PaneText linesOf(const std::string& text) {
    PaneText lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Gives the exit code, or -1 if the program could not be started or was ended by a signal. The
// list must hold at least the program name.
int statusOf(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    return spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard output is returned and error output dropped. If the pipe cannot be made, exitStatus is
// left untouched.
std::string outputOf(const std::vector<std::string>& arguments, int* exitStatus) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec; the copy made here does not, and is the child's only way to
    // the pipe.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While our own write end is open, the read below would never see the end of the output.
    close(ends[1]);
    std::string output;
    char buffer[4096];
    ssize_t count = 0;
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
    // would never exit.
    while ((count = read(ends[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            output.append(buffer, static_cast<size_t>(count));
    close(ends[0]);
    int status = -1;
    if (spawned == 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (exitStatus)
        *exitStatus = spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string joined(const PaneText& text) {
    std::string all;
    for (const std::string& line : text)
        all += line + "\n";
    return all;
}

// A failed start does not throw, it only leaves started_ false. The empty configuration file keeps
// the user's tmux settings out of the tests.
TmuxPane::TmuxPane(const std::string& shellCommand, int columns, int rows)
    : socket_("/tmp/lectern-tmux-" + std::to_string(getpid()) + "-" + std::to_string(paneCount++)) {
    // A tmux started from inside another must not take it for its own server.
    unsetenv("TMUX");
    // The server that new-session starts lives on: it must not hold a pipe of ours open.
    started_ = statusOf({"tmux", "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns),
                         "-y", std::to_string(rows), shellCommand}) == 0;
}

TmuxPane::~TmuxPane() {
    statusOf({"tmux", "-S", socket_, "kill-server"});
    unlink(socket_.c_str());
}

// The exit status is dropped, so a command that fails without output gives an empty list; title(),
// shown() and processId() check for that.
std::vector<std::string> TmuxPane::tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
    return linesOf(outputOf(arguments));
}

// tmux looks up key names here, so "Enter" presses the key; type() passes -l and would write the
// five letters.
void TmuxPane::sendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

void TmuxPane::type(const std::string& text) const { tmux({"send-keys", "-l", text}); }

void TmuxPane::resize(int columns, int rows) const {
    tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

PaneText TmuxPane::capture() const { return tmux({"capture-pane", "-p"}); }

PaneText TmuxPane::captureWithColours() const { return tmux({"capture-pane", "-p", "-e"}); }

std::string TmuxPane::title() const {
    PaneText lines = tmux({"display-message", "-p", "#{pane_title}"});
    return lines.empty() ? std::string() : lines[0];
}

std::string TmuxPane::shown(const std::string& format) const {
    PaneText lines = tmux({"display-message", "-p", format});
    return lines.empty() ? "" : lines[0];
}

int TmuxPane::processId() const {
    PaneText lines = tmux({"display-message", "-p", "#{pane_pid}"});
    return lines.empty() ? -1 : std::atoi(lines[0].c_str());
}

namespace {

std::string procText(const std::string& path) {
    std::string text;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return text;
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    ::close(descriptor);
    return count < 0 ? std::string() : text;
}

}  // namespace

// Finds direct children only and returns the first match, or -1. The kernel cuts names in stat to
// 15 characters, so a longer name never matches.
int childNamed(int parent, const std::string& name) {
    DIR* processes = opendir("/proc");
    if (!processes)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(processes)) {
        int process = std::atoi(entry->d_name);
        if (process <= 0)
            continue;
        // /proc/PID/stat: "PID (NAME) STATE PPID ...". A process that ends while it is read fails
        // the read (ESRCH), which a stream would throw for: read it with read(2) and pass over it.
        std::string text = procText(std::string("/proc/") + entry->d_name + "/stat");
        size_t open = text.find('(');
        // The name may itself contain ')', so the last one ends it.
        size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > text.size())
            continue;
        // In "42 (sh) S 7" the ')' is at 6, and 4 further on, past the one-letter state, the
        // parent id 7 begins.
        int parentId = std::atoi(text.c_str() + close + 4);
        if (parentId == parent && text.compare(open + 1, close - open - 1, name) == 0) {
            found = process;
            break;
        }
    }
    closedir(processes);
    return found;
}

// Looks at least once, even with a zero timeout, and leaves the last screen in last for the caller
// to report. The deadline is checked after a look, so the wait can run over: with instant
// captures, 60 ms means looks at 0, 25, 50 and 75.
bool TmuxPane::waitFor(const std::function<bool(const PaneText&)>& condition, std::chrono::milliseconds timeout,
                       PaneText& last) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        last = capture();
        if (condition(last))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(capturePause);
    }
}

}  // namespace lectern::testing
