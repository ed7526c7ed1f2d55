// Where in the program's sources a statement is, for the address a
// run-time error report names: CodePlace::current() as a default argument
// is the caller's file and line.
#pragma once

#include <cstdint>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace screen {

#if defined(__cpp_lib_source_location)
using CodePlace = std::source_location;
#else
// A standard library that cannot give std::source_location with this
// compiler (GCC's library under clang before 15 lacks the built-in it
// needs): the same two facts from __builtin_FILE and __builtin_LINE, which
// both compilers have and which, in a default argument, name the caller.
struct CodePlace {
    static constexpr CodePlace current(const char* file = __builtin_FILE(),
                                       std::uint_least32_t line = __builtin_LINE()) {
        CodePlace place;
        place.file = file;
        place.number = line;
        return place;
    }
    constexpr const char* file_name() const { return file; }
    constexpr std::uint_least32_t line() const { return number; }

    const char* file = "";
    std::uint_least32_t number = 0;
};
#endif

}  // namespace screen
