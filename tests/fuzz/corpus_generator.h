// Where the fixed-corpus runs of the fuzz harnesses get their generated
// inputs: a linear congruential generator, the same sequence on every run and
// platform for a given seed.
#pragma once

#include <cstdint>

namespace fuzz_corpus {

struct Generator {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

}  // namespace fuzz_corpus
