// Measures lectern show on a terminal, beside less on the same document in the same terminal: the
// bytes written to the terminal at start-up and for PgDn, Down and a search, the time from a key to
// the last byte of its screen, and the processor time used over ten seconds of idling and of
// auto-scrolling. Each program runs on a pseudo-terminal of 80x25 that this program reads, with the
// terminal type given (what a tmux pane gives its programs, unless told otherwise).
//
// usage: terminal_bench LECTERN DOCUMENT [TERM]

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A screen is taken to be complete once the program has written nothing for this long; the first
// screen may take longer, while the x86 runner starts.
constexpr milliseconds quietTime{250};
constexpr milliseconds startUpQuietTime{1500};
constexpr milliseconds startUpLimit{10000};
constexpr int repetitions = 9;
constexpr std::chrono::seconds cpuWindow{10};

constexpr char pageDownKey[] = "\x1b[6~";
constexpr char pageUpKey[] = "\x1b[5~";
constexpr char downKey[] = "\x1bOB";
constexpr char upKey[] = "\x1bOA";
constexpr char searchText[] = "printer";

// One program on a pseudo-terminal.
class PtyProgram {
public:
    PtyProgram(const std::vector<std::string>& command, const std::string& terminalType) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            setenv("TERM", terminalType.c_str(), 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LESSHISTFILE", "-", 1);
            unsetenv("LESS");
            unsetenv("COLORTERM");
            std::vector<char*> argv;
            for (const std::string& argument : command)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }
    bool started() const { return child_ > 0; }
    pid_t pid() const { return child_; }

    void send(const std::string& bytes) const {
        if (write(master_, bytes.data(), bytes.size()) < 0)
            std::perror("write");
    }

    // What the program writes until it has been quiet for quietTime (or the limit has passed): the
    // byte count and the time of the last byte, counted from `since`.
    struct Burst {
        size_t bytes = 0;
        double lastByteMilliseconds = 0;
    };
    Burst readBurst(Clock::time_point since, milliseconds quiet = quietTime) const {
        Burst burst;
        Clock::time_point last = since;
        Clock::time_point deadline = since + startUpLimit;
        for (;;) {
            Clock::time_point now = Clock::now();
            Clock::time_point quietEnd = (burst.bytes ? last : now) + quiet;
            if (burst.bytes && now >= quietEnd)
                break;
            if (now >= deadline)
                break;
            Clock::time_point wake = burst.bytes ? std::min(quietEnd, deadline) : deadline;
            int timeout = static_cast<int>(std::chrono::duration_cast<milliseconds>(wake - now).count()) + 1;
            ssize_t count = readSome(timeout);
            if (count == 0)
                continue;
            if (count < 0)
                break;
            burst.bytes += static_cast<size_t>(count);
            last = Clock::now();
        }
        burst.lastByteMilliseconds = std::chrono::duration<double, std::milli>(last - since).count();
        return burst;
    }

    // Waits up to `timeout` milliseconds for output and reads what there is: the number of bytes, 0
    // when nothing came, or -1 once the terminal is closed.
    ssize_t readSome(int timeout) const {
        pollfd watched{master_, POLLIN, 0};
        if (poll(&watched, 1, timeout) <= 0)
            return 0;
        char buffer[65536];
        ssize_t count = read(master_, buffer, sizeof buffer);
        return count <= 0 ? -1 : count;
    }

    // Sends the key and reads the screen it brings.
    Burst press(const std::string& bytes) const {
        Clock::time_point sent = Clock::now();
        send(bytes);
        return readBurst(sent);
    }

    // Reads whatever comes for a while, counting it.
    size_t drainFor(std::chrono::seconds time) const {
        size_t bytes = 0;
        Clock::time_point end = Clock::now() + time;
        while (Clock::now() < end) {
            int timeout = static_cast<int>(std::chrono::duration_cast<milliseconds>(end - Clock::now()).count()) + 1;
            ssize_t count = readSome(timeout);
            if (count == 0)
                continue;
            if (count < 0)
                break;
            bytes += static_cast<size_t>(count);
        }
        return bytes;
    }

    // User and system processor time used so far, in seconds.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t end = text.rfind(')');
        if (end == std::string::npos)
            return 0;
        // Fields after the command name: state is field 3; utime and stime are fields 14 and 15.
        std::vector<std::string> fields;
        size_t position = end + 2;
        while (position < text.size()) {
            size_t space = text.find(' ', position);
            if (space == std::string::npos)
                space = text.size();
            fields.push_back(text.substr(position, space - position));
            position = space + 1;
        }
        if (fields.size() < 13)
            return 0;
        double ticks = std::stod(fields[11]) + std::stod(fields[12]);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    int master_ = -1;
    pid_t child_ = -1;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Figures {
    double startUpBytes = 0;
    double pageDownBytes = 0;
    double downBytes = 0;
    double upBytes = 0;
    double searchBytes = 0;
    double latencyMilliseconds = 0;
    std::optional<double> idleCpu;
    std::optional<double> autoScrollCpu;
    std::optional<double> autoScrollBytes;
};

enum class Viewer { lectern, less };

Figures measure(const std::vector<std::string>& command, const std::string& terminalType, Viewer viewer,
                bool measureCpu) {
    Figures figures;
    PtyProgram program(command, terminalType);
    if (!program.started())
        return figures;
    std::vector<double> latencies;
    figures.startUpBytes = static_cast<double>(program.readBurst(Clock::now(), startUpQuietTime).bytes);

    std::vector<double> pageDowns;
    for (int round = 0; round < repetitions; ++round) {
        PtyProgram::Burst burst = program.press(pageDownKey);
        pageDowns.push_back(static_cast<double>(burst.bytes));
        latencies.push_back(burst.lastByteMilliseconds);
        program.press(pageUpKey);
    }
    figures.pageDownBytes = median(pageDowns);

    std::vector<double> downs;
    for (int round = 0; round < repetitions; ++round) {
        PtyProgram::Burst burst = program.press(downKey);
        downs.push_back(static_cast<double>(burst.bytes));
        latencies.push_back(burst.lastByteMilliseconds);
    }
    std::vector<double> ups;
    for (int round = 0; round < repetitions; ++round) {
        PtyProgram::Burst burst = program.press(upKey);
        ups.push_back(static_cast<double>(burst.bytes));
        latencies.push_back(burst.lastByteMilliseconds);
    }
    figures.downBytes = median(downs);
    figures.upBytes = median(ups);

    // The whole search: the prompt, the typed text and the screen it finds.
    size_t searchBytes = program.press(viewer == Viewer::lectern ? "f" : "/").bytes;
    for (const char* character = searchText; *character; ++character)
        searchBytes += program.press(std::string(1, *character)).bytes;
    PtyProgram::Burst found = program.press("\r");
    searchBytes += found.bytes;
    latencies.push_back(found.lastByteMilliseconds);
    figures.searchBytes = static_cast<double>(searchBytes);
    figures.latencyMilliseconds = median(latencies);

    if (measureCpu) {
        program.press(viewer == Viewer::lectern ? "\x1b[H" : "g");  // back to the top
        double before = program.cpuSeconds();
        program.drainFor(cpuWindow);
        figures.idleCpu = program.cpuSeconds() - before;
        if (viewer == Viewer::lectern) {
            before = program.cpuSeconds();
            program.send("\x13");  // Ctrl+S
            figures.autoScrollBytes = static_cast<double>(program.drainFor(cpuWindow));
            figures.autoScrollCpu = program.cpuSeconds() - before;
            program.press("x");
        }
    }
    program.send(viewer == Viewer::lectern ? "\x1b" : "q");
    return figures;
}

std::string cell(std::optional<double> value, const char* format) {
    if (!value)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

void printRow(const char* label, const std::vector<std::string>& cells) {
    std::printf("%-36s", label);
    for (const std::string& text : cells)
        std::printf(" %14s", text.c_str());
    std::printf("\n");
}

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount != 3 && argumentCount != 4) {
        std::fprintf(stderr, "usage: terminal_bench LECTERN DOCUMENT [TERM]\n");
        return 2;
    }
    const std::string lectern = arguments[1];
    const std::string document = arguments[2];
    const std::string terminalType = argumentCount == 4 ? arguments[3] : "tmux-256color";
    std::vector<Figures> figures = {
        measure({lectern, "show", document}, terminalType, Viewer::lectern, true),
        measure({lectern, "show", "--emulate", document}, terminalType, Viewer::lectern, true),
        measure({"less", document}, terminalType, Viewer::less, true),
    };
    std::printf("terminal: %s in an 80x25 pseudo-terminal, TERM=%s\n", document.c_str(), terminalType.c_str());
    printRow("", {"lectern show", "--emulate", "less", "show / less"});
    // The last column sets the native viewer beside less, measured in the same run.
    auto row = [&](const char* label, auto field, const char* format) {
        std::vector<std::string> cells;
        for (const Figures& entry : figures)
            cells.push_back(cell(field(entry), format));
        std::optional<double> shown = field(figures[0]);
        std::optional<double> peer = field(figures[2]);
        cells.push_back(shown && peer && *peer > 0 ? cell(*shown / *peer, "%.2f") : "-");
        printRow(label, cells);
    };
    row(
        "bytes written: start-up", [](const Figures& f) { return std::optional<double>(f.startUpBytes); }, "%.0f");
    row(
        "bytes written: PgDn (median)", [](const Figures& f) { return std::optional<double>(f.pageDownBytes); },
        "%.0f");
    row(
        "bytes written: Down (median)", [](const Figures& f) { return std::optional<double>(f.downBytes); }, "%.0f");
    row(
        "bytes written: Up (median)", [](const Figures& f) { return std::optional<double>(f.upBytes); }, "%.0f");
    row(
        "bytes written: search, 7 letters", [](const Figures& f) { return std::optional<double>(f.searchBytes); },
        "%.0f");
    row(
        "key to last byte, median (ms)", [](const Figures& f) { return std::optional<double>(f.latencyMilliseconds); },
        "%.2f");
    row(
        "CPU seconds over 10 s idle", [](const Figures& f) { return f.idleCpu; }, "%.2f");
    row(
        "CPU seconds over 10 s auto-scroll", [](const Figures& f) { return f.autoScrollCpu; }, "%.2f");
    row(
        "bytes written over 10 s auto-scroll", [](const Figures& f) { return f.autoScrollBytes; }, "%.0f");
    std::printf("(the latency includes the terminal's own handling of the key; less has no auto-scroll)\n");
    return 0;
}
