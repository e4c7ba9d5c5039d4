#include "geometry/seiten.h"

#include <sys/mman.h>

#include <cstdint>

void grossseiten(void* p, size_t n) {
    const uintptr_t G = uintptr_t(2) << 20;
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + G - 1) & ~(G - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + n) & ~(G - 1);
    // Only advice: where it is refused the pages stay small.
    if (e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}
