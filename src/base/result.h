#pragma once
// The result of a host routine that can fail on its input: either its value or an error that says
// what is wrong. Nothing throws; callers look at the result or pass its error on with TRY, and one
// place in each tool turns an error into the message the user sees.

#include <string>
#include <utility>
#include <variant>

namespace lectern {

// What a failed routine says about its input, written to follow "FILE: ".
struct Error {
    std::string fault;
};

// The value of a routine that succeeds with nothing to give back.
struct Nothing {};

template <typename Value, typename Failure = Error>
class [[nodiscard]] Result {
public:
    Result(Value value) : content(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : content(std::in_place_index<1>, std::move(failure)) {}

    bool isError() const { return content.index() == 1; }
    explicit operator bool() const { return !isError(); }

    const Value& value() const { return std::get<0>(content); }
    Value& value() { return std::get<0>(content); }
    const Failure& error() const { return std::get<1>(content); }

    // For TRY: the value or the error moved out.
    Value&& releaseValue() { return std::get<0>(std::move(content)); }
    Failure&& releaseError() { return std::get<1>(std::move(content)); }

private:
    std::variant<Value, Failure> content;
};

}  // namespace lectern

// The value of a Result, or an early return of its error from the routine that evaluates it (whose
// own Result must take that Failure type): `ImageFile image = TRY(readImage(bytes));`. It is a GNU
// statement expression, which g++, clang and emscripten all take.
#define TRY(expression)                         \
    ({                                          \
        auto lecternTried = (expression);       \
        if (lecternTried.isError())             \
            return lecternTried.releaseError(); \
        lecternTried.releaseValue();            \
    })
