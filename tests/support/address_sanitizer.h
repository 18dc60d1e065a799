// QN_TEST_ASAN is defined where the tests, and so the programs they start, are built with
// AddressSanitizer, which maps terabytes of shadow memory at start-up: a test that holds a
// program to a small address space (RLIMIT_AS) must limit it another way there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_TEST_ASAN 1
#endif
#endif
