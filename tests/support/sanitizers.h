// Test support: TINTORA_TEST_ASAN is defined when the test is built with AddressSanitizer, whose
// shadow memory makes address-space limits meaningless, so tests of such limits skip there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TINTORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTORA_TEST_ASAN 1
#endif
#endif
