#pragma once
// What a fuzz target does when a rule every answer must satisfy is broken: it says which and aborts,
// so that libFuzzer keeps the input (and the corpus replay test fails on it).

#include <cstdio>
#include <cstdlib>

inline void require(bool rule, const char* what)
{
    if (!rule) {
        std::fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}
