// A property a harness checks on every input: when it fails, the input is a
// finding, so the harness prints what went wrong and aborts, and libFuzzer
// saves the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                                     \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s (%s)\n", __FILE__, __LINE__, what,    \
                         #cond);                                                                   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
