#pragma once
// What every fuzz target uses to state a property: a violated check prints what
// was expected and aborts, so libFuzzer keeps the input as a crash file. The
// build's NDEBUG setting does not switch these off, unlike assert.

#include <cstdio>
#include <cstdlib>

#define CORVANE_FUZZ_CHECK(condition, ...)                                                    \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, "  " __VA_ARGS__);                                                 \
      std::fprintf(stderr, "\n");                                                             \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
