#include "geometry/cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/sphere.h"
#include "support/geomtest.h"
#include "support/netztest.h"

namespace {

const float H2 = std::sqrt(0.5f);

// Cylinder of radius 1 about the z axis from 0 to 2; double cone with its apex at the origin and
// radius 1 at z = +-1.
class ConeShapes : public ::testing::Test {
protected:
    void SetUp() override {
        zyl.setcone(vector(0, 0, 0), vector(0, 0, 2), 1, 0, 0);
        keg.setcone(vector(0, 0, 0), vector(0, 0, 1), -1, 0, 0);
    }
    cone zyl, keg;
};

}  // namespace

TEST(Cone, Setcone) {
    cone c;
    c.setcone(vector(1, 2, 3), vector(1, 2, 5), 0, 0.5f, 0.25f);
    EXPECT_EQ(c.kegel, 0);
    EXPECT_EQ(c.radius, 0.0001f);  // a zero radius makes a very thin cylinder
    EXPECT_EQ(c.reserve, 0.5f);
    EXPECT_EQ(c.uwinkel, 0.25f);
    EXPECT_EQ(c.laenge, 2);
    expectVec(c.achse, 0, 0, 1);
    expectVec(c.punkta, 1, 2, 3);
    expectVec(c.punktb, 1, 2, 5);
    EXPECT_EQ(c.rquadrat, 0.0001f * 0.0001f);
    EXPECT_EQ(c.lquadrat, 4);

    c.setcone(vector(0, 0, 0), vector(3, 0, 4), -2, 0, 0);
    EXPECT_EQ(c.kegel, 1);
    EXPECT_EQ(c.radius, 2);
    EXPECT_EQ(c.rquadrat, 4);
    EXPECT_EQ(c.laenge, 5);
    EXPECT_EQ(c.lquadrat, 25);
    expectVecNear(c.achse, 0.6f, 0, 0.8f);

    c.setcone(vector(1, 1, 1), vector(1, 1, 1), 3, 0, 0);
    EXPECT_EQ(c.kegel, 0);  // set afresh by every call
    EXPECT_EQ(c.laenge, 0.0001f);
    expectVec(c.achse, 0, 0, 0);
}

TEST_F(ConeShapes, CylinderHits) {
    Hit h = shoot(zyl, vector(-5, 0, 1), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, -1, 0, 1);
    expectVec(h.n1, -1, 0, 0);
    expectVec(h.h2, 1, 0, 1);
    expectVec(h.n2, 1, 0, 0);
    // The surface does not end at the second axis point.
    h = shoot(zyl, vector(-5, 0, 100), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, -1, 0, 100);
    // Parallel to the axis, even inside; behind the origin; beside it.
    EXPECT_FALSE(shoot(zyl, vector(0.5f, 0, -5), vector(0, 0, 1)).ok);
    EXPECT_FALSE(shoot(zyl, vector(5, 0, 1), vector(1, 0, 0)).ok);
    EXPECT_FALSE(shoot(zyl, vector(-5, 1.5f, 1), vector(1, 0, 0)).ok);
}

TEST(Cone, TiltedCylinder) {
    // Axis along (1, 1, 0); the ray crosses it at right angles through the origin.
    cone c;
    c.setcone(vector(0, 0, 0), vector(1, 1, 0), 1, 0, 0);
    Hit h = shoot(c, vector(-5, 5, 0), vector(H2, -H2, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -H2, H2, 0);
    expectVecNear(h.n1, -H2, H2, 0);
    expectVecNear(h.h2, H2, -H2, 0);
    expectVecNear(h.n2, H2, -H2, 0);
    // Axis along x: the degenerate branch of the axis-frame turn.
    c.setcone(vector(0, 0, 0), vector(3, 0, 0), 1, 0, 0);
    h = shoot(c, vector(1, 0, -5), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 1, 0, -1);
    expectVecNear(h.n1, 0, 0, -1);
    expectVecNear(h.h2, 1, 0, 1);
    expectVecNear(h.n2, 0, 0, 1);
}

TEST_F(ConeShapes, DoubleConeHits) {
    Hit h = shoot(keg, vector(-5, 0, 1), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -1, 0, 1);
    expectVecNear(h.n1, -H2, 0, -H2);  // out of the solid: away from the axis and the rim
    expectVecNear(h.h2, 1, 0, 1);
    expectVecNear(h.n2, H2, 0, -H2);

    // Steeper than the slope: through both nappes, the farther point first.
    h = shoot(keg, vector(0.1f, 0, -5), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0.1f, 0, 0.1f);
    expectVecNear(h.n1, H2, 0, -H2);
    expectVecNear(h.h2, 0.1f, 0, -0.1f);
    expectVecNear(h.n2, H2, 0, H2);

    // Parallel to a line of the cone: one crossing, given twice with opposite normals.
    h = shoot(keg, vector(-2, 0, 0), vector(H2, 0, H2));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -1, 0, 1);
    expectVecNear(h.h2, -1, 0, 1);
    expectVecNear(h.n1, -H2, 0, -H2);
    expectVecNear(h.n2, H2, 0, H2);
    // The same crossing behind the origin.
    EXPECT_FALSE(shoot(keg, vector(0, 0, 2), vector(H2, 0, H2)).ok);
    EXPECT_FALSE(shoot(keg, vector(5, 0, 1), vector(1, 0, 0)).ok);
}

TEST_F(ConeShapes, OriginInside) {
    Hit h = shoot(zyl, vector(0, 0, 1), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 1, 0, 1);  // the mirror of the entry at x = -1
    expectVec(h.h2, 1, 0, 1);
    expectVec(h.n2, 1, 0, 0);
    EXPECT_FALSE(shoot(zyl, vector(0, 0, 1), vector(1, 0, 0), true).ok);
    EXPECT_FALSE(shoot(keg, vector(0.1f, 0, 0.5f), vector(1, 0, 0), true).ok);
    EXPECT_TRUE(shoot(keg, vector(0.1f, 0, 0.5f), vector(1, 0, 0), false).ok);
    // Outside the cone at that height (radius 0.5 there), looking across it.
    h = shoot(keg, vector(0.9f, 0, 0.5f), vector(-1, 0, 0), true);
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0.5f, 0, 0.5f);
    expectVecNear(h.h2, -0.5f, 0, 0.5f);
}

TEST_F(ConeShapes, HitIn) {
    struct Case {
        vector origin;
        bool zylinder, kegel;
    } cases[] = {
        {{0, 0, 1}, true, true},
        {{0.5f, 0.5f, 50}, true, true},
        {{0.99f, 0, -7}, true, true},
        {{1, 0, 0.5f}, true, false},        // on the cylinder; outside the cone there
        {{1.00005f, 0, 3}, true, true},     // within 0.0001 of the cylinder
        {{1.01f, 0, 3}, false, true},
        {{0.3f, 0, -0.5f}, true, true},     // the lower nappe
        {{0.6f, 0, -0.5f}, true, false},
        {{0, 0, 0}, true, true},            // the apex
        {{0.01f, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        vector L = zyl.punkta - c.origin;
        rotationVZ(&L, zyl.achse);
        EXPECT_EQ(zyl.hit_in(L), c.zylinder) << c.origin.x << " " << c.origin.y << " " << c.origin.z;
        EXPECT_EQ(keg.hit_in(L), c.kegel) << c.origin.x << " " << c.origin.y << " " << c.origin.z;
    }
}

TEST_F(ConeShapes, BoxAndPoints) {
    vector lo, hi;
    EXPECT_TRUE(zyl.testgrobj(&lo, &hi, vector(-1.01f, -1.01f, -1.01f), vector(1.01f, 1.01f, 3.01f)));
    expectVec(lo, -1.01f, -1.01f, -1.01f);
    expectVec(hi, 1.01f, 1.01f, 3.01f);
    EXPECT_FALSE(zyl.testgrobj(&lo, &hi, vector(-2, -2, -2), vector(2, 2, 3)));

    cone c;
    c.setcone(vector(3, -1, 2), vector(1, 1, 4), -0.99f, 0, 0);  // s = 1
    EXPECT_TRUE(c.testgrobj(&lo, &hi, vector(0, -2, 1), vector(4, 2, 5)));
    expectVecNear(lo, 0, -2, 1);
    expectVecNear(hi, 4, 2, 5);
    expectPoints(c, {{1, 2, -2, 1}, {2, 4, 0, 3}, {3, 0, 0, 3}, {4, 2, 2, 5}}, 5);
}

TEST(Cone, MadeByTypeCode9WithoutMesh) {
    obj* o = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 9, 0);
    cone* c = dynamic_cast<cone*>(o->geometrie);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->radius, 0.0001f);
    EXPECT_EQ(c->uwinkel, 0);
    EXPECT_EQ(c->kegel, 0);
    expectVec(c->punkta, 0, 0, 0);
    expectVec(c->punktb, 0, 0, 0);
    EXPECT_EQ(c->netz, nullptr);
    expectNoMeshHooks(*c);
    delete o;
}

TEST(Cone, MeshHookTakesRadiusAndSpareValue) {
    // Radii 1 and 0.5: rho = 0.75, trunc(3 / 0.785) + 1 = 4 bands of 12 elements.
    pruefeNetzHaken<cone, zylinderpatch>(
        [](cone& c) { c.setcone(vector(0, 0, 0), vector(0, 0, 3), -1, 0.5f, 0); }, 100.0f, 48,
        [](zylinderpatch& n, grobj&) {
            EXPECT_EQ(n.radiusa, 1.0f);
            EXPECT_EQ(n.radiusb, 0.5f);
            EXPECT_EQ(n.hoehe, 3.0f);
        });
}

TEST(Cone, MeshOfZeroLengthAxisEndsWithStatus255) {
    cone c;
    c.setcone(vector(1, 2, 3), vector(1, 2, 3), 1, 0, 0);
    EXPECT_EXIT(c.createpatch(0.1f, 0), ::testing::ExitedWithCode(255),
                "^Fehler: zylinderpatch::fehler\\(char \\*str\\)hoehe=0!\n$");
}

// A reflected ray starts on the surface, rounding may put it a hair inside: leaving outward it
// must not meet the cylinder at its own start.
TEST(Cone, RayLeavingFromItsOwnSurfaceMissesIt) {
    cone c;
    c.setcone(vector(0, -1, 5), vector(0, 1, 5), 1, 0, 0);
    Hit h = shoot(c, vector(0, 0, 0), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, 0, 4);
    for (float innen : {0.0f, 1e-6f, 2e-5f})
        EXPECT_FALSE(shoot(c, vector(0, 0, 4 + innen), vector(0, 0, -1)).ok) << innen;
}

// The double cone's coefficients scale with the squared axis length, the solver's tolerances do
// not: short axes must give the same cone as long ones of the same slope. Apex at the origin, axis
// along y, radius half the axis length (slope 1/2), seen from 5 away: a ray meets the cone where
// the exact quadratic x² + z² = y²/4, in double, has a root ahead, and P1 is the root the first
// coefficient's sign makes first (the farther point when the ray crosses both nappes).
TEST(Cone, ShortAxesGiveTheSameCone) {
    for (float lang : {1.0f, 0.1f, 0.01f, 0.001f}) {
        cone c;
        c.setcone(vector(0, 0, 0), vector(0, lang, 0), -0.5f * lang, 0, 0);
        int falsch = 0, getroffen = 0;
        strahlenraster(vector(0, 0, -5), 1, 0.2f, 0.2f, 40, [&](vector O, vector D) {
            // Negated distances t, with L = apex - O, as the quadric convention has them.
            double Lx = -O.x, Ly = -O.y, Lz = -O.z;
            double a = D.x * D.x + D.z * D.z - 0.25 * D.y * D.y;
            double b = 2 * (D.x * Lx + D.z * Lz - 0.25 * D.y * Ly);
            double q = Lx * Lx + Lz * Lz - 0.25 * Ly * Ly;
            double disk = b * b - 4 * a * q;
            double t1 = disk > 0 ? (std::sqrt(disk) - b) / (2 * a) : 0;
            double t2 = disk > 0 ? (-std::sqrt(disk) - b) / (2 * a) : 0;
            bool soll = disk > 0 && (t1 < 0 || t2 < 0);
            Hit h = shoot(c, O, D);
            getroffen += h.ok;
            if (h.ok != soll || (h.ok && std::fabs(strecke(O, D, h.h1) - std::fabs(t1)) > 1e-4)) falsch++;
        });
        EXPECT_LE(falsch, 2) << lang;
        EXPECT_GT(getroffen, 300) << lang;
    }
}

namespace {

// hit_object as it reads without the early miss: the turn into the axis frame per ray and the
// float quadratic.
bool vollerTest(const cone& k, vector O, vector D, vector* P1, vector* P2) {
    vector L = k.punkta - O, Dd = D;
    rotationVZ(&L, k.achse);
    rotationVZ(&Dd, k.achse);
    float a, b, c;
    if (k.kegel) {
        a = (k.lquadrat * (Dd.x * Dd.x + Dd.y * Dd.y) - k.rquadrat * (Dd.z * Dd.z)) / k.lquadrat;
        b = 2 * (k.lquadrat * (Dd.x * L.x + Dd.y * L.y) - k.rquadrat * Dd.z * L.z) / k.lquadrat;
        c = (k.lquadrat * (L.x * L.x + L.y * L.y) - k.rquadrat * (L.z * L.z)) / k.lquadrat;
    } else {
        a = Dd.x * Dd.x + Dd.y * Dd.y;
        b = 2 * (Dd.x * L.x + Dd.y * L.y);
        c = L.x * L.x + L.y * L.y - k.rquadrat;
    }
    float t1 = 0, t2 = 0;
    int n = solve_quad(a, b, c, &t1, &t2);
    if (n == 0 || (t1 > -SELBST && (n == 1 || t2 > -SELBST))) return false;
    *P1 = O + std::fabs(t1) * D;
    *P2 = n == 2 ? O + std::fabs(t2) * D : *P1;
    return true;
}

}  // namespace

// The early miss answers only for lines the full solve misses too: lines grazing the surface
// by little, nearly along the axis, from far off, about axes along x and nearly so, for
// cylinders and double cones of every size.
TEST(Cone, EarlyMissAgreesWithTheFullSolve) {
    std::mt19937 zufall(4711);
    auto gleich = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(zufall); };
    auto richtung = [&]() {
        vector v(float(gleich(-1, 1)), float(gleich(-1, 1)), float(gleich(-1, 1)));
        return abs(v) > 0.01f ? unit(v) : vector(0, 0, 1);
    };
    const float abstaende[] = {0, 1e-7f, -1e-7f, 1e-5f, -1e-5f, 1e-3f, -1e-3f, 0.1f, 3};
    int treffer = 0, fehl = 0;
    for (int i = 0; i < 40000; i++) {
        vector achse = i % 5 == 0 ? vector(i % 2 ? -1 : 1, 0, 0)
                       : i % 5 == 1 ? unit(vector(1, float(gleich(-1e-6, 1e-6)), float(gleich(-1e-6, 1e-6))))
                                    : richtung();
        float lang = float(std::pow(10.0, gleich(-2, 3)));
        float r = float(std::pow(10.0, gleich(-3, 3)));
        vector A = float(std::pow(10.0, gleich(-1, 4))) * richtung();
        bool kegel = i % 2 == 0;
        cone k;
        k.setcone(A, A + lang * achse, kegel ? -r : r, 0, 0);
        // A point on the surface, moved off it across the axis, and a line through it.
        float h = float(gleich(-2, 2)) * lang;
        vector quer = unit(cross(k.achse, richtung()));
        float rh = kegel ? r * std::fabs(h) / k.laenge : r;
        vector X = A + h * k.achse + (rh * (1 + abstaende[i % 9]) + abstaende[(i / 9) % 9]) * quer;
        vector D;
        switch (i / 81 % 3) {
        case 0: D = richtung(); break;
        case 1: D = unit(k.achse + float(std::pow(10.0, gleich(-7, -1))) * richtung()); break;
        default: D = unit(cross(quer, k.achse) + float(gleich(-1e-3, 1e-3)) * richtung()); break;
        }
        vector O = X - float(std::pow(10.0, gleich(-1, 4))) * D;
        vector P1, N1, P2, N2, R1, R2;
        bool voll = vollerTest(k, O, D, &R1, &R2);
        bool ist = k.hit_object(O, D, false, &P1, &N1, &P2, &N2);
        ASSERT_EQ(ist, voll) << i;
        if (voll) {
            EXPECT_TRUE(P1.x == R1.x && P1.y == R1.y && P1.z == R1.z && P2.x == R2.x &&
                        P2.y == R2.y && P2.z == R2.z)
                << i;
            treffer++;
        } else {
            fehl++;
        }
    }
    EXPECT_GT(treffer, 4000);
    EXPECT_GT(fehl, 4000);
}
