#include "geometry/torus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/geomtest.h"
#include "support/netztest.h"

namespace {

// Ring radius 2, tube radius 0.5, the ring in the x-z plane about the origin.
class Ring : public ::testing::Test {
protected:
    void SetUp() override { t.settorus(vector(0, 0, 0), 2, 0.5f, vector(0, 0, 0)); }
    bool inside(vector origin) {
        vector L = t.mitte - origin;
        return t.hit_in(L, 4, L.x * L.x, L.y * L.y, L.z * L.z, 0.25f);
    }
    torus t;
};

}  // namespace

TEST(Torus, SettorusStoresWithoutPrinting) {
    torus t;
    testing::internal::CaptureStdout();
    t.settorus(vector(1, 2, 3), 4, 0.5f, vector(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expectVec(t.mitte, 1, 2, 3);
    EXPECT_EQ(t.ringradius, 4);
    EXPECT_EQ(t.rohrradius, 0.5f);
    expectVec(t.drehung, 0.1f, 0.2f, 0.3f);
}

TEST_F(Ring, AcrossTheRingPlane) {
    // Roots -2.5, -3.5, -6.5, -7.5: the two nearest give where the ray enters and first leaves.
    Hit h = shoot(t, vector(-5, 0, 0), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -2.5f, 0, 0);
    expectVecNear(h.n1, -1, 0, 0);
    expectVecNear(h.h2, -1.5f, 0, 0);
    expectVecNear(h.n2, 1, 0, 0);
    EXPECT_TRUE(shoot(t, vector(-5, 0, 0), vector(1, 0, 0), true).ok);  // origin outside
    // Everything behind the origin.
    EXPECT_FALSE(shoot(t, vector(5, 0, 0), vector(1, 0, 0)).ok);
}

TEST_F(Ring, DownThroughTheTubeAndTheHole) {
    Hit h = shoot(t, vector(-2, 5, 0), vector(0, -1, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -2, 0.5f, 0);
    expectVecNear(h.n1, 0, 1, 0);
    expectVecNear(h.h2, -2, -0.5f, 0);
    expectVecNear(h.n2, 0, -1, 0);
    // Slanted through the tube: the normals point away from the tube's centre line.
    h = shoot(t, vector(0, 5, -2.3f), vector(0, -1, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, 0.4f, -2.3f, 1e-4f);
    expectVecNear(h.n1, 0, 0.8f, -0.6f, 1e-4f);
    expectVecNear(h.h2, 0, -0.4f, -2.3f, 1e-4f);
    expectVecNear(h.n2, 0, -0.8f, -0.6f, 1e-4f);
    // Along the axis through the hole: no root.
    EXPECT_FALSE(shoot(t, vector(0, 5, 0), vector(0, -1, 0)).ok);
    EXPECT_FALSE(shoot(t, vector(1, 5, 0), vector(0, -1, 0)).ok);
}

TEST_F(Ring, OriginInsideTheTube) {
    EXPECT_FALSE(shoot(t, vector(-2, 0, 0), vector(1, 0, 0), true).ok);
    // Opaque: the crossings 0.5 behind and 0.5 ahead are the two smallest; both give the point
    // ahead, where the ray leaves the tube.
    Hit h = shoot(t, vector(-2, 0, 0), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -1.5f, 0, 0);
    expectVecNear(h.n1, 1, 0, 0);
    expectVecNear(h.h2, -1.5f, 0, 0);
    expectVecNear(h.n2, 1, 0, 0);
}

TEST_F(Ring, HitIn) {
    struct Case {
        vector origin;
        bool in;
    } cases[] = {
        {{-2, 0, 0}, true},  // four roots, one behind
        {{0, 0, 2.3f}, true},
        {{1.8f, 0.3f, 0}, true},
        {{0, 0, 0}, false},  // the centre: no root
        {{-5, 0, 0}, false},
        {{0, 3, 0}, false},
        {{-2, 0.6f, 0}, false},
        {{1.3f, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(inside(c.origin), c.in) << c.origin.x << " " << c.origin.y << " " << c.origin.z;
}

TEST_F(Ring, OriginExactlyOnTheSurface) {
    // The constant coefficient is 0: the root 0 is not reported and the next crossings ahead
    // answer, 1 and 4 away.
    Hit h = shoot(t, vector(-2.5f, 0, 0), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -1.5f, 0, 0);
    expectVecNear(h.h2, 1.5f, 0, 0);
    // Leaving the surface outward: nothing but the origin itself.
    EXPECT_FALSE(shoot(t, vector(-2.5f, 0, 0), vector(-1, 0, 0)).ok);
}

TEST(Torus, TurnedRing) {
    // A quarter turn about x lays the ring into the x-y plane; its axis is the world z axis.
    torus t;
    t.settorus(vector(1, 2, 3), 2, 0.5f, vector(1.5707964f, 0, 0));
    Hit h = shoot(t, vector(-1, 2, 8), vector(0, 0, -1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -1, 2, 3.5f, 1e-4f);
    expectVecNear(h.n1, 0, 0, 1, 1e-4f);
    expectVecNear(h.h2, -1, 2, 2.5f, 1e-4f);
    expectVecNear(h.n2, 0, 0, -1, 1e-4f);
    EXPECT_FALSE(shoot(t, vector(1, 2, 8), vector(0, 0, -1)).ok);  // the hole
    h = shoot(t, vector(1, -5, 3), vector(0, 1, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 1, -0.5f, 3, 1e-4f);
    expectVecNear(h.n1, 0, -1, 0, 1e-4f);
    expectVecNear(h.h2, 1, 0.5f, 3, 1e-4f);
    expectVecNear(h.n2, 0, 1, 0, 1e-4f);
}

TEST(Torus, RingRadiusZeroHitsNothing) {
    torus t;
    t.settorus(vector(0, 0, 0), 0, 1, vector(0, 0, 0));
    EXPECT_FALSE(shoot(t, vector(-5, 0, 0), vector(1, 0, 0)).ok);
    EXPECT_FALSE(shoot(t, vector(0.5f, 0, 0), vector(1, 0, 0), true).ok);
    vector L(-0.5f, 0, 0);
    EXPECT_FALSE(t.hit_in(L, 0, 0.25f, 0, 0, 1));
}

TEST_F(Ring, BoxAndPoints) {
    vector lo, hi;
    EXPECT_TRUE(t.testgrobj(&lo, &hi, vector(-2.5f, -2.5f, -2.5f), vector(2.5f, 2.5f, 2.5f)));
    expectVec(lo, -2.5f, -2.5f, -2.5f);
    expectVec(hi, 2.5f, 2.5f, 2.5f);
    EXPECT_FALSE(t.testgrobj(&lo, &hi, vector(-2.5f, -2.5f, -2.5f), vector(2.5f, 2.4f, 2.5f)));
    torus u;
    u.settorus(vector(1, 2, 3), 2, 0.49f, vector(0.3f, 0, 0));  // s = 2.5
    expectPoints(u, {{1, 1, 2, 3}, {3, 1, 4.5f, 3}, {7, 3.5f, 2, 5.5f}, {10, 1, -0.5f, 3}, {15, -1.5f, -0.5f, 0.5f}}, 16);
}

TEST(Torus, MadeByTypeCode10WithoutMesh) {
    obj* o = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 10, 0);
    torus* t = dynamic_cast<torus*>(o->geometrie);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ringradius, 0);
    EXPECT_EQ(t->rohrradius, 0);
    expectVec(t->mitte, 0, 0, 0);
    expectVec(t->drehung, 0, 0, 0);
    EXPECT_EQ(t->netz, nullptr);
    expectNoMeshHooks(*t);
    delete o;
}

TEST(Torus, MeshHookMeshesTheTube) {
    pruefeNetzHaken<torus, toruspatch>(
        [](torus& t) { t.settorus(vector(0, 1, 0), 2, 0.5f, vector(0.3f, 0, 0)); }, 100.0f, 144,
        [](toruspatch& n, grobj&) {
            EXPECT_EQ(n.ringradius, 2.0f);
            EXPECT_EQ(n.rohrradius, 0.5f);
            expectVec(n.mitte, 0, 1, 0);
            expectVec(n.drehung, 0.3f, 0, 0);
        });
}

// Ring in the x-z plane about (0, 0, 5), ring radius 1.2, tube 0.4: the near tube spans z 3.4 to
// 4.2, the far tube 5.8 to 6.6. A ray that starts on the near tube's inner side (a hair inside, as
// rounding leaves a reflected ray's start) no longer meets its own start: the two smallest
// distances left, whichever side they lie on, are 0.8 (the near tube's outer side, behind) and 1.6
// (the far tube). One that leaves the outer side has every crossing behind it and meets nothing.
TEST(Torus, RayLeavingFromItsOwnSurfaceDoesNotMeetItsStart) {
    torus t;
    t.settorus(vector(0, 0, 5), 1.2f, 0.4f, vector(0, 0, 0));
    for (float innen : {0.0f, 1e-6f, 2e-5f}) {
        Hit h = shoot(t, vector(0, 0, 4.2f - innen), vector(0, 0, 1));
        ASSERT_TRUE(h.ok) << innen;
        expectVecNear(h.h1, 0, 0, 5.0f, 1e-3f);
        expectVecNear(h.h2, 0, 0, 5.8f, 1e-3f);
        EXPECT_FALSE(shoot(t, vector(0, 0, 3.4f + innen), vector(0, 0, -1)).ok) << innen;
    }
}
