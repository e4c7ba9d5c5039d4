// Nearest-hit search through the octree, and the recursive tracer.
#include <gtest/gtest.h>

#include "support/szene.h"

namespace {

using Suche = Szene;

struct Fund {
    obj* o;
    vector p, n;
    float d;
};

Fund suche(vector S, vector D) {
    Fund f{nullptr, vector(7, 7, 7), vector(7, 7, 7), 77};
    f.o = pray.show_trace(ptree, S, D, &f.p, &f.n, &f.d);
    return f;
}

// A large plane z = -1 that stays at the root, three spheres that go to the child of octant 5
// (high x, high y, low z) and a sphere far up that stretches the box.
struct Zweiknoten {
    obj *ebene, *b, *c, *e, *oben;
};

Zweiknoten zweiknoten() {
    Zweiknoten z;
    z.ebene = ebenez(nullptr, -1, false);
    z.b = kugel(z.ebene, vector(10, 10, 2), 3);
    z.c = kugel(z.b, vector(20, 10, 2), 0.5f);
    z.e = kugel(z.c, vector(10, 20, 2), 0.5f);
    z.oben = kugel(z.e, vector(0, 0, 100), 1);
    return z;
}

TEST_F(Suche, OctreeOfTheTestScene) {
    Zweiknoten z = zweiknoten();
    baue(z.ebene);
    ASSERT_NE(ptree->kinder[5], nullptr);
    EXPECT_EQ(ptree->anzahl, 2u);
    EXPECT_EQ(ptree->kinder[5]->anzahl, 3u);
}

TEST_F(Suche, MissLeavesOutputsAndCountsEveryNode) {
    baue(zweiknoten().ebene);
    uint32_t mehr = pray.mehr, gespart = pray.gespart;
    Fund f = suche(vector(500, 500, 500), vector(1, 0, 0));
    EXPECT_EQ(f.o, nullptr);
    expectNah(f.p, 7, 7, 7);
    expectNah(f.n, 7, 7, 7);
    EXPECT_EQ(f.d, 77);
    EXPECT_EQ(pray.mehr - mehr, 2u);
    // Both node spheres missed: the tests of all five objects saved.
    EXPECT_EQ(pray.gespart - gespart, 5u);
}

TEST_F(Suche, NearestHitAcrossNodes) {
    Zweiknoten z = zweiknoten();
    baue(z.ebene);
    uint32_t mehr = pray.mehr, gespart = pray.gespart;
    // Straight down onto the small sphere in the child, above the plane.
    Fund f = suche(vector(20, 10, 50), vector(0, 0, -1));
    EXPECT_EQ(f.o, z.c);
    expectNah(f.p, 20, 10, 2.5f);
    expectNah(f.n, 0, 0, 1);
    EXPECT_FLOAT_EQ(f.d, 47.5f);
    EXPECT_EQ(pray.mehr - mehr, 2u);
    EXPECT_EQ(pray.gespart - gespart, 0u);
    // The same line upwards from below the plane meets the plane first.
    f = suche(vector(20, 10, -5), vector(0, 0, 1));
    EXPECT_EQ(f.o, z.ebene);
    EXPECT_FLOAT_EQ(f.d, 4);
}

TEST_F(Suche, TieGoesToTheHitFoundFirst) {
    // The plane (root) and sphere b (child) both meet the ray at (10, 10, -1), distance 9:
    // the parent is searched first.
    Zweiknoten z = zweiknoten();
    baue(z.ebene);
    Fund f = suche(vector(10, 10, -10), vector(0, 0, 1));
    EXPECT_EQ(f.o, z.ebene);
    expectNah(f.p, 10, 10, -1);
    EXPECT_FLOAT_EQ(f.d, 9);
}

TEST_F(Suche, TieInOneNodeFollowsListOrder) {
    obj* a = kugel(nullptr, vector(0, 0, 0), 1);
    kugel(a, vector(0, 0, 0), 1);
    baue(a);
    EXPECT_EQ(suche(vector(0, 0, -5), vector(0, 0, 1)).o, a);
}

TEST_F(Suche, HitsCloserThanTheToleranceHaveDistanceZero) {
    obj* zwei = ebenez(nullptr, 0.002f, true);
    obj* eins = ebenez(zwei, 0.001f, true);
    baue(zwei);
    // From 0.0001 below: 0.0021 and 0.0011 away, squared below 0.00001, both distance 0. The
    // first found stays although the second is nearer.
    Fund f = suche(vector(0, 0, -0.0001f), vector(0, 0, 1));
    EXPECT_EQ(f.o, zwei);
    EXPECT_EQ(f.d, 0);
    expectNah(f.p, 0, 0, 0.002f);
    // From 0.003 below: squared 2.5e-5 and 1.6e-5, true distances: the nearer wins.
    f = suche(vector(0, 0, -0.003f), vector(0, 0, 1));
    EXPECT_EQ(f.o, eins);
    EXPECT_NEAR(f.d, 0.004f, 1e-6);
}

TEST_F(Suche, WithoutOctreeNothingIsFound) {
    EXPECT_EQ(suche(vector(0, 0, 0), vector(0, 0, 1)).o, nullptr);
}

}  // namespace
