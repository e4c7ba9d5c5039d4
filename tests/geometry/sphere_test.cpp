#include "geometry/sphere.h"

#include <gtest/gtest.h>

#include "support/geomtest.h"
#include "support/netztest.h"

#include <cmath>

TEST(Sphere, RayFromOutsideEntersAndLeaves) {
    sphere s(vector(0, 0, 0), 1);
    Hit h = shoot(s, vector(0, 0, -5), vector(0, 0, 1), false);
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0, 0, -1);
    expectVec(h.n1, 0, 0, -1);
    expectVec(h.h2, 0, 0, 1);
    expectVec(h.n2, 0, 0, 1);
    // The transparent flag changes nothing for an origin outside.
    EXPECT_TRUE(shoot(s, vector(0, 0, -5), vector(0, 0, 1), true).ok);
}

TEST(Sphere, OffCentreHitPointsAndNormals) {
    // Centre (1,2,3), radius 2, ray along -x at height y=2, z=3+sqrt(3): chord at x = 1 -+ 1.
    sphere s(vector(1, 2, 3), 2);
    float z = 3 + std::sqrt(3.0f);
    Hit h = shoot(s, vector(10, 2, z), vector(-1, 0, 0), false);
    ASSERT_TRUE(h.ok);
    EXPECT_NEAR(h.h1.x, 2, 1e-5);
    EXPECT_NEAR(h.h2.x, 0, 1e-5);
    EXPECT_NEAR(h.n1.x, 0.5, 1e-5);
    EXPECT_NEAR(h.n1.z, std::sqrt(3.0f) / 2, 1e-5);
    EXPECT_NEAR(h.n2.x, -0.5, 1e-5);
}

TEST(Sphere, SphereBehindOriginIsMissed) {
    sphere s(vector(0, 0, 0), 1);
    EXPECT_FALSE(shoot(s, vector(0, 0, 5), vector(0, 0, 1), false).ok);
}

TEST(Sphere, OriginInside) {
    sphere s(vector(0, 0, 0), 1);
    Hit h = shoot(s, vector(0, 0, 0.5f), vector(0, 0, 1), false);
    ASSERT_TRUE(h.ok);
    // H1 mirrors the point behind the origin in front of it.
    expectVec(h.h1, 0, 0, 2);
    expectVec(h.n1, 0, 0, 1);
    expectVec(h.h2, 0, 0, 1);
    expectVec(h.n2, 0, 0, 1);
    EXPECT_FALSE(shoot(s, vector(0, 0, 0.5f), vector(0, 0, 1), true).ok);
}

TEST(Sphere, OriginJustOutsideSurface) {
    sphere s(vector(0, 0, 0), 1);
    vector O(0, 0, -1.00005f);
    EXPECT_FALSE(shoot(s, O, vector(0, 0, 1), true).ok);
    // Pointing away with transp false: the sphere is behind.
    EXPECT_FALSE(shoot(s, O, vector(0, 0, -1), false).ok);
    // Further out than the tolerance the transparent ray hits.
    EXPECT_TRUE(shoot(s, vector(0, 0, -1.001f), vector(0, 0, 1), true).ok);
}

TEST(Sphere, RayLeavingFromJustInsideTheSurfaceIsMissed) {
    // A secondary ray starting on the surface, rounded a hair inside, must not meet the
    // sphere again at its own start.
    sphere s(vector(0, 0, 0), 1);
    EXPECT_FALSE(shoot(s, vector(0, 0, -0.99995f), vector(0, 0, -1), false).ok);
    EXPECT_FALSE(shoot(s, vector(0.6f, 0, -0.79995f), vector(0.6f, 0, -0.8f), false).ok);
    // Deeper inside the opaque sphere still answers.
    EXPECT_TRUE(shoot(s, vector(0, 0, -0.999f), vector(0, 0, -1), false).ok);
    // Entering from the surface: the far side is met.
    Hit h = shoot(s, vector(0, 0, -1), vector(0, 0, 1), false);
    ASSERT_TRUE(h.ok);
    expectVec(h.h2, 0, 0, 1);
}

// The start of a secondary ray is rounded relative to its coordinates, and the root at it relative
// to the sphere's size: the margin that keeps the ray off its own start grows with the radius, for
// rays reflected off an opaque sphere and for rays entering a transparent one.
TEST(Sphere, SecondaryRaysDoNotMeetTheSphereAgainAtAnySize) {
    for (float r : {0.01f, 1.0f, 10.0f, 100.0f, 1000.0f, 1e4f}) {
        vector c(0, r, 0), eye(0.3f * r, 1.6f * r, -3.2f * r);
        sphere s(c, r);
        auto spiegel = [&](vector P, vector D) { return gespiegelt(D, unit(P - c)); };
        EXPECT_EQ(wiedertreffer(s, eye, c, r, 40, false, spiegel), 0) << r;
        EXPECT_EQ(wiedertreffer(s, eye, c, r, 40, true, [](vector, vector D) { return D; }), 0) << r;
    }
    // The wider margin does not hide a sphere met just ahead: from 0.01 outside a sphere of
    // radius 1000, its near side.
    sphere s(vector(0, 0, 0), 1000);
    Hit h = shoot(s, vector(0, 0, -1000.01f), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    EXPECT_NEAR(h.h1.z, -1000, 1e-3);
}

// A ray that does not leave the sphere sees it from as close as the fixed margin, whatever the
// size: straight down from h above the top, the hit lies h ahead. The wider margin of a large
// sphere's own rays hid large ones from rays that started near them (and an eye close above a
// large glass sphere saw nothing); a margin wider than a small sphere hid small ones altogether.
TEST(Sphere, RaysNotLeavingTheSphereSeeItFromCloseBy) {
    struct Fall {
        float r, h;
        bool transp;
    } faelle[] = {{1000, 0.05f, true}, {1000, 0.05f, false}, {1000, 0.01f, false},
                  {1e4f, 0.5f, true},  {1e-3f, 5e-5f, false}, {1e-3f, 5e-5f, true}};
    for (const Fall& f : faelle) {
        sphere s(vector(0, 0, 0), f.r);
        Hit h = shoot(s, vector(0, f.r + f.h, 0), vector(0, -1, 0), f.transp);
        ASSERT_TRUE(h.ok) << f.r << " from " << f.h << (f.transp ? " transparent" : "");
        EXPECT_NEAR(h.h1.y, f.r, 1e-3 * f.h + 1e-7 * f.r) << f.r << " from " << f.h;
    }
}

TEST(Sphere, TangentRayIsMissed) {
    sphere s(vector(0, 0, 0), 1);
    EXPECT_FALSE(shoot(s, vector(1, 0, -5), vector(0, 0, 1), false).ok);
    EXPECT_FALSE(shoot(s, vector(1.5f, 0, -5), vector(0, 0, 1), false).ok);
}

TEST(Sphere, BgsphereHitsBehindAndIgnoresTransp) {
    bgsphere b;
    b.setsphere(vector(0, 0, 0), 10, 0, 0);
    // Viewer inside: leaves the dome at z = 10.
    Hit h = shoot(b, vector(0, 0, 0), vector(0, 0, 1), true);
    ASSERT_TRUE(h.ok);
    expectVec(h.h2, 0, 0, 10);
    expectVec(h.n2, 0, 0, 1);
    // Dome wholly behind the origin still answers true (roots 30 and 10 taken by magnitude);
    // the tangent ray does not.
    h = shoot(b, vector(0, 0, 20), vector(0, 0, 1), false);
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0, 0, 50);
    expectVec(h.h2, 0, 0, 30);
    EXPECT_FALSE(shoot(b, vector(10, 0, -50), vector(0, 0, 1), false).ok);
}

TEST(Sphere, BoundingBox) {
    sphere s(vector(1, 2, 3), 1);
    vector lo, hi;
    EXPECT_TRUE(s.testgrobj(&lo, &hi, vector(0, 1, 2), vector(2, 3, 4)));  // touches both bounds
    expectVec(lo, 0, 1, 2);
    expectVec(hi, 2, 3, 4);
    EXPECT_FALSE(s.testgrobj(&lo, &hi, vector(0, 1, 2), vector(2, 3, 3.99f)));
    EXPECT_FALSE(s.testgrobj(&lo, &hi, vector(0.01f, 1, 2), vector(2, 3, 4)));
}

TEST(Sphere, StarBoxCoversOrbitAndRefusesEveryBox) {
    star st;
    st.setsphere(vector(0, 0, 5), 1, 0, 0);
    st.abstand = 5;
    st.sternradius = 1;
    vector lo, hi;
    EXPECT_FALSE(st.testgrobj(&lo, &hi, vector(-100, -100, -100), vector(100, 100, 100)));
    expectVec(lo, -6, -6, -6);
    expectVec(hi, 6, 6, 6);
}

TEST(Sphere, Getpoints) {
    sphere s(vector(1, 2, 3), 1.99f);  // a = 2
    struct Case {
        unsigned short i;
        float x, y, z;
    } cases[] = {{1, 1, 2, 3},   {2, 1, 2, 5},   {3, 1, 4, 3},    {4, 3, 2, 3},  {5, 1, 4, 5},
                 {6, 3, 4, 3},   {7, 3, 2, 5},   {8, 3, 4, 5},    {9, 1, 2, 1},  {10, 1, 0, 3},
                 {11, -1, 2, 3}, {12, 1, 0, 1},  {13, -1, 0, 3},  {14, -1, 2, 1}, {15, -1, 0, 1}};
    for (const Case& c : cases) {
        vector p;
        ASSERT_TRUE(s.getpoints(&p, c.i)) << c.i;
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.i;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.i;
        EXPECT_NEAR(p.z, c.z, 1e-6) << c.i;
    }
    vector p(7, 7, 7);
    EXPECT_FALSE(s.getpoints(&p, 0));
    EXPECT_FALSE(s.getpoints(&p, 16));
    expectVec(p, 7, 7, 7);
}

TEST(Sphere, GetpointsOffsetIsSumRoundedOnce) {
    // a = radius + 0.01 taken exactly and then rounded to float: 0.015 + 0.01 gives 0.025f and
    // 3/128 + 0.01 gives 0.0334375f, where adding 0.01f in float lands one step lower.
    struct Case {
        float r, a;
    } cases[] = {{0.015f, 0.025f}, {0.0234375f, 0.0334375f}};
    for (const Case& c : cases) {
        sphere s(vector(0, 0, 0), c.r);
        vector p;
        ASSERT_TRUE(s.getpoints(&p, 4));
        EXPECT_EQ(p.x, c.a) << c.r;
        ASSERT_TRUE(s.getpoints(&p, 15));
        EXPECT_EQ(p.z, -c.a) << c.r;
    }
}

TEST(Sphere, NoMeshAnswersSafely) {
    star st;
    expectNoMeshHooks(st);
}

TEST(Sphere, MeshHookBuildsReplacesAndFrees) {
    pruefeNetzHaken<star, spherepatch>(
        [](star& st) { st.setsphere(vector(0, 0, 5), 1, 0, 0); }, 10.0f, 264,
        [](spherepatch& n, grobj& g) {
            EXPECT_EQ(n.baeume->baum->energie, 0.5f * n.baeume->baum->flaeche);
            for (patchtreelist* l = n.baeume; l != nullptr; l = l->naechst) {
                l->baum->farbe = color(0.5f, 1, 0);
                l->baum->setpatchtreecolor(1);
            }
            // Seen from the origin, the near side of the sphere.
            color c = g.getpatchcolor(vector(0, 0, 0), vector(0, 0, 4), vector(0, 0, 1));
            EXPECT_NEAR(c.r, 0.5f, 1e-6);
            EXPECT_NEAR(c.g, 1, 1e-6);
            EXPECT_EQ(c.b, 0);
        });
}
