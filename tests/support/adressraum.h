// Tests that limit the address space (setrlimit RLIMIT_AS) to make an allocation fail.
#ifndef QUOLVE_TESTS_ADRESSRAUM_H
#define QUOLVE_TESTS_ADRESSRAUM_H

#include <gtest/gtest.h>

// AddressSanitizer keeps terabytes of shadow memory mapped, so under such a limit it cannot map
// even what it needs at exit: these tests run in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
#define MIT_ADRESSRAUMGRENZE() GTEST_SKIP() << "an address-space limit leaves AddressSanitizer nothing to map"
#else
#define MIT_ADRESSRAUMGRENZE() static_cast<void>(0)
#endif

#endif
