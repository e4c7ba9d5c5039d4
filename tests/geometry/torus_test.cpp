#include "geometry/torus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The exact torus in double precision, independent of the solver: ring radius R, tube radius r,
// centre 0, turned about x by a. First crossing of the ray O + s·D with s > von, or -1.
struct GenauerTorus {
    double R, r, a;
    double F(vector O, vector D, double s) const {
        double px = O.x + s * D.x, py = O.y + s * D.y, pz = O.z + s * D.z;
        double y = std::cos(a) * py - std::sin(a) * pz, z = std::sin(a) * py + std::cos(a) * pz;
        double g = px * px + y * y + z * z + R * R - r * r;
        return g * g - 4 * R * R * (px * px + z * z);
    }
    double erster(vector O, vector D, double von = 0) const {
        // Sampled over the bounding sphere's chord, widened a little, then bisected.
        double S = R + r, e = -(O.x * D.x + O.y * D.y + O.z * D.z);
        double h = e * e - (O.x * O.x + O.y * O.y + O.z * O.z - S * S);
        if (h <= 0) return -1;
        double lo = std::max(von, e - std::sqrt(h) - 0.01 * S), hi = e + std::sqrt(h) + 0.01 * S;
        const int schritte = 2000;
        for (int k = 0; k < schritte; k++) {
            double a0 = lo + (hi - lo) * k / schritte, b0 = lo + (hi - lo) * (k + 1) / schritte;
            if ((F(O, D, a0) < 0) == (F(O, D, b0) < 0)) continue;
            for (int i = 0; i < 60; i++) {
                double m = (a0 + b0) / 2;
                if ((F(O, D, a0) < 0) == (F(O, D, m) < 0)) a0 = m; else b0 = m;
            }
            return (a0 + b0) / 2;
        }
        return -1;
    }
};

// The hit agrees with the exact first crossing soll (-1 for none): both miss, or P1 lies within
// tol of it.
bool wieGenau(const Hit& h, vector O, vector D, double soll, double tol) {
    return h.ok ? soll > 0 && std::fabs(strecke(O, D, h.h1) - soll) < tol : soll < 0;
}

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
// rounding leaves a reflected ray's start) runs through the hole: it does not meet its own start,
// and its first hit is the far tube's near side, 1.6 ahead. One that leaves the outer side has
// every crossing behind it and meets nothing.
TEST(Torus, RayLeavingFromItsOwnSurfaceDoesNotMeetItsStart) {
    torus t;
    t.settorus(vector(0, 0, 5), 1.2f, 0.4f, vector(0, 0, 0));
    startaufkoerper eigen(true);
    for (float innen : {0.0f, 1e-6f, 2e-5f}) {
        Hit h = shoot(t, vector(0, 0, 4.2f - innen), vector(0, 0, 1));
        ASSERT_TRUE(h.ok) << innen;
        expectVecNear(h.h1, 0, 0, 5.8f, 1e-4f);
        expectVecNear(h.h2, 0, 0, 6.6f, 1e-4f);
        EXPECT_FALSE(shoot(t, vector(0, 0, 3.4f + innen), vector(0, 0, -1)).ok) << innen;
    }
}

// Rays leaving points of a turned tube outward, as reflected and shadow rays do: none meets its
// own start, and each meets the next crossing that the exact torus has, or nothing when it has
// none, at every size (the start's rounding grows with the torus, and so does the margin). Rays within about 11 degrees of the tangent plane are left out: there the start's rounding
// alone moves the root at the start by more than the small margin.
TEST(Torus, RaysLeavingTheSurfaceMeetTheNextCrossing) {
    struct Groesse {
        float R, r;
    } groessen[] = {{1, 0.3f}, {2, 0.5f}, {100, 10}, {1000, 300}, {1e4f, 3e3f}, {1e-3f, 3e-4f}};
    const float a = 0.3f;
    for (const Groesse& g : groessen) {
        torus t;
        t.settorus(vector(0, 0, 0), g.R, g.r, vector(a, 0, 0));
        GenauerTorus genau{g.R, g.r, a};
        int falsch = 0, strahlen = 0;
        for (int iu = 0; iu < 16; iu++)
            for (int iv = 0; iv < 16; iv++) {
                double u = 0.39 * iu + 0.1, v = 0.39 * iv + 0.2;
                // Point and outward normal in the own axes, turned back into world axes.
                double qx = (g.R + g.r * std::cos(v)) * std::cos(u), qy = g.r * std::sin(v);
                double qz = (g.R + g.r * std::cos(v)) * std::sin(u);
                double nx = std::cos(v) * std::cos(u), ny = std::sin(v), nz = std::cos(v) * std::sin(u);
                double c = std::cos(a), s = std::sin(a);
                vector O(float(qx), float(c * qy + s * qz), float(c * qz - s * qy));
                vector N(float(nx), float(c * ny + s * nz), float(c * nz - s * ny));
                vector quer = unit(cross(N, vector(0.3f, 0.5f, 0.8f)));
                for (float k : {0.2f, 0.5f, 1.0f, 3.0f}) {
                    vector D = unit(N + k * quer);
                    double soll = genau.erster(O, D, 1e-3 * g.r);
                    startaufkoerper eigen(true);
                    Hit h = shoot(t, O, D);
                    strahlen++;
                    if (!wieGenau(h, O, D, soll, 1e-3 * g.r)) falsch++;
                }
            }
        EXPECT_EQ(falsch, 0) << "R " << g.R << ", " << strahlen << " rays";
    }
}

// Pictures of whole tori against the exact torus: the first hit ahead of the eye, pixel by pixel.
// Seen from afar the single-precision quartic formed at the eye lost its roots; from inside the
// hole, the wall behind the eye was mirrored ahead of it and hid everything there.
TEST(Torus, PicturesMatchTheExactTorus) {
    struct Ansicht {
        const char* name;
        float R, r, a;
        vector eye;
        float dirz, w;
    } ansichten[] = {
        {"R 1 from 10", 1, 0.3f, 0.5f, vector(0, 0, -10), 1, 0.16f},
        {"R 1 from 20", 1, 0.3f, 0.5f, vector(0, 0, -20), 1, 0.08f},
        {"R 1 from 40", 1, 0.3f, 0.5f, vector(0, 0, -40), 1, 0.04f},
        {"R 0.1 from 5", 0.1f, 0.03f, 0.5f, vector(0, 0, -5), 1, 0.032f},
        {"R 100 from 400", 100, 10, 0.5f, vector(0, 0, -400), 1, 0.33f},
        {"from the hole", 2, 0.5f, 0, vector(0, 0, 1.2f), -1, 1},
    };
    for (const Ansicht& v : ansichten) {
        torus t;
        t.settorus(vector(0, 0, 0), v.R, v.r, vector(v.a, 0, 0));
        GenauerTorus genau{v.R, v.r, v.a};
        int falsch = 0, getroffen = 0;
        strahlenraster(v.eye, v.dirz, v.w, v.w, 48, [&](vector O, vector D) {
            double soll = genau.erster(O, D);
            Hit h = shoot(t, O, D);
            getroffen += h.ok;
            if (!wieGenau(h, O, D, soll, 1e-3 * v.r)) falsch++;
        });
        EXPECT_GT(getroffen, 300) << v.name;
        EXPECT_LE(falsch, 2) << v.name;
    }
}

TEST(Torus, EyeInTheHoleSeesTheWallAhead) {
    // Ring radius 2, tube 0.5, eye at (0, 0, 1.2) looking along -z: the wall behind the eye is
    // 0.3 away, the one ahead 2.7; a sphere 1.7 to 2.3 ahead stays in front of the torus's hit.
    torus t;
    t.settorus(vector(0, 0, 0), 2, 0.5f, vector(0, 0, 0));
    Hit h = shoot(t, vector(0, 0, 1.2f), vector(0, 0, -1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, 0, -1.5f);
    expectVecNear(h.n1, 0, 0, 1);
    expectVecNear(h.h2, 0, 0, -2.5f);
    expectVecNear(h.n2, 0, 0, -1);
}

TEST(Torus, LargeTorusMetFromAHairOutside) {
    // Ring radius 100, tube 10: a ray from 0.1 outside the outer side meets the near side of the
    // tube, not its far side 20 further on.
    torus t;
    t.settorus(vector(0, 0, 0), 100, 10, vector(0, 0, 0));
    Hit h = shoot(t, vector(0, 0, -110.1f), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, 0, -110, 1e-4f);
    expectVecNear(h.n1, 0, 0, -1);
    expectVecNear(h.h2, 0, 0, -90, 1e-4f);
    EXPECT_FALSE(shoot(t, vector(0, 0, -110), vector(0, 0, -1)).ok);
}

// The quartic's coefficients spread like R⁴ and 1/R⁴ when formed in scene units. The ring of
// radius 2, tube 0.5, scaled by f about the origin, meets the scaled rays at the scaled points.
TEST(Torus, ScaledRingIsMetAtTheScaledPoints) {
    for (float f : {1e-4f, 3e-4f, 1e-3f, 1e3f, 3e3f, 1e4f}) {
        torus t;
        t.settorus(vector(0, 0, 0), 2 * f, 0.5f * f, vector(0, 0, 0));
        float tol = 1e-5f * f;
        Hit h = shoot(t, vector(-5 * f, 0, 0), vector(1, 0, 0));
        ASSERT_TRUE(h.ok) << f;
        expectVecNear(h.h1, -2.5f * f, 0, 0, tol);
        expectVecNear(h.n1, -1, 0, 0);
        expectVecNear(h.h2, -1.5f * f, 0, 0, tol);
        h = shoot(t, vector(0, 5 * f, -2.3f * f), vector(0, -1, 0));
        ASSERT_TRUE(h.ok) << f;
        expectVecNear(h.h1, 0, 0.4f * f, -2.3f * f, tol);
        expectVecNear(h.n1, 0, 0.8f, -0.6f, 1e-4f);
        expectVecNear(h.h2, 0, -0.4f * f, -2.3f * f, tol);
        EXPECT_FALSE(shoot(t, vector(0, 5 * f, 0), vector(0, -1, 0)).ok) << f;  // the hole
        EXPECT_FALSE(shoot(t, vector(5 * f, 0, 0), vector(1, 0, 0)).ok) << f;   // behind
        EXPECT_TRUE(t.hit_in(vector(2 * f, 0, 0), 4 * f * f, 4 * f * f, 0, 0, 0.25f * f * f)) << f;
        EXPECT_FALSE(t.hit_in(vector(5 * f, 0, 0), 4 * f * f, 25 * f * f, 0, 0, 0.25f * f * f)) << f;
    }
}

// A ray that does not leave the torus sees it from as close as the fixed margin: straight down
// from h above the top of the tube, the hit lies h ahead. The wider margin of a large torus's own
// rays hid the tube from these rays, and a margin wider than a small torus hid it altogether.
TEST(Torus, RaysNotLeavingTheTorusSeeItFromCloseBy) {
    struct Fall {
        float R, r, h;
    } faelle[] = {{100, 2, 0.01f},   {1000, 20, 0.05f}, {1000, 20, 0.01f},
                  {1000, 20, 0.001f}, {1e-5f, 3e-6f, 5e-5f}};
    for (const Fall& f : faelle) {
        torus t;
        t.settorus(vector(0, 0, 0), f.R, f.r, vector(0, 0, 0));
        Hit h = shoot(t, vector(f.R, f.r + f.h, 0), vector(0, -1, 0));
        ASSERT_TRUE(h.ok) << f.R << " from " << f.h;
        EXPECT_NEAR(h.h1.y, f.r, 1e-2 * f.h) << f.R << " from " << f.h;
    }
}

// A turned torus with tube 0.3 R seen from 5 R covers the same pixels at every size, the same as
// the exact torus: formed in scene units, the quartic lost the tube below R = 0.0015 and above
// R = 400; at R = 1e-5 every crossing lay within the fixed margin of 1e-4.
TEST(Torus, ScaledPicturesCoverTheSamePixels) {
    auto bild = [](float R, std::vector<bool>* b) {
        torus t;
        t.settorus(vector(0, 0, 0), R, 0.3f * R, vector(1, 0, 0));
        GenauerTorus genau{R, 0.3f * R, 1};
        int falsch = 0;
        strahlenraster(vector(0, 0, -5 * R), 1, 0.3f, 0.3f, 48, [&](vector O, vector D) {
            Hit h = shoot(t, O, D);
            b->push_back(h.ok);
            if (!wieGenau(h, O, D, genau.erster(O, D), 1e-3 * 0.3 * R)) falsch++;
        });
        return falsch;
    };
    std::vector<bool> eins;
    bild(1, &eins);
    for (float R : {1e-5f, 1e-4f, 5e-4f, 7e-4f, 0.0015f, 400.0f, 600.0f, 1000.0f, 1e4f}) {
        std::vector<bool> b;
        EXPECT_LE(bild(R, &b), 2) << R;
        int anders = 0, getroffen = 0;
        for (size_t i = 0; i < b.size(); i++) {
            anders += b[i] != eins[i];
            getroffen += b[i];
        }
        EXPECT_LE(anders, 2) << R;
        EXPECT_GT(getroffen, 400) << R;
    }
}
