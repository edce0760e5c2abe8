// What the fuzzers check beside the sanitizers, and how a failed check ends
// the run: a message naming the check, then abort(), so that libFuzzer keeps
// the input as a crash.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vgademo/types.h>

// The checks themselves carry no coverage: the fuzzer should steer by the
// code under test, not by the loops that judge it (which would also slow
// every run down with comparison callbacks).
#define ORACLE __attribute__((no_sanitize("coverage"), noinline))

namespace oracle {

[[noreturn]] inline void fail(const char* what, std::size_t at, unsigned got, unsigned want) {
  std::fprintf(stderr, "fuzz check failed: %s: byte %zu is %u, expected %u\n", what, at, got, want);
  std::abort();
}

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void expect(bool ok, const char* what) {
  if (!ok) fail(what);
}

ORACLE inline void expectSame(const UC* want, const UC* got, std::size_t n, const char* what) {
  if (n == 0 || std::memcmp(want, got, n) == 0) return;
  for (std::size_t i = 0; i < n; ++i)
    if (want[i] != got[i]) fail(what, i, got[i], want[i]);
}

}  // namespace oracle
