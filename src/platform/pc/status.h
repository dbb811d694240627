#pragma once
// The outcome of a set-up step that its input can make fail: nothing, or a message that says what is
// wrong. One place in each tool turns the message into what the user sees.

#include <string>
#include <utility>

namespace lectern::pc {

class [[nodiscard]] Status {
public:
    static Status success() { return Status{}; }
    static Status failure(std::string message) { return Status{std::move(message)}; }

    bool ok() const { return message_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }

private:
    Status() = default;
    explicit Status(std::string message) : message_(std::move(message)) {}

    std::string message_;
};

}  // namespace lectern::pc
