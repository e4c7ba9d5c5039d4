// Records from large blocks: each record its own room, aligned, kept until given back, in any
// order; a block goes back when its last record does; a builder's records share one block.
#include "geometry/halde.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/obj.h"
#include "geometry/polygon.h"
#include "geometry/ybuffer.h"
#include "support/bauliste.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define MIT_BLOECKEN() GTEST_SKIP() << "AddressSanitizer gives each record its own allocation"
#else
#define MIT_BLOECKEN() static_cast<void>(0)
#endif

struct Satz {
    char* p;
    size_t n;
    unsigned char muster;
};

// Takes records of the sizes given, fills each with a pattern of its own.
std::vector<Satz> nimmalle(const std::vector<size_t>& groessen) {
    std::vector<Satz> s;
    for (size_t i = 0; i < groessen.size(); i++) {
        char* p = static_cast<char*>(halde::nimm(groessen[i]));
        EXPECT_NE(p, nullptr);
        const unsigned char m = static_cast<unsigned char>(i * 37 + 1);
        std::memset(p, m, groessen[i]);
        s.push_back(Satz{p, groessen[i], m});
    }
    return s;
}

void pruefe(const std::vector<Satz>& s) {
    for (const Satz& x : s) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(x.p) % halde::AUSRICHTUNG, 0u);
        for (size_t k = 0; k < x.n; k++)
            if (static_cast<unsigned char>(x.p[k]) != x.muster) {
                ADD_FAILURE() << "record of " << x.n << " bytes overwritten at " << k;
                break;
            }
    }
}

TEST(Halde, RecordsKeepTheirContentsAcrossBlocksAndAllBlocksGoBackInAnyOrder) {
    MIT_BLOECKEN();
    const size_t vorher = halde::bloecke();
    // Sizes of objects and polygons, odd ones, and one larger than any block made so far.
    std::vector<size_t> groessen;
    for (int i = 0; i < 20000; i++)
        groessen.push_back(i % 3 == 0 ? sizeof(obj) : i % 3 == 1 ? sizeof(polygon) : 1 + i % 29);
    groessen.push_back(size_t(3) << 20);
    groessen.push_back(24);
    for (int reihenfolge = 0; reihenfolge < 3; reihenfolge++) {
        SCOPED_TRACE(reihenfolge);
        std::vector<Satz> s = nimmalle(groessen);
        EXPECT_GT(halde::bloecke(), vorher + 1);
        pruefe(s);
        // Every other one first, then the rest backwards; or forwards; or backwards.
        std::vector<size_t> weg;
        if (reihenfolge == 0) {
            for (size_t i = 0; i < s.size(); i += 2) weg.push_back(i);
            for (size_t i = s.size(); i-- > 0;)
                if (i % 2 == 1) weg.push_back(i);
        } else {
            for (size_t i = 0; i < s.size(); i++) weg.push_back(reihenfolge == 1 ? i : s.size() - 1 - i);
        }
        for (size_t k = 0; k < weg.size(); k++) {
            halde::gib(s[weg[k]].p);
            s[weg[k]].n = 0;
            if (k == weg.size() / 2) pruefe(s);  // those still held are untouched
        }
        EXPECT_EQ(halde::bloecke(), vorher);
    }
    halde::gib(nullptr);
    EXPECT_EQ(halde::bloecke(), vorher);
}

TEST(Halde, RecordsAnnouncedTogetherShareOneBlock) {
    MIT_BLOECKEN();
    const size_t vorher = halde::bloecke();
    // One record first, so that the announced ones do not fit behind it.
    void* erster = halde::nimm(sizeof(obj));
    const size_t n = 50000;
    halde::vorrat(n * (halde::platz(sizeof(obj)) + halde::platz(sizeof(polygon))));
    const size_t mitvorrat = halde::bloecke();
    std::vector<void*> s;
    for (size_t i = 0; i < n; i++) {
        s.push_back(halde::nimm(sizeof(obj)));
        s.push_back(halde::nimm(sizeof(polygon)));
    }
    EXPECT_EQ(halde::bloecke(), mitvorrat);
    // The block is full to the byte: the next record takes another.
    void* danach = halde::nimm(1);
    EXPECT_EQ(halde::bloecke(), mitvorrat + 1);
    for (void* p : s) halde::gib(p);
    EXPECT_EQ(halde::bloecke(), mitvorrat);
    halde::gib(danach);
    halde::gib(erster);
    EXPECT_EQ(halde::bloecke(), vorher);
}

// A reservation is only advice: one never taken from goes back when the next block replaces it.
TEST(Halde, AReservedBlockNeverTakenFromIsNotHeld) {
    MIT_BLOECKEN();
    const size_t vorher = halde::bloecke();
    void* erster = halde::nimm(sizeof(obj));
    const size_t mitersten = halde::bloecke();
    halde::vorrat(size_t(1) << 20);
    halde::vorrat(size_t(2) << 20);
    EXPECT_EQ(halde::bloecke(), mitersten + 1);
    void* p = halde::nimm(size_t(4) << 20);
    EXPECT_EQ(halde::bloecke(), mitersten + 1);
    halde::gib(p);
    halde::gib(erster);
    EXPECT_EQ(halde::bloecke(), vorher);
}

TEST(Halde, ObjectsAndPolygonsComeFromItAndGoBackThroughTheirDestructors) {
    MIT_BLOECKEN();
    const size_t vorher = halde::bloecke();
    obj* o = new obj(nullptr, MAT[0], MAT[1], MAT[2], MAT[3], MAT[4], MAT[5], MAT[6], MAT[7], MAT[8], MAT[9],
                     MAT[10], nullptr, 0, 0);
    EXPECT_GT(halde::bloecke(), vorher);
    grobj* g = new (std::nothrow) polygon;
    ASSERT_NE(g, nullptr);
    delete g;  // through the primitive's virtual destructor
    delete o;  // and its polygon with it
    EXPECT_EQ(halde::bloecke(), vorher);
}

}  // namespace
