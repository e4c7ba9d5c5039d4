// What the tests of the search index share: a generator of their own, scene objects made in
// place, and an octree with its index put in place of ptree and psuche while a test runs.
#ifndef QUOLVE_TESTS_RENDER_SUCHE_HILFE_H
#define QUOLVE_TESTS_RENDER_SUCHE_HILFE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "support/weltwache.h"

namespace suchhilfe {

// One search's answer, compared to the bit.
struct Treffer {
    obj* o;
    float p[3], n[3], d;
    bool operator==(const Treffer& b) const {
        return o == b.o && std::memcmp(p, b.p, sizeof p) == 0 && std::memcmp(n, b.n, sizeof n) == 0 &&
               std::memcmp(&d, &b.d, sizeof d) == 0;
    }
};

// A small generator of its own, so that the scenes do not depend on the library's; versatz
// tells the streams of different tests apart.
class Zufall {
public:
    explicit Zufall(unsigned seed, unsigned versatz = 12345u) : z(seed * 2654435761u + versatz) {}
    unsigned zahl() {
        z = z * 1103515245u + 12345u;
        return (z >> 8) & 0xffffff;
    }
    float gleich(float a, float b) { return a + (b - a) * static_cast<float>(zahl()) / 16777216.0f; }
    bool ja(float p) { return gleich(0, 1) < p; }
    // A multiple of 1/64, so that corners built from such numbers are exact and their faces flat.
    float raster(float a, float b) { return std::round(gleich(a, b) * 64) / 64; }
    vector richtung() {
        for (;;) {
            vector v(gleich(-1, 1), gleich(-1, 1), gleich(-1, 1));
            float l = dot(v, v);
            if (l > 0.01f && l <= 1) return unit(v);
        }
    }

private:
    unsigned z;
};

// The cases' own generator.
struct Wuerfel {
    unsigned z;
    float gleich(float a, float b) {
        z = z * 1103515245u + 12345u;
        return a + (b - a) * static_cast<float>((z >> 8) & 0xffffff) / 16777216.0f;
    }
};

inline obj* anhaengen(obj** kopf, obj** ende, unsigned char typ) {
    obj* o = new obj(*ende, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, typ, 0);
    if (*kopf == nullptr) *kopf = o;
    *ende = o;
    return o;
}

inline obj* kugel(obj** kopf, obj** ende, vector c, float r) {
    obj* o = anhaengen(kopf, ende, 1);
    static_cast<sphere*>(o->geometrie)->setsphere(c, r, 0, 0);
    return o;
}

inline void viereck(obj** kopf, obj** ende, vector a, vector b, vector c, vector d) {
    static_cast<polygon*>(anhaengen(kopf, ende, 0)->geometrie)->set(&a, &b, &c, &d);
}

// The octree of a list and its index as ptree and psuche; the ones before come back at the end.
class Eigenbaum : public ::testing::Test {
protected:
    void bauen(obj* kopf) {
        wache.setze(nullptr);
        delete baum;
        baum = new tree(vector(0, 0, 0), vector(0, 0, 0), kopf);
        wache.setze(baum);
    }
    void TearDown() override {
        wache.setze(nullptr);
        delete baum;
        baum = nullptr;
    }
    // The nearest object along S + tD through the index (mit) or the walk.
    obj* erstes(bool mit, vector S, vector D, vector* P, vector* N, float* d) {
        return mit ? pray.show_trace(ptree, S, D, P, N, d) : pray.baumlauf(ptree, S, D, P, N, d);
    }
    Weltwache wache;
    tree* baum = nullptr;
};

}  // namespace suchhilfe

#endif
