#pragma once
// A constant table sized by its initializer: `constexpr auto keys = tableOf<Key>({{...}, {...}});`
// is a std::array of exactly as many entries as are written, so an entry left out cannot leave a
// default one behind, and a static_assert on the table's size then checks what it says.

#include <array>
#include <cstddef>
#include <utility>

namespace lectern {

namespace detail {
template <typename Entry, size_t Count, size_t... Index>
constexpr std::array<Entry, Count> tableOf(const Entry (&entries)[Count], std::index_sequence<Index...>) {
    return {{entries[Index]...}};
}
}  // namespace detail

template <typename Entry, size_t Count>
constexpr std::array<Entry, Count> tableOf(const Entry (&entries)[Count]) {
    return detail::tableOf(entries, std::make_index_sequence<Count>{});
}

}  // namespace lectern
