// The scene's many small records (objects and their polygons) from large blocks: a mesh of
// millions of triangles would otherwise take two allocations apiece and, as they are filled, a
// page fault every 4 KiB; the blocks take large pages where the system offers them. A block goes
// back to the allocator when the last record in it is freed.
#ifndef QUOLVE_GEOMETRY_HALDE_H
#define QUOLVE_GEOMETRY_HALDE_H

#include <cstddef>
#include <new>

namespace halde {

// Every record is aligned to this.
constexpr size_t AUSRICHTUNG = 8;

// What a record of n bytes takes of a block.
constexpr size_t platz(size_t n) { return sizeof(void*) + (n + AUSRICHTUNG - 1) / AUSRICHTUNG * AUSRICHTUNG; }
// Room for n bytes, or null when no memory is left.
void* nimm(size_t n) noexcept;
// The next records, of n bytes together (each counted by platz), come in a row, as a builder
// makes them: they get one block of their own, with nothing to spare. Only advice.
void vorrat(size_t n) noexcept;
// Gives back what nimm gave; null is ignored.
void gib(void* p) noexcept;
// Blocks held now (for tests).
size_t bloecke() noexcept;

}  // namespace halde

// A record type that derives from this is allocated through halde.
struct haldensatz {
    static void* operator new(size_t n);  // std::bad_alloc when no memory is left
    static void* operator new(size_t n, const std::nothrow_t&) noexcept { return halde::nimm(n); }
    static void operator delete(void* p) noexcept { halde::gib(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { halde::gib(p); }
};

#endif
