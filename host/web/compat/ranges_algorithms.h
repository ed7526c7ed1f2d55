// The web build's stand-ins for the range algorithms the model uses that
// emscripten's C++ library (libc++ 13) lacks, force-included before every
// source: the same calls, without projections.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <ranges>

namespace std::ranges {

inline constexpr struct {
    template <class Range, class Predicate>
    constexpr bool operator()(Range&& range, Predicate predicate) const {
        return std::any_of(std::ranges::begin(range), std::ranges::end(range), predicate);
    }
} any_of{};

inline constexpr struct {
    template <class Range, class Predicate>
    constexpr bool operator()(Range&& range, Predicate predicate) const {
        return std::all_of(std::ranges::begin(range), std::ranges::end(range), predicate);
    }
} all_of{};

inline constexpr struct {
    template <class Range, class Predicate>
    constexpr auto operator()(Range&& range, Predicate predicate) const {
        return std::find_if(std::ranges::begin(range), std::ranges::end(range), predicate);
    }
} find_if{};

inline constexpr struct {
    template <class Range, class Predicate>
    constexpr auto operator()(Range&& range, Predicate predicate) const {
        return std::find_if_not(std::ranges::begin(range), std::ranges::end(range), predicate);
    }
} find_if_not{};

}  // namespace std::ranges
