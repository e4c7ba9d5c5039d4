// The layer of an element tree: a line it calls free up to R meets no leaf below whose inside
// test accepts the line's plane point nearer than R, also after leaves were halved later.
#include "radiosity/schicht.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "radiosity/patches.h"
#include "render/ray.h"
#include "support/netzszene.h"

namespace {

// Every mesh sets the shared minimum area; each test puts it back as it found it.
class Schicht : public ::testing::Test {
    Radiosityzustand zustand;
};

patchtree* dreieck(patch* p, float minflaeche, vector a, vector b, vector c) {
    p->maketri(minflaeche, p->neuerpunkt(a), p->neuerpunkt(b), p->neuerpunkt(c),
               unit(cross(b - a, c - a)));
    return p->baeumeende->baum;
}

// Plane z = 0, the triangle (0,0,0) (4,0,0) (0,4,0): a line along -z from (1,1,2) or away from
// it from (1,1,-2) meets the plane 2 from its start.
TEST_F(Schicht, FreeUpToThePlaneAndNotBeyondItOnEitherSide) {
    patch p;
    patchtree* w = dreieck(&p, 0.5f, vector(0, 0, 0), vector(4, 0, 0), vector(0, 4, 0));
    ASSERT_FALSE(w->blatt());
    for (vector start : {vector(1, 1, 2), vector(1, 1, -2)}) {
        EXPECT_TRUE(schichtfrei(w->lage, schichtlinie(start, vector(0, 0, -1), 1.99)));
        EXPECT_FALSE(schichtfrei(w->lage, schichtlinie(start, vector(0, 0, -1), 2.01)));
    }
    // Along the plane nothing is proved, however far off.
    EXPECT_FALSE(schichtfrei(w->lage, schichtlinie(vector(1, 1, 0.5f), vector(1, 0, 0), 0.1)));
}

TEST_F(Schicht, ATriangleWithoutAPlaneProvesNothing) {
    patch p;
    patchtree* w = dreieck(&p, 0.5f, vector(0, 0, 0), vector(1, 0, 0), vector(3, 0, 0));
    EXPECT_FALSE(schichtfrei(w->lage, schichtlinie(vector(1, 1, 2), vector(0, 0, -1), 0.5)));
}

// Tilted triangles of room size, some leaves halved after the build, lines aimed at the plane
// near the triangle (and grazing it) with R within a percent of the crossing's distance.
TEST_F(Schicht, NoLeafAcceptsAPointNearerThanAFreeDistance) {
    std::mt19937 zufall(27);
    std::uniform_real_distribution<float> u(-1, 1);
    auto punkt = [&](float s) { return vector(s * u(zufall), s * u(zufall), s * u(zufall)); };
    unsigned frei = 0, getroffen = 0;
    for (int k = 0; k < 12; k++) {
        patch p;
        vector a = punkt(6), b = punkt(6), c = punkt(6);
        patchtree* w = dreieck(&p, 0.05f, a, b, c);
        std::vector<patchtree*> bl;
        blaetterunter(w, &bl);
        for (size_t i = 0; i < bl.size(); i += 7) bl[i]->teileff();
        bl.clear();
        blaetterunter(w, &bl);
        vector n = w->ebene;
        for (int j = 0; j < 400; j++) {
            float g1 = (u(zufall) + 1) / 2, g2 = (u(zufall) + 1) / 2 * (1 - g1);
            vector ziel = a + g1 * (b - a) + g2 * (c - a);
            vector start = j % 4 == 0 ? ziel + 0.01f * punkt(1) + 3.0f * unit(cross(n, b - a))
                                      : ziel + punkt(8);
            vector d = unit(ziel + 0.02f * punkt(1) - start);
            float kreuzung = std::fabs(dot(start - a, n) / dot(d, n));
            double R = kreuzung * (1 + 0.01 * u(zufall));
            if (!schichtfrei(w->lage, schichtlinie(start, d, R))) continue;
            frei++;
            for (patchtree* t : bl) {
                vector x;
                if (!t->hit_in(&x, start, d)) continue;
                getroffen++;
                EXPECT_FALSE(distanz(start, x) < R / (1 + 1e-5))
                    << "triangle " << k << ", line " << j;
            }
        }
    }
    EXPECT_GT(frei, 1000u);
    EXPECT_GT(getroffen, 1000u);
}

}  // namespace
