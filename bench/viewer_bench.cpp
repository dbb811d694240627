// The real fixed part under the x86 runner: the instructions that one full redraw, one-line scrolls
// and a PgDn take (unicorn's count, the emulated BIOS not included), and the deepest stack over the
// paths that nest the most. Prints a table; `make bench` runs it. (The fixed part's size is
// image_size.sh's figure, the runner's speed runner_speed's.)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "image/layout.h"
#include "key_costs.h"
#include "platform/pc/machine.h"
#include "platform/x86/runner.h"

namespace {

using namespace lectern;
using namespace lectern::bench;

constexpr Keystroke leftKey{0x00, 0x4B};
constexpr Keystroke downKey{0x00, 0x50};
constexpr Keystroke upKey{0x00, 0x48};
constexpr Keystroke pageDownKey{0x00, 0x51};
constexpr Keystroke toggleKey{'s', 0x1F};
constexpr Keystroke enterKey{0x0D, 0x1C};
constexpr Keystroke escapeKey{0x1B, 0x01};

struct Measured {
    std::vector<uint64_t> keyCosts;  // instructions from each key read to the next
    uint16_t lowestStackPointer = 0xFFFF;
    std::string failure;
};

Measured run(const std::string& document, const std::vector<Keystroke>& keys, bool directVideo = false,
             const std::vector<uint32_t>& dueTicks = {}) {
    Measured measured;
    std::vector<uint8_t> executable = benchmarkExecutable(document, directVideo, measured.failure);
    if (executable.empty())
        return measured;
    pc::Machine machine;
    if (!machine.setEnvironment({"COMSPEC=C:\\COMMAND.COM"})) {
        measured.failure = "the environment does not fit";
        return measured;
    }
    std::vector<pc::ScriptedKey> script;
    for (size_t index = 0; index < keys.size(); ++index)
        script.push_back(pc::ScriptedKey{keys[index], index < dueTicks.size() ? dueTicks[index] : 0});
    machine.setKeys(script);
    x86::RunOptions runOptions;
    runOptions.granularity = x86::Granularity::instructions;  // every push seen, for the stack
    x86::RunResult result = x86::runExecutable(machine, executable, runOptions);
    if (result.end == pc::RunEnd::fault) {
        measured.failure = result.faultReason;
        return measured;
    }
    measured.lowestStackPointer = result.lowestStackPointer;
    measured.keyCosts = instructionsPerKey(machine, result);
    return measured;
}

// The cost of the key at `index` of the script (the work between its read and the next one).
void printKeyCost(const char* what, const Measured& measured, size_t index) {
    if (!measured.failure.empty() || index >= measured.keyCosts.size()) {
        std::printf("  %-58s  failed: %s\n", what, measured.failure.c_str());
        return;
    }
    std::printf("  %-58s %9llu\n", what, static_cast<unsigned long long>(measured.keyCosts[index]));
}

struct StackPath {
    const char* what;
    Measured measured;
};

uint16_t stackUse(uint16_t lowestStackPointer) { return static_cast<uint16_t>(stackTop - lowestStackPointer); }

// The report the behaviour scenarios write under LECTERN_STACK_REPORT: a lowest SP in hex and the
// test's name on each line.
void printDeepestScenario(const char* reportPath) {
    std::ifstream report(reportPath);
    std::string line;
    size_t scenarios = 0;
    unsigned long lowest = 0xFFFF;
    std::string deepestName;
    while (std::getline(report, line)) {
        size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        unsigned long pointer = std::strtoul(line.substr(0, space).c_str(), nullptr, 16);
        ++scenarios;
        if (pointer < lowest) {
            lowest = pointer;
            deepestName = line.substr(space + 1);
        }
    }
    std::printf("\nover all %zu behaviour scenarios' x86 runs (by block: a push popped within a block goes unseen)\n",
                scenarios);
    if (scenarios == 0)
        return;
    uint16_t used = stackUse(static_cast<uint16_t>(lowest));
    std::printf("  %-58s %6u bytes (SP %04lXh)\n  in %s\n", "deepest", used, lowest, deepestName.c_str());
}

// Lines of 58 characters and CR LF: 6,678 of them are 400,680 bytes, the size of the bash manual
// as text. The last line alone holds "zyzzyva".
std::string manualSizedLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string row = "Line " + std::to_string(line) + " ";
        while (row.size() < 58)
            row += static_cast<char>('a' + row.size() % 26);
        if (line == count)
            row.replace(row.size() - 8, 8, " zyzzyva");
        text += row + "\n";
    }
    return text;
}

std::vector<Keystroke> typedKeys(const std::string& text) {
    std::vector<Keystroke> keys;
    for (char character : text)
        keys.push_back(Keystroke{static_cast<uint8_t>(character), 0x02});  // the editor takes the character
    return keys;
}

// The keys whose cost must grow with the screen, not the document, and the search and go to line,
// on a document of the standard layout and on one of the extended layout's chunks side by side.
void printSmallAndLargeSideBySide() {
    constexpr Keystroke endKey{0x00, 0x4F};
    constexpr Keystroke homeKey{0x00, 0x47};
    struct Row {
        const char* what;
        size_t smallIndex;
        size_t largeIndex;
    };
    auto script = [&](int goToLine) {
        std::vector<Keystroke> keys = {pageDownKey, downKey, upKey, endKey, homeKey, {'f', 0x21}};
        std::vector<Keystroke> word = typedKeys("zyzzyva");
        keys.insert(keys.end(), word.begin(), word.end());
        keys.push_back(enterKey);
        keys.push_back({'n', 0x31});
        std::vector<Keystroke> number = typedKeys(std::to_string(goToLine));
        keys.insert(keys.end(), number.begin(), number.end());
        keys.push_back(enterKey);
        keys.push_back(escapeKey);
        return keys;
    };
    const std::vector<Keystroke> smallKeys = script(250);
    const std::vector<Keystroke> largeKeys = script(5000);
    Measured small = run(manualSizedLines(300), smallKeys);
    Measured large = run(manualSizedLines(6678), largeKeys);
    const size_t searchEnter = 6 + 7;
    const std::vector<Row> rows = {
        {"PgDn", 0, 0},
        {"Down", 1, 1},
        {"Up", 2, 2},
        {"End", 3, 3},
        {"Home", 4, 4},
        {"search from the top for the last line's word (its Enter)", searchEnter, searchEnter},
        {"go to line 250 / 5000 (its Enter)", smallKeys.size() - 2, largeKeys.size() - 2},
    };
    std::printf(
        "\nx86 instructions, a 300-line document (18 KB, standard layout) beside a 6,678-line one\n"
        "(400 KB, the bash manual's size, extended layout), BIOS output\n");
    std::printf("  %-58s %9s %9s %7s\n", "", "300 lines", "6,678", "ratio");
    for (const Row& row : rows) {
        if (!small.failure.empty() || !large.failure.empty() || row.smallIndex >= small.keyCosts.size() ||
            row.largeIndex >= large.keyCosts.size()) {
            std::printf("  %-58s  failed: %s%s\n", row.what, small.failure.c_str(), large.failure.c_str());
            continue;
        }
        uint64_t smallCost = small.keyCosts[row.smallIndex];
        uint64_t largeCost = large.keyCosts[row.largeIndex];
        std::printf("  %-58s %9llu %9llu %7.3f\n", row.what, static_cast<unsigned long long>(smallCost),
                    static_cast<unsigned long long>(largeCost),
                    static_cast<double>(largeCost) / static_cast<double>(smallCost));
    }
}

}  // namespace

// With a stack report written by the behaviour scenarios, its deepest figure is printed too.
int main(int argumentCount, char** arguments) {
    const std::string document = fullLines(300);
    std::printf("x86 instructions (unicorn count; the emulated BIOS and DOS not included)\n");
    // Left at column 0 moves nothing and redraws: the window cleared, the header, 23 rows of 80
    // cells, the footer. In direct mode the cells go straight to video memory, retrace-synchronised.
    printKeyCost("full redraw, 23 rows of 80 columns, BIOS output", run(document, {leftKey, leftKey, escapeKey}), 1);
    printKeyCost("full redraw, 23 rows of 80 columns, direct output",
                 run(document, {leftKey, leftKey, escapeKey}, true), 1);
    Measured scrolls = run(document, {downKey, downKey, upKey, escapeKey});
    printKeyCost("one-line scroll down (Down), BIOS output", scrolls, 1);
    printKeyCost("one-line scroll up (Up), BIOS output", scrolls, 2);
    Measured directScrolls = run(document, {downKey, downKey, upKey, escapeKey}, true);
    printKeyCost("one-line scroll down (Down), direct output", directScrolls, 1);
    printKeyCost("one-line scroll up (Up), direct output", directScrolls, 2);
    printKeyCost("PgDn, BIOS output", run(document, {pageDownKey, pageDownKey, escapeKey}), 1);
    printKeyCost("PgDn, direct output", run(document, {pageDownKey, pageDownKey, escapeKey}, true), 1);
    printKeyCost("S (switch the output; nothing drawn)", run(document, {toggleKey, toggleKey, escapeKey}), 0);

    // The paths that nest deepest: auto-scroll drawing a line whose command redirects, the prompts
    // with their editor, a command run from a line, a bar redrawn from a line in direct output.
    const std::string redirecting = fullLines(40) + "~/U up ~/H{header from a line}\n" + fullLines(40);
    std::vector<StackPath> paths = {
        {"auto-scroll into a line with ~/U and ~/H", run(redirecting, {{0x00, 0x1F}, escapeKey}, false, {0, 400})},
        {"the same, direct output", run(redirecting, {{0x00, 0x1F}, escapeKey}, true, {0, 400})},
        {"auto-scroll into a line that runs a command (~/X)",
         run(fullLines(40) + "~/X{DIR}\n" + fullLines(40), {{0x00, 0x1F}, enterKey, escapeKey}, false, {0, 400, 400})},
        {"find prompt, typed text, Enter",
         run(document, {{'f', 0x21}, {'L', 0x26}, {0x08, 0x0E}, {'9', 0x0A}, enterKey, escapeKey})},
        {"go-to-line prompt",
         run(document, {{'n', 0x31}, {'2', 0x03}, {0x00, 0x53}, {'0', 0x0B}, enterKey, escapeKey})},
        {"write prompt, Ins, typed name, Enter",
         run(document, {{'t', 0x14}, {0x00, 0x52}, {'A', 0x1E}, enterKey, escapeKey})},
        {"run command from a line (~/X)", run("~/X{DIR}\n" + fullLines(30), {enterKey, escapeKey})},
        {"bookmark key and a search jump from a line",
         run("~#1 mark ~/{mark}\n" + fullLines(30), {{0x00, 0x3B}, escapeKey})},
    };
    std::printf("\nstack use against the %u-byte stack area (lowest SP, by instruction)\n", stackAreaSize);
    uint16_t deepest = 0;
    for (const StackPath& path : paths) {
        if (!path.measured.failure.empty()) {
            std::printf("  %-58s  failed: %s\n", path.what, path.measured.failure.c_str());
            continue;
        }
        uint16_t used = stackUse(path.measured.lowestStackPointer);
        deepest = used > deepest ? used : deepest;
        std::printf("  %-58s %6u bytes (SP %04Xh)\n", path.what, used, path.measured.lowestStackPointer);
    }
    std::printf("  %-58s %6u bytes of %u, %u to spare\n", "deepest", deepest, stackAreaSize,
                static_cast<unsigned>(stackAreaSize - deepest));
    printSmallAndLargeSideBySide();
    if (argumentCount > 1)
        printDeepestScenario(arguments[1]);
    return 0;
}
