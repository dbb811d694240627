#pragma once
// Debian's chromium in headless mode, driven through the DevTools protocol on a pair of pipes
// (--remote-debugging-pipe: the browser reads NUL-ended JSON commands on its descriptor 3 and writes
// replies and events on its descriptor 4), so no websocket and no client library is needed. Each
// browser gets a fresh empty profile in a temporary directory, removed with it; the browser is
// closed, and killed if it does not go, when the object goes.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <nlohmann/json.hpp>

namespace lectern::testing {

using Json = nlohmann::json;

class HeadlessChromium {
public:
    HeadlessChromium();
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Empty when the browser runs; otherwise why it does not.
    const std::string& failure() const { return failure_; }
    // The browser's own process; its renderers and helpers are its descendants.
    pid_t processId() const { return process_; }

    // Sends a command (to a page's session, or to the browser) and waits for its reply: the result,
    // or nothing on an error reply or when no reply comes in time (lastError() says which).
    std::optional<Json> call(const std::string& method, const Json& parameters = Json::object(),
                             const std::string& sessionId = std::string());
    const std::string& lastError() const { return lastError_; }

    // Waits for an event by its method, from a page's session (or from the browser), whose
    // parameters satisfy the condition; events that arrived earlier and were not taken count too.
    template <typename Condition>
    std::optional<Json> waitForEvent(const std::string& method, const std::string& sessionId, Condition condition,
                                     std::chrono::milliseconds timeout);

private:
    // Reads messages until the deadline; false when it passed or the browser went away.
    bool readMessage(std::chrono::steady_clock::time_point deadline, Json& message);

    pid_t process_ = -1;
    int commandPipe_ = -1;  // we write, the browser reads
    int replyPipe_ = -1;    // the browser writes, we read
    std::string profileDirectory_;
    std::string received_;
    std::deque<Json> events_;
    int nextId_ = 1;
    std::string failure_;
    std::string lastError_;
};

template <typename Condition>
std::optional<Json> HeadlessChromium::waitForEvent(const std::string& method, const std::string& sessionId,
                                                   Condition condition, std::chrono::milliseconds timeout) {
    auto matches = [&](const Json& event) {
        return event.value("method", "") == method && event.value("sessionId", "") == sessionId &&
               condition(event["params"]);
    };
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (auto event = events_.begin(); event != events_.end(); ++event) {
        if (matches(*event)) {
            Json found = *event;
            events_.erase(event);
            return found["params"];
        }
    }
    Json message;
    while (readMessage(deadline, message)) {
        if (message.contains("id"))
            continue;
        if (matches(message))
            return message["params"];
        events_.push_back(message);
    }
    return std::nullopt;
}

}  // namespace lectern::testing
