// Replaces the global operator new and delete of the test program that includes it (include it in
// one file of that program only) and counts the bytes they take from the C library's allocator:
// the usable size of each block and its header. Keeps the peak, so that a test can measure what
// a piece of work holds at its most.
#ifndef QUOLVE_TESTS_HEAPZAEHLER_H
#define QUOLVE_TESTS_HEAPZAEHLER_H

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace heapzaehler {

inline size_t live = 0;
inline size_t hoch = 0;

// Bytes held now.
inline size_t jetzt() { return live; }
// The most held since the last neuespitze().
inline size_t spitze() { return hoch; }
inline void neuespitze() { hoch = live; }

inline void* nimm(void* p) {
    if (p != nullptr) {
        live += malloc_usable_size(p) + 8;
        if (live > hoch) hoch = live;
    }
    return p;
}

inline void gib(void* p) {
    if (p == nullptr) return;
    live -= malloc_usable_size(p) + 8;
    std::free(p);
}

inline void* ausgerichtet(size_t n, std::align_val_t a) {
    const size_t b = static_cast<size_t>(a);
    return nimm(std::aligned_alloc(b, (n + b - 1) / b * b + (n == 0 ? b : 0)));
}

}  // namespace heapzaehler

void* operator new(size_t n) {
    void* p = heapzaehler::nimm(std::malloc(n > 0 ? n : 1));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return heapzaehler::nimm(std::malloc(n > 0 ? n : 1));
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return heapzaehler::nimm(std::malloc(n > 0 ? n : 1));
}
void* operator new(size_t n, std::align_val_t a) {
    void* p = heapzaehler::ausgerichtet(n, a);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return heapzaehler::ausgerichtet(n, a);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return heapzaehler::ausgerichtet(n, a);
}
void operator delete(void* p) noexcept { heapzaehler::gib(p); }
void operator delete[](void* p) noexcept { heapzaehler::gib(p); }
void operator delete(void* p, size_t) noexcept { heapzaehler::gib(p); }
void operator delete[](void* p, size_t) noexcept { heapzaehler::gib(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heapzaehler::gib(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heapzaehler::gib(p); }
void operator delete(void* p, std::align_val_t) noexcept { heapzaehler::gib(p); }
void operator delete[](void* p, std::align_val_t) noexcept { heapzaehler::gib(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { heapzaehler::gib(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { heapzaehler::gib(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { heapzaehler::gib(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { heapzaehler::gib(p); }

#endif
