// Conformance at random: documents full of markup and commands, stored settings and key scripts
// made from a seed, each run on the native core and on the real image under the x86 runner, which
// must make the same service calls and end in the same state. A seed that fails is printed with its
// document and keys, to be turned into a behaviour test.
//
// `make test` runs the first LECTERN_RANDOM_SEEDS seeds (32 unless set, 8 in the sanitizer build);
// more on demand, e.g.
//   LECTERN_RANDOM_SEEDS=2000 LECTERN_RANDOM_FIRST_SEED=1000 build/tests/viewer_tests --gtest_filter='*RandomConformance*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/trace.h"
#include "support/scenario.h"

namespace lectern::testing {
namespace {

// splitmix64: the same numbers on every platform and standard library, unlike the distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t value = (state_ += 0x9E3779B97F4A7C15ull);
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        return value ^ (value >> 31);
    }
    // 0 to bound - 1.
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    uint32_t between(uint32_t low, uint32_t high) { return low + below(high - low + 1); }
    bool percent(uint32_t chance) { return below(100) < chance; }
    template <typename Item>
    const Item& pick(const std::vector<Item>& items) {
        return items[below(static_cast<uint32_t>(items.size()))];
    }

private:
    uint64_t state_;
};

const std::vector<std::string> words = {"alpha", "Beta",       "gamma",        "DELTA",      "needle",
                                        "x",     "tilde",      "line",         "0123456789", "the end",
                                        "Find",  "e\x82t\xE9", "\x01\x02\x1A", "\xB3\xC4"};

char hexDigit(Random& random) { return "0123456789ABCDEFabcdef"[random.below(22)]; }

// A braced argument: usually closed, sometimes left open to the line's end, sometimes long.
std::string argument(Random& random) {
    std::string text = "{";
    int length = random.percent(10) ? random.between(60, 140) : random.between(0, 12);
    for (int index = 0; index < length; ++index)
        text += random.percent(15) ? ' ' : static_cast<char>('a' + random.below(26));
    if (random.percent(10))
        text += random.pick(words);
    if (!random.percent(10))
        text += "}";
    return text;
}

// One piece of inline markup: a colour code (now and then a broken one), a tilde escape or a marker.
std::string markup(Random& random) {
    switch (random.below(6)) {
    case 0:
    case 1:
    case 2:
        return std::string("~") + hexDigit(random) + hexDigit(random);
    case 3:
        return random.percent(50) ? std::string("~") + hexDigit(random) : "~G7";
    case 4:
        return random.percent(50) ? "~~" : "~{";
    default:
        return std::string("~#") + static_cast<char>('0' + random.below(10));
    }
}

// An embedded command with its argument. Those that move the view or ask for a jump ("U", "D",
// "T", "Z", "{", "X" and the bookmark digits) are placed apart (see document()); these are the
// rest, with the ones that end the program or wait for a key seldom.
std::string command(Random& random) {
    static const std::string common = "SBONHFPR";
    static const std::string rare = "QWuqh?";
    char letter = random.percent(90) ? common[random.below(static_cast<uint32_t>(common.size()))]
                                     : rare[random.below(static_cast<uint32_t>(rare.size()))];
    std::string command = std::string("~/") + letter;
    if ((letter == 'H' || letter == 'F') && random.percent(85))
        command += argument(random);
    return command;
}

std::string movingCommand(Random& random) {
    static const std::string letters = "UUDDTZ{{X0123456789";
    char letter = letters[random.below(static_cast<uint32_t>(letters.size()))];
    std::string command = std::string("~/") + letter;
    if (letter == 'X' && random.percent(85))
        command += argument(random);
    if (letter == '{')
        command += random.percent(60) ? random.pick(words) + "}" : argument(random).substr(1);
    return command;
}

std::string line(Random& random, uint32_t commandPercent) {
    if (random.percent(8))
        return "";
    std::string text;
    // Mostly short lines: a row costs a service call or two per shown column under both targets.
    int pieces = random.percent(8)    ? random.between(20, 60)
                 : random.percent(25) ? random.between(5, 10)
                                      : random.between(1, 4);
    for (int piece = 0; piece < pieces; ++piece) {
        if (random.percent(commandPercent))
            text += command(random);
        else if (random.percent(20))
            text += markup(random);
        else
            text += random.pick(words);
        text += random.percent(70) ? " " : "";
    }
    if (random.percent(3))
        text += "~";  // a tilde before the line end
    return text;
}

// Commands that move the view can make a key redraw the window once per redirection until the
// chain ends or repeats, which is costly under the x86 runner: a document gets at most a few of
// them, a document with them a short key script (see randomScenario), and the behaviour suites
// test long chains and runaways.
std::string document(Random& random, int moving) {
    int lineCount = random.percent(30) ? random.between(1, 23) : random.between(24, 120);
    uint32_t commandPercent = random.pick(std::vector<uint32_t>{0, 2, 2, 6});
    std::vector<std::string> lines;
    for (int index = 0; index < lineCount; ++index)
        lines.push_back(line(random, commandPercent));
    for (int index = 0; index < moving; ++index) {
        std::string& target = lines[random.below(static_cast<uint32_t>(lines.size()))];
        target.insert(random.below(static_cast<uint32_t>(target.size() + 1)), movingCommand(random));
    }
    std::string text;
    for (const std::string& content : lines)
        text += content + (random.percent(5) ? "\r\n" : "\n");
    if (random.percent(10))
        text += "no line end";
    return text;
}

void storedSettings(Random& random, Scenario& scenario) {
    StoredSettings& settings = scenario.options.settings;
    settings.directVideo = random.percent(35);
    if (random.percent(25))
        settings.textAttribute = static_cast<uint8_t>(random.below(256));
    if (random.percent(10))
        settings.columnOffset = static_cast<int16_t>(random.below(10) * 4);
    settings.keysRestricted = random.percent(4);
    if (random.percent(5))
        settings.autoScroll = random.percent(50) ? AutoScroll::forward : AutoScroll::backward;
    if (random.percent(8))
        settings.bookmark = static_cast<char>('0' + random.below(10));
    if (random.percent(8))
        settings.searchText = random.pick(words);
    if (random.percent(8))
        settings.saveAsName = "SAVED.TXT";
    settings.insertMode = random.percent(20);
    if (random.percent(8))
        scenario.videoMode = random.percent(50) ? 7 : 2;
}

void promptText(Random& random, KeyScript& keys, const std::string& text) {
    keys.type(text);
    if (random.percent(20))
        keys.press(random.pick(std::vector<std::string>{"Left", "Right", "Backspace", "Del", "Ins", "Home", "End"}));
    keys.press(random.percent(85) ? "Enter" : "Esc");
}

void keyScript(Random& random, int longest, KeyScript& keys) {
    static const std::vector<std::string> commandKeys = {"Up",   "Down",  "PgUp", "PgDn",  "Home", "End",
                                                         "Left", "Right", "C",    "S",     "s",    "F1",
                                                         "F3",   "F5",    "F10",  "Space", "x"};
    int count = random.between(1, longest);
    for (int index = 0; index < count; ++index) {
        if (random.percent(30))
            keys.after(random.between(0, 40));
        switch (random.below(10)) {
        case 0:
            keys.press("F");
            promptText(random, keys, random.pick(words));
            break;
        case 1:
            keys.press("N");
            promptText(random, keys, std::to_string(random.below(180)));
            break;
        case 2:
            keys.press("T");
            promptText(random, keys, random.pick(std::vector<std::string>{"OUT.TXT", "PRN", "LPT2", "NO\\DIR\\X"}));
            break;
        case 3: {
            keys.press(random.percent(50) ? "Alt+S" : "Alt+U");
            int changes = random.between(0, 4);
            for (int change = 0; change < changes; ++change)
                keys.after(random.between(1, 30)).press(random.pick(std::vector<std::string>{"Ins", "Del", "Space"}));
            keys.after(random.between(1, 80));
            break;
        }
        default:
            keys.press(random.pick(commandKeys));
            break;
        }
    }
    if (random.percent(30))
        keys.press("Esc");
}

Scenario randomScenario(uint64_t seed) {
    Random random(seed);
    Scenario scenario;
    int moving = random.pick(std::vector<int>{0, 0, 0, 0, 0, 1, 2});
    scenario.document = document(random, moving);
    if (random.percent(30))
        scenario.options.title = random.pick(words);
    storedSettings(random, scenario);
    keyScript(random, moving ? 3 : 16, scenario.keys);
    return scenario;
}

std::string describe(uint64_t seed, const Scenario& scenario) {
    std::ostringstream text;
    text << "seed " << seed << ", video mode " << int(scenario.videoMode) << ", direct video "
         << scenario.options.settings.directVideo << "\ndocument: " << pc::quoted(scenario.document) << "\nkeys:";
    for (const pc::ScriptedKey& key : scenario.keys.keys()) {
        char entry[32];
        std::snprintf(entry, sizeof entry, " %02X%02X@%u", key.keystroke.scanCode, key.keystroke.character,
                      key.dueTick);
        text << entry;
    }
    return text.str();
}

uint64_t environmentNumber(const char* name, uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : otherwise;
}

constexpr uint64_t seedsPerBatch = 4;
// Under AddressSanitizer the native runs are several times slower, and the fuzz targets look for
// memory faults far harder than a few more seeds would: the sanitizer build runs fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t defaultSeedCount = 8;
#else
constexpr uint64_t defaultSeedCount = 32;
#endif

struct SeedBatch {
    uint64_t first;
    uint64_t count;
};

void PrintTo(const SeedBatch& batch, std::ostream* stream) { *stream << batch.count << " seeds from " << batch.first; }

std::vector<SeedBatch> seedBatches() {
    uint64_t first = environmentNumber("LECTERN_RANDOM_FIRST_SEED", 1);
    uint64_t total = environmentNumber("LECTERN_RANDOM_SEEDS", defaultSeedCount);
    std::vector<SeedBatch> batches;
    for (uint64_t start = 0; start < total; start += seedsPerBatch)
        batches.push_back(SeedBatch{first + start, std::min(seedsPerBatch, total - start)});
    return batches;
}

class RandomConformance : public ::testing::TestWithParam<SeedBatch> {};

TEST_P(RandomConformance, NativeCoreAndImageAgree) {
    for (uint64_t seed = GetParam().first; seed < GetParam().first + GetParam().count; ++seed) {
        Scenario scenario = randomScenario(seed);
        SCOPED_TRACE(describe(seed, scenario));
        ScenarioRun run = runScenario(scenario);
        EXPECT_NE(run.machine().runEnd(), pc::RunEnd::running);
        if (::testing::Test::HasFailure())
            return;  // one reproducer at a time
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomConformance, ::testing::ValuesIn(seedBatches()),
                         [](const ::testing::TestParamInfo<SeedBatch>& info) {
                             return "seeds" + std::to_string(info.param.first) + "to" +
                                    std::to_string(info.param.first + info.param.count - 1);
                         });

}  // namespace
}  // namespace lectern::testing
