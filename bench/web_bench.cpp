// Measures the page lectern html writes, in Debian's headless chromium, beside a peer: the same
// document as plain text in a <pre> page, as a publisher might put it on the web otherwise. Figures:
// the page's size; the time from the start of the navigation to the first screen drawn (the median
// of several loads); and the processor time over twice ten seconds idle and ten seconds of
// auto-scroll, with the page's text layer and without it, both as the renderer's main-thread task
// time (DevTools' Performance metrics) and as the processor time of the whole browser (its
// processes in /proc).
//
// usage: web_bench PAGE.html DOCUMENT

#include <dirent.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser_tab.h"
#include "headless_chromium.h"

namespace {

using lectern::testing::BrowserTab;
using lectern::testing::HeadlessChromium;
using lectern::testing::Json;
using std::chrono::milliseconds;

constexpr int loads = 7;
constexpr std::chrono::seconds cpuWindow{10};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The processor seconds a process and all its descendants have used, from /proc.
double treeCpuSeconds(pid_t root) {
    struct Process {
        pid_t id;
        pid_t parent;
        double seconds;
    };
    std::vector<Process> processes;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* entry = readdir(proc)) {
        pid_t id = static_cast<pid_t>(std::atoi(entry->d_name));
        if (id <= 0)
            continue;
        std::string stat = readFile("/proc/" + std::to_string(id) + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        std::string skip;
        unsigned long user = 0, system = 0;
        fields >> state >> parent;
        for (int field = 0; field < 9; ++field)
            fields >> skip;
        fields >> user >> system;
        processes.push_back(Process{id, static_cast<pid_t>(parent), (user + system) / ticksPerSecond});
    }
    closedir(proc);
    std::vector<pid_t> tree = {root};
    double total = 0;
    for (size_t at = 0; at < tree.size(); ++at)
        for (const Process& process : processes)
            if (process.id == tree[at] || process.parent == tree[at]) {
                if (process.id == tree[at])
                    total += process.seconds;
                else
                    tree.push_back(process.id);
            }
    return total;
}

struct Usage {
    double mainThreadSeconds = 0;
    double browserSeconds = 0;
};

double taskDuration(HeadlessChromium& browser, BrowserTab& tab) {
    std::optional<Json> metrics = browser.call("Performance.getMetrics", Json::object(), tab.sessionId());
    if (!metrics)
        return 0;
    for (const Json& metric : (*metrics)["metrics"])
        if (metric["name"] == "TaskDuration")
            return metric["value"].get<double>();
    return 0;
}

// A page just loaded still has work of its loading to finish (the garbage of its start, the engine's
// code compiled again optimised): both pages are given this long before a figure is taken.
constexpr std::chrono::seconds settle{3};

Usage usageOver(HeadlessChromium& browser, BrowserTab& tab) {
    double tasks = taskDuration(browser, tab);
    double cpu = treeCpuSeconds(browser.processId());
    std::this_thread::sleep_for(cpuWindow);
    return Usage{taskDuration(browser, tab) - tasks, treeCpuSeconds(browser.processId()) - cpu};
}

std::string peerPage(const std::string& document) {
    std::string escaped;
    for (char character : document)
        escaped += character == '<'   ? std::string("&lt;")
                   : character == '&' ? std::string("&amp;")
                                      : std::string(1, character);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>peer</title></head><body><pre>" + escaped +
           "</pre></body></html>";
}

enum class TextLayer { shown, off };

struct PageUsage {
    Usage idle;
    Usage idleLater;
    Usage scrolling;
};

// Twice ten seconds of the page waiting for a key (the cursor blinks for a while after the page's
// first screen and then stands), then ten seconds of auto-scroll, in a tab of its own.
PageUsage pageUsage(HeadlessChromium& browser, const std::string& pageUrl, TextLayer textLayer) {
    BrowserTab tab(browser, pageUrl);
    browser.call("Performance.enable", Json::object(), tab.sessionId());
    tab.waitUntil("window.lecternPage !== undefined && lecternPage.idle()", milliseconds(10000));
    if (textLayer == TextLayer::off)
        tab.evaluate("lecternPage.showTextLayer(false)");
    std::this_thread::sleep_for(settle);
    PageUsage usage;
    usage.idle = usageOver(browser, tab);
    usage.idleLater = usageOver(browser, tab);
    tab.press(lectern::testing::BrowserKey{"KeyS", "s", lectern::testing::controlModifier});
    usage.scrolling = usageOver(browser, tab);
    return usage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_bench PAGE.html DOCUMENT\n");
        return 2;
    }
    const std::string page = std::filesystem::absolute(argv[1]).string();
    const std::string pageUrl = "file://" + page;
    const std::string peerPath =
        std::filesystem::temp_directory_path() / ("lectern-web-bench-" + std::to_string(getpid()) + ".html");
    std::ofstream(peerPath, std::ios::binary) << peerPage(readFile(argv[2]));
    const std::string peerUrl = "file://" + peerPath;

    HeadlessChromium browser;
    if (!browser.failure().empty()) {
        std::fprintf(stderr, "web_bench: %s\n", browser.failure().c_str());
        return 1;
    }
    std::printf("web page (lectern html) of %s\n", argv[2]);
    std::printf("  page size                                 %8zu bytes\n",
                static_cast<size_t>(std::filesystem::file_size(page)));

    std::vector<double> firstScreens;
    for (int load = 0; load < loads; ++load) {
        BrowserTab tab(browser, pageUrl);
        if (!tab.failure().empty() ||
            !tab.waitUntil("window.lecternPage !== undefined && lecternPage.page.firstScreenAt > 0",
                           milliseconds(10000))) {
            std::fprintf(stderr, "web_bench: the page drew no screen: %s\n", tab.failure().c_str());
            return 1;
        }
        firstScreens.push_back(tab.evaluate("lecternPage.page.firstScreenAt").get<double>());
    }
    std::sort(firstScreens.begin(), firstScreens.end());
    std::printf("  first screen after navigation start       %8.0f ms (median of %d loads)\n", firstScreens[loads / 2],
                loads);

    BrowserTab peer(browser, peerUrl);
    browser.call("Performance.enable", Json::object(), peer.sessionId());
    std::this_thread::sleep_for(settle);
    Usage peerIdle = usageOver(browser, peer);

    PageUsage withText = pageUsage(browser, pageUrl, TextLayer::shown);
    PageUsage withoutText = pageUsage(browser, pageUrl, TextLayer::off);
    std::filesystem::remove(peerPath);

    std::printf("  CPU seconds over 10 s, main thread / whole browser:\n");
    std::printf("    page idle                               %8.3f / %.3f\n", withText.idle.mainThreadSeconds,
                withText.idle.browserSeconds);
    std::printf("    page idle, the next 10 s                %8.3f / %.3f\n", withText.idleLater.mainThreadSeconds,
                withText.idleLater.browserSeconds);
    std::printf("    page auto-scrolling                     %8.3f / %.3f\n", withText.scrolling.mainThreadSeconds,
                withText.scrolling.browserSeconds);
    std::printf("    page idle, no text layer                %8.3f / %.3f\n", withoutText.idle.mainThreadSeconds,
                withoutText.idle.browserSeconds);
    std::printf("    page auto-scrolling, no text layer      %8.3f / %.3f\n", withoutText.scrolling.mainThreadSeconds,
                withoutText.scrolling.browserSeconds);
    std::printf("    peer (<pre> page) idle                  %8.3f / %.3f\n", peerIdle.mainThreadSeconds,
                peerIdle.browserSeconds);
    auto ratio = [](double page, double peer) { return peer > 0 ? page / peer : 0.0; };
    std::printf("  page idle / peer idle, main thread        %8.1f x\n",
                ratio(withText.idle.mainThreadSeconds, peerIdle.mainThreadSeconds));
    std::printf("  page idle / peer idle, whole browser      %8.1f x (the next 10 s: %.1f x)\n",
                ratio(withText.idle.browserSeconds, peerIdle.browserSeconds),
                ratio(withText.idleLater.browserSeconds, peerIdle.browserSeconds));
    return 0;
}
