// What the search (suche_lauf.cpp) and its statistics (suche_zaehlung.cpp) share: a ray set up
// for box tests with a new stamp for the marks of its search, one box's test, and the walk's
// test of a node sphere.
#ifndef QUOLVE_RENDER_SUCHE_STRAHL_H
#define QUOLVE_RENDER_SUCHE_STRAHL_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/suche_daten.h"

// A ray prepared for box tests.
struct strahl {
    float s[3];
    float kehr[3];  // 1/D, at most 1e30 in size (also where D has no part)
    int nah[3];     // per axis the box plane the line enters by, and the one it leaves by
    int fern[3];
    float laenge;   // |D|
    zugabe z;        // the margins the origin adds to the object boxes
    float knotenpa;  // in place of z.pa for the boxes of the node spheres
    // The least exit parameter of a box the ray meets: 0, or -inf to take every box on the
    // whole line, as the walk's test of a node's sphere does.
    float ab;
};

typedef float vierbahnen __attribute__((vector_size(16)));

// One box, its corners lo[a * schritt] and hi[a * schritt], grown by p, as the group test takes
// it; its entry parameter into *tein. False when the line misses it, or with vorwaerts when it
// meets it only behind S. A place not in use gives NaN on the first axis, and NaN stays through
// std::max and std::min as their first operand.
inline bool einzelbox(const strahl& r, const float* lo, const float* hi, unsigned schritt, float p,
                      float* tein, bool vorwaerts = true) {
    float t0 = 0, t1 = 0;
    for (unsigned a = 0; a < 3; a++) {
        float rand = p * std::fabs(r.kehr[a]);
        bool neg = r.kehr[a] < 0;
        float u = ((neg ? hi[a * schritt] : lo[a * schritt]) - r.s[a]) * r.kehr[a] - rand;
        float o = ((neg ? lo[a * schritt] : hi[a * schritt]) - r.s[a]) * r.kehr[a] + rand;
        t0 = a == 0 ? u : std::max(t0, u);
        t1 = a == 0 ? o : std::min(t1, o);
    }
    *tein = t0;
    return t0 <= t1 && (!vorwaerts || t1 >= 0);
}

// The walk's node sphere test, tree::hit_object, with a = |D|^2: the discriminant in double
// decides, save within a hair of the solver's threshold, where the test itself does.
// L = C - S and c = |L|^2 - r^2 as the test rounds them.
inline bool kugeltreffer(vector L, float c, const tree* t, vector S, vector D, float a) {
    float b = 2.0f * dot(L, D);
    double d = static_cast<double>(b) * b - 4.0 * static_cast<double>(c) * a;
    if (d > -0.99999999999e-8) return true;
    if (d < -1.00000000001e-8) return false;
    return t->hit_object(S, D);
}
inline bool kugeltreffer(const suchdaten::kugel& k, const tree* t, vector S, vector D, float a) {
    vector L = k.mitte - S;
    return kugeltreffer(L, dot(L, L) - k.radius * k.radius, t, S, D, a);
}

// The walk's test of octree node i's sphere (eigen ENDLICH: finite, OFFEN: not bounded, LEER: no
// objects, never met).
inline bool knotentreffer(const suchdaten* b, uint32_t i, vector S, vector D, float a) {
    const suchdaten::teilbaum& k = b->teilbaeume[i];
    return k.eigen == suchdaten::ENDLICH ? kugeltreffer(b->kugeln[i], b->baumknoten[i], S, D, a)
                                         : k.eigen == suchdaten::OFFEN && b->baumknoten[i]->hit_object(S, D);
}

// The ray S + tD for the box tests (a = |D|^2), and a new stamp for the marks of this search.
inline strahl bereite(suchdaten* b, vector S, vector D, float a) {
    strahl r;
    r.s[0] = S.x;
    r.s[1] = S.y;
    r.s[2] = S.z;
    // A huge slope stands for a line parallel to the slabs: the boxes' margins keep every hit
    // well away from a slab face, and such a face lies far beyond any hit. A part 0 of either
    // sign gives +1e30; the quotients are those of 1 / D, lane by lane.
    const vierbahnen d4 = {D.x, D.y, D.z, 1.0f};
    vierbahnen k4 = 1.0f / d4;
    k4 = d4 == 0 ? vierbahnen{} + 1e30f : k4;
    k4 = k4 > 1e30f ? vierbahnen{} + 1e30f : k4;
    k4 = k4 < -1e30f ? vierbahnen{} - 1e30f : k4;
    for (int i = 0; i < 3; i++) {
        bool neg = d4[i] < 0;
        r.nah[i] = neg ? 3 + i : i;
        r.fern[i] = neg ? i : 3 + i;
        r.kehr[i] = k4[i];
    }
    r.laenge = std::sqrt(a);
    const float sl = ursprungweite(S);
    r.z = zugabevon(sl);
    // Margins, 6.
    r.knotenpa = 2e-4f / r.laenge;
    r.ab = 0;
    if (++b->stempel == 0) {
        std::fill(b->marke, b->marke + b->knotenzahl, 0u);
        std::fill(b->geprueft, b->geprueft + b->knotenzahl, 0u);
        b->stempel = 1;
    }
    return r;
}

#endif
