#pragma once
// The name a user most likely meant, for "did you mean" in messages: the nearest candidate by the
// Damerau-Levenshtein distance, which counts an inserted, deleted or replaced character as one edit
// and so also two neighbours typed the wrong way round ("shwo" for "show").

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lectern {

enum class LetterCase : bool { exact, ignored };

// ASCII letters in lower case, for comparing names whatever their case.
inline std::string inLowerCase(std::string_view text) {
    std::string result(text);
    for (char& character : result)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return result;
}

// The unrestricted form (Lowrance and Wagner): a transposed pair may also have characters inserted
// between its two, so "ca" is two edits from "abc", not three.
inline size_t damerauLevenshteinDistance(std::string_view first, std::string_view second) {
    const size_t rows = first.size() + 2;
    const size_t columns = second.size() + 2;
    const size_t infinite = first.size() + second.size();
    // distances[(row + 1) * columns + column + 1] is the distance between the first `row` characters of
    // `first` and the first `column` of `second`; row and column 0 of the table are the bound.
    std::vector<size_t> distances(rows * columns, 0);
    auto at = [&distances, columns](size_t row, size_t column) -> size_t& { return distances[row * columns + column]; };
    at(0, 0) = infinite;
    for (size_t row = 0; row <= first.size(); ++row) {
        at(row + 1, 0) = infinite;
        at(row + 1, 1) = row;
    }
    for (size_t column = 0; column <= second.size(); ++column) {
        at(0, column + 1) = infinite;
        at(1, column + 1) = column;
    }
    // The last row of `first` that held each character, counted from 1 (0: none yet).
    std::array<size_t, 256> lastRowOf{};
    for (size_t row = 1; row <= first.size(); ++row) {
        size_t lastMatchingColumn = 0;
        for (size_t column = 1; column <= second.size(); ++column) {
            const size_t swapRow = lastRowOf[static_cast<unsigned char>(second[column - 1])];
            const size_t swapColumn = lastMatchingColumn;
            const bool same = first[row - 1] == second[column - 1];
            if (same)
                lastMatchingColumn = column;
            at(row + 1, column + 1) =
                std::min({at(row, column) + (same ? 0 : 1), at(row + 1, column) + 1, at(row, column + 1) + 1,
                          at(swapRow, swapColumn) + (row - swapRow - 1) + 1 + (column - swapColumn - 1)});
        }
        lastRowOf[static_cast<unsigned char>(first[row - 1])] = row;
    }
    return at(first.size() + 1, second.size() + 1);
}

// The candidate nearest to `given`, when it is near enough to be a slip of the keyboard: up to a
// third of the name may be wrong, and at most three characters. The first of equally near ones wins.
inline std::optional<std::string> closestName(std::string_view given, const std::vector<std::string>& candidates,
                                              LetterCase letterCase = LetterCase::exact) {
    const size_t allowed = std::min<size_t>(3, std::max<size_t>(1, given.size() / 3));
    auto compared = [letterCase](std::string_view name) {
        return letterCase == LetterCase::ignored ? inLowerCase(name) : std::string(name);
    };
    const std::string comparedGiven = compared(given);
    std::optional<std::string> closest;
    size_t closestDistance = allowed + 1;
    for (const std::string& candidate : candidates) {
        size_t distance = damerauLevenshteinDistance(comparedGiven, compared(candidate));
        if (distance < closestDistance) {
            closest = candidate;
            closestDistance = distance;
        }
    }
    return closest;
}

}  // namespace lectern
