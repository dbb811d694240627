// The browser tab.

#include "browser_tab.h"

#include <thread>

namespace lectern::testing {
namespace {

// Drives one page of a headless Chromium through DevTools calls. The constructor creates a target,
// attaches a session to it and navigates; evaluation, keys and screenshots then go through that
// session, and the destructor closes the target. A failed step in the constructor leaves its
// reason in failure_ and skips the steps after it.
constexpr std::chrono::milliseconds loadTimeout{15000};

}  // namespace

// Gives the key for a US layout: 's' becomes KeyS without modifiers, 'S' the same KeyS with shift.
// A character outside the cases below keeps its key text but has an empty code.
BrowserKey keyTyping(char character) {
    std::string key(1, character);
    if (character >= 'a' && character <= 'z')
        return BrowserKey{std::string("Key") + static_cast<char>(character - 'a' + 'A'), key, 0};
    if (character >= 'A' && character <= 'Z')
        return BrowserKey{std::string("Key") + character, key, shiftModifier};
    if (character >= '0' && character <= '9')
        return BrowserKey{std::string("Digit") + character, key, 0};
    if (character == ' ')
        return BrowserKey{"Space", key, 0};
    if (character == '.')
        return BrowserKey{"Period", key, 0};
    return BrowserKey{"", key, 0};
}

BrowserTab::BrowserTab(HeadlessChromium& browser, const std::string& url, const BeforeLoad& beforeLoad)
    : browser_(browser) {
    // The tab starts on a blank page so that the session exists, and beforeLoad has run, before
    // anything of the real page loads.
    std::optional<Json> target = browser_.call("Target.createTarget", {{"url", "about:blank"}});
    if (!target) {
        failure_ = browser_.lastError();
        return;
    }
    targetId_ = (*target)["targetId"];
    std::optional<Json> attached = browser_.call("Target.attachToTarget", {{"targetId", targetId_}, {"flatten", true}});
    if (!attached) {
        failure_ = browser_.lastError();
        return;
    }
    sessionId_ = (*attached)["sessionId"];
    // Page events are sent only once the domain is enabled, so this has to come before the
    // navigation whose load event is awaited below.
    browser_.call("Page.enable", Json::object(), sessionId_);
    if (beforeLoad)
        beforeLoad(browser_, sessionId_);
    if (!browser_.call("Page.navigate", {{"url", url}}, sessionId_)) {
        failure_ = browser_.lastError();
        return;
    }
    auto anyLoad = [](const Json&) { return true; };
    if (!browser_.waitForEvent("Page.loadEventFired", sessionId_, anyLoad, loadTimeout))
        failure_ = "the page did not load: " + url;
}

BrowserTab::~BrowserTab() {
    // The id is set as soon as the target exists, so a tab that failed to attach or load is closed
    // as well.
    if (!targetId_.empty())
        browser_.call("Target.closeTarget", {{"targetId", targetId_}});
}

Json BrowserTab::evaluate(const std::string& expression) {
    std::optional<Json> result = browser_.call(
        "Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, sessionId_);
    // A failed call, a thrown exception and a result without a value all come back as null JSON.
    if (!result || result->contains("exceptionDetails"))
        return Json();
    return (*result)["result"].value("value", Json());
}

bool BrowserTab::waitUntil(const std::string& expression, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Only the boolean true ends the wait; a merely truthy result such as a number or text
        // keeps it polling.
        if (evaluate(expression) == Json(true))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void BrowserTab::press(const BrowserKey& key) {
    for (const char* type : {"keyDown", "keyUp"}) {
        // The modifiers travel inside each event, so no separate Shift press is sent.
        Json event = {{"type", type}, {"key", key.key}, {"code", key.code}, {"modifiers", key.modifiers}};
        browser_.call("Input.dispatchKeyEvent", event, sessionId_);
    }
}

void BrowserTab::type(const std::string& text) {
    for (char character : text)
        press(keyTyping(character));
}

std::vector<uint8_t> BrowserTab::screenshot() {
    std::optional<Json> shot = browser_.call("Page.captureScreenshot", {{"format", "png"}}, sessionId_);
    if (!shot)
        return {};
    return bytesOfBase64((*shot)["data"]);
}

std::vector<uint8_t> bytesOfBase64(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int bits = 0;
    for (char character : text) {
        size_t value = digits.find(character);
        if (value == std::string::npos)
            continue;
        group = group << 6 | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            // Bytes leave from the top of the pending bits. For "TWE=", T and W (19, 22) make 1238
            // with 12 bits; shifted right by 4 that is 77, 'M', and 4 bits stay for the next
            // digit. E completes 'a', '=' is skipped and the last 2 bits are dropped.
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    return bytes;
}

}  // namespace lectern::testing
