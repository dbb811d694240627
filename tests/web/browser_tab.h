#pragma once
// A tab of the headless browser with a page in it, as a reader uses one: keys typed, script
// evaluated in the page, screenshots taken.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "headless_chromium.h"

namespace lectern::testing {

// A key as a KeyboardEvent names it (`code` where it sits, `key` what it means) and the modifiers,
// as the DevTools protocol counts them.
struct BrowserKey {
    std::string code;
    std::string key;
    int modifiers = 0;
};
constexpr int altModifier = 1;
constexpr int controlModifier = 2;
constexpr int shiftModifier = 8;

// The key that types a printable ASCII character on a US keyboard, Shift not included.
BrowserKey keyTyping(char character);

// What a test sets up in a tab (its session named) before the page loads: a device, no script.
using BeforeLoad = std::function<void(HeadlessChromium& browser, const std::string& sessionId)>;

class BrowserTab {
public:
    BrowserTab(HeadlessChromium& browser, const std::string& url, const BeforeLoad& beforeLoad = {});
    ~BrowserTab();
    BrowserTab(const BrowserTab&) = delete;
    BrowserTab& operator=(const BrowserTab&) = delete;

    // Empty once the page has loaded; otherwise what went wrong.
    const std::string& failure() const { return failure_; }

    // The value of a script expression (a promise is awaited); null on an exception.
    Json evaluate(const std::string& expression);
    // Evaluates the expression until it is true or the time is up.
    bool waitUntil(const std::string& expression, std::chrono::milliseconds timeout);

    void press(const BrowserKey& key);
    void type(const std::string& text);

    // The tab's viewport as a PNG.
    std::vector<uint8_t> screenshot();

    const std::string& sessionId() const { return sessionId_; }

private:
    HeadlessChromium& browser_;
    std::string targetId_;
    std::string sessionId_;
    std::string failure_;
};

// Bytes from base64, as the protocol carries them.
std::vector<uint8_t> bytesOfBase64(const std::string& text);

}  // namespace lectern::testing
