// A scene's object list with the reader's two cursors, as the triangle builders see it.
#ifndef QUOLVE_TESTS_BAULISTE_H
#define QUOLVE_TESTS_BAULISTE_H

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <vector>

#include "geometry/obj.h"
#include "geometry/polygon.h"
#include "support/geomtest.h"

struct Szene {
    obj* liste = nullptr;
    obj* haupt = nullptr;
    obj* partner = nullptr;
    Szene() = default;
    Szene(const Szene&) = delete;
    Szene& operator=(const Szene&) = delete;
    ~Szene() { delete liste; }

    // A main object of its own entry (a sphere), appended as the reader would.
    obj* hauptobjekt() {
        obj* o = new obj(haupt, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 1, 0);
        if (liste == nullptr) liste = o;
        haupt = o;
        return o;
    }
};

// The material the builders are given in the tests: every value distinct.
constexpr float MAT[11] = {0.1f, 0.2f, 1.5f, 4, 0.5f, 0.25f, 0.125f, 0.75f, 0.375f, 12, 1.33f};

// The objects from o on along the link, o included.
inline std::vector<obj*> kette(obj* o, obj* obj::*link) {
    std::vector<obj*> v;
    for (; o != nullptr; o = o->*link) v.push_back(o);
    return v;
}

inline polygon* poly(obj* o) { return static_cast<polygon*>(o->geometrie); }

inline void expectDreieck(obj* o, vector a, vector b, vector c) {
    SCOPED_TRACE(::testing::Message() << "triangle (" << a.x << "," << a.y << "," << a.z << ") ("
                                      << b.x << "," << b.y << "," << b.z << ") (" << c.x << ","
                                      << c.y << "," << c.z << ")");
    ASSERT_EQ(o->typ, 0);
    polygon* p = poly(o);
    EXPECT_EQ(p->anzahl, 3);
    expectVec(p->punkt[0], a.x, a.y, a.z);
    expectVec(p->punkt[1], b.x, b.y, b.z);
    expectVec(p->punkt[2], c.x, c.y, c.z);
}

inline void expectMaterial(obj* o) {
    EXPECT_EQ(o->farbe.r, MAT[0]);
    EXPECT_EQ(o->farbe.g, MAT[1]);
    EXPECT_EQ(o->farbe.b, MAT[2]);  // unclamped
    EXPECT_EQ(o->eigenstrahlung, MAT[3]);
    EXPECT_EQ(o->lokal, MAT[4]);
    EXPECT_EQ(o->reflexion, MAT[5]);
    EXPECT_EQ(o->transmission, MAT[6]);
    EXPECT_EQ(o->diffus, MAT[7]);
    EXPECT_EQ(o->glanz, MAT[8]);
    EXPECT_EQ(o->glanzexp, MAT[9]);
    EXPECT_EQ(o->brechzahl, MAT[10]);
    EXPECT_TRUE(o->durchsichtig);
}

// For death tests: a 1 GiB address space, so that a grid sized for gigabytes cannot be had.
inline void wenigSpeicher() {
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = rlim_t(1) << 30;
    setrlimit(RLIMIT_AS, &lim);
}

#endif
