#include "geometry/elipsoid.h"
#include "geometry/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "support/geomtest.h"
#include "support/netztest.h"

namespace {

const float W2 = std::sqrt(2.0f);
const float H2 = std::sqrt(0.5f);

struct Ellip : elipsoid {
    Ellip(vector m, vector r, vector w = vector(0, 0, 0)) {
        mitte = m;
        radien = r;
        drehung = w;
    }
};

}  // namespace

TEST(Elipsoid, SetelipTakesCentreAnglesRadiiAndPrintsThem) {
    elipsoid e;
    testing::internal::CaptureStdout();
    e.setelip(vector(1, 2.5f, -3), vector(0, 0.5f, 0.25f), vector(3, 1, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ellip gesetzt m=1 2.5 -3 r=3 1 2 w=0 0.5 0.25\n");
    expectVec(e.mitte, 1, 2.5f, -3);
    expectVec(e.drehung, 0, 0.5f, 0.25f);
    expectVec(e.radien, 3, 1, 2);
}

TEST(Elipsoid, UnitRayEntersAndLeaves) {
    Ellip e(vector(0, 0, 0), vector(1, 1, 1));
    Hit h = shoot(e, vector(0, 0, -5), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0, 0, -1);
    expectVec(h.n1, 0, 0, -1);
    expectVec(h.h2, 0, 0, 1);
    expectVec(h.n2, 0, 0, 1);
    EXPECT_TRUE(shoot(e, vector(0, 0, -5), vector(0, 0, 1), true).ok);  // origin outside
    // Behind the origin, and touching the plane z = 1 in one point.
    EXPECT_FALSE(shoot(e, vector(0, 0, 5), vector(0, 0, 1)).ok);
    EXPECT_FALSE(shoot(e, vector(-5, 0, 1), vector(1, 0, 0)).ok);
    EXPECT_FALSE(shoot(e, vector(-5, 0, 1.5f), vector(1, 0, 0)).ok);
}

TEST(Elipsoid, NormalIsOffsetPlusGradient) {
    // Radii (2, 1, 1): the chord at y = sqrt(1/2) runs from x = sqrt(2) to x = -sqrt(2). The
    // offset plus the gradient term, (sqrt2 + sqrt(1/2), sqrt(1/2) + sqrt2), points at 45 degrees,
    // not along the bare gradient (sqrt2/4, sqrt(1/2)).
    Ellip e(vector(0, 0, 0), vector(2, 1, 1));
    Hit h = shoot(e, vector(5, H2, 0), vector(-1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, W2, H2, 0);
    expectVecNear(h.n1, H2, H2, 0);
    expectVecNear(h.h2, -W2, H2, 0);
    expectVecNear(h.n2, -H2, H2, 0);
}

TEST(Elipsoid, TurnedAxes) {
    // Turned by 90 degrees about z the long axis lies along y: y^2/4 + x^2 + z^2 = 1. The normal
    // is formed in the own axes and turned back.
    Ellip e(vector(0, 0, 0), vector(2, 1, 1), vector(0, 0, 1.5707964f));
    Hit h = shoot(e, vector(0, -5, 0), vector(0, 1, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, -2, 0);
    expectVecNear(h.n1, 0, -1, 0);
    expectVecNear(h.h2, 0, 2, 0);
    h = shoot(e, vector(-5, -W2, 0), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -H2, -W2, 0);
    expectVecNear(h.n1, -H2, -H2, 0);
    expectVecNear(h.h2, H2, -W2, 0);
    expectVecNear(h.n2, H2, -H2, 0);
    // Off centre: the same ray moved with the centre.
    Ellip f(vector(10, 20, 30), vector(2, 1, 1), vector(0, 0, 1.5707964f));
    h = shoot(f, vector(5, 20 - W2, 30), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 10 - H2, 20 - W2, 30, 1e-4f);
    expectVecNear(h.n1, -H2, -H2, 0, 1e-4f);
}

TEST(Elipsoid, OriginInside) {
    Ellip e(vector(0, 0, 0), vector(1, 1, 1));
    EXPECT_FALSE(shoot(e, vector(0.5f, 0, 0), vector(1, 0, 0), true).ok);
    Hit h = shoot(e, vector(0.5f, 0, 0), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    // P1 lies as far ahead as the entry at x = -1 lies behind.
    expectVec(h.h1, 2, 0, 0);
    expectVec(h.n1, 1, 0, 0);
    expectVec(h.h2, 1, 0, 0);
    expectVec(h.n2, 1, 0, 0);
}

TEST(Elipsoid, HitIn) {
    Ellip e(vector(0, 0, 0), vector(2, 1, 3));
    float A = 4, B = 1, C = 9;
    struct Case {
        vector origin;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, true},      // at the centre: no root, read as inside
        {{1.9f, 0, 0}, true},
        {{2, 0, 0}, true},      // on the surface
        {{0, -1, 0}, true},
        {{0, 0, 2.9f}, true},
        {{2.01f, 0, 0}, false},
        {{0, 0, 3.01f}, false},
        {{1.8f, 0.8f, 0}, false},  // inside the box, outside the ellipsoid
        {{-40, 7, 3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(e.hit_in(e.mitte - c.origin, A, B, C), c.inside) << c.origin.x << " " << c.origin.y << " " << c.origin.z;
}

TEST(Elipsoid, BoxAndPoints) {
    Ellip e(vector(1, 1, 1), vector(3, 1, 2));
    vector lo, hi;
    EXPECT_TRUE(e.testgrobj(&lo, &hi, vector(-2, -2, -2), vector(4, 4, 4)));
    expectVec(lo, -2, -2, -2);
    expectVec(hi, 4, 4, 4);
    EXPECT_FALSE(e.testgrobj(&lo, &hi, vector(-2, -2, -2), vector(3.9f, 4, 4)));
    EXPECT_FALSE(e.testgrobj(&lo, &hi, vector(-2, -1.9f, -2), vector(4, 4, 4)));

    // Largest radius 2.99 plus 0.01.
    Ellip f(vector(1, 2, 3), vector(1, 2.99f, 0.5f));
    expectPoints(f, {{1, 1, 2, 3}, {2, 1, 2, 6}, {4, 4, 2, 3}, {8, 4, 5, 6}, {11, -2, 2, 3}, {15, -2, -1, 0}}, 16);
}

TEST(Elipsoid, MadeByTypeCode8WithoutMesh) {
    obj* o = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 8, 0);
    elipsoid* e = dynamic_cast<elipsoid*>(o->geometrie);
    ASSERT_NE(e, nullptr);
    expectVec(e->radien, 0, 0, 0);
    expectVec(e->mitte, 0, 0, 0);
    expectVec(e->drehung, 0, 0, 0);
    EXPECT_EQ(e->netz, nullptr);
    expectNoMeshHooks(*e);
    delete o;
}

TEST(Elipsoid, MeshHookMeshesTheTurnedBody) {
    pruefeNetzHaken<elipsoid, ellippatch>(
        [](elipsoid& e) {
            e.mitte = vector(1, 0, 0);
            e.radien = vector(2, 1, 1);
            e.drehung = vector(0, 0.5f, 0);
        },
        10.0f, 264, [](ellippatch& n, grobj&) {
            expectVec(n.radien, 2, 1, 1);
            expectVec(n.drehung, 0, 0.5f, 0);
            expectVec(n.punkte->punkt, 1, 1, 0);  // the upper pole
        });
}

// The turns are worked out once per angles: an ellipsoid turned after it was hit answers as
// one made with the new angles. A quarter turn about z lays the long axis along y.
TEST(Elipsoid, HitsFollowAChangedTurn) {
    Ellip e(vector(0, 0, 0), vector(3, 1, 1));
    Hit h = shoot(e, vector(-10, 0, 0), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, -3, 0, 0);
    e.drehung = vector(0, 0, float(M_PI / 2));
    Ellip neu(vector(0, 0, 0), vector(3, 1, 1), e.drehung);
    for (vector D : {vector(1, 0, 0), vector(1, 0.1f, 0.05f)}) {
        Hit a = shoot(e, vector(-10, 0, 0), D), b = shoot(neu, vector(-10, 0, 0), D);
        ASSERT_TRUE(a.ok && b.ok);
        for (const auto& v : {std::make_pair(a.h1, b.h1), std::make_pair(a.n1, b.n1),
                              std::make_pair(a.h2, b.h2), std::make_pair(a.n2, b.n2)})
            EXPECT_EQ(std::memcmp(&v.first, &v.second, sizeof(vector)), 0);
    }
    expectVecNear(shoot(e, vector(-10, 0, 0), vector(1, 0, 0)).h1, -1, 0, 0);
}

// A reflected ray starts on the surface, rounding may put it a hair inside: leaving outward it
// must not meet the ellipsoid at its own start.
TEST(Elipsoid, RayLeavingFromItsOwnSurfaceMissesIt) {
    elipsoid e;
    e.setelip(vector(0, 0, 5), vector(0, 0, 0), vector(1.5f, 1, 1));
    Hit h = shoot(e, vector(0, 0, 0), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, 0, 4);
    for (float innen : {0.0f, 1e-6f, 2e-5f})
        EXPECT_FALSE(shoot(e, vector(0, 0, 4 + innen), vector(0, 0, -1)).ok) << innen;
}

// As for the sphere, the margin that keeps a secondary ray off its own start grows with the size:
// rays reflected about the true normal of an opaque ellipsoid, rays entering a transparent one.
TEST(Elipsoid, SecondaryRaysDoNotMeetTheEllipsoidAgainAtAnySize) {
    struct Koerper {
        float r;
        vector form;  // radii in units of r
    } koerper[] = {{1, {1, 1, 1}},        {100, {1, 1, 1}},       {1000, {1, 1, 1}},
                   {1, {1, 0.7f, 0.5f}}, {100, {1, 0.7f, 0.5f}}, {1000, {1, 0.7f, 0.5f}}};
    for (const Koerper& k : koerper) {
        vector c(0, k.r, 0), rad = k.r * k.form, eye(0.3f * k.r, 1.6f * k.r, -3.2f * k.r);
        Ellip e(c, rad);
        auto spiegel = [&](vector P, vector D) {
            vector v = P - c;
            return gespiegelt(D, unit(vector(v.x / (rad.x * rad.x), v.y / (rad.y * rad.y), v.z / (rad.z * rad.z))));
        };
        EXPECT_EQ(wiedertreffer(e, eye, c, k.r, 40, false, spiegel), 0) << k.r << " " << k.form.y;
        EXPECT_EQ(wiedertreffer(e, eye, c, k.r, 40, true, [](vector, vector D) { return D; }), 0)
            << k.r << " " << k.form.y;
    }
}

// The quadric's coefficients grow with the radii to the fourth and sixth power; the solver's
// tolerances are absolute. A round ellipsoid must still be the sphere of its radius, however small
// or large, and a needle as thick as it is.
// A ray that does not leave the ellipsoid sees it from as close as the fixed margin: straight
// down from h above the top of a flat disc of radius 1000 (half as thick as 0.05) and of a round
// transparent one, the hit lies h ahead. The wider margin of a large body's own rays hid both.
TEST(Elipsoid, RaysNotLeavingTheEllipsoidSeeItFromCloseBy) {
    struct Fall {
        vector radien;
        float h;
        bool transp;
    } faelle[] = {{{1000, 0.02f, 1000}, 0.05f, false},
                  {{1000, 0.02f, 1000}, 0.01f, false},
                  {{1000, 1000, 1000}, 0.05f, true},
                  {{1e-5f, 2e-6f, 1e-5f}, 5e-5f, false}};
    for (const Fall& f : faelle) {
        Ellip e(vector(0, 0, 0), f.radien);
        Hit h = shoot(e, vector(0, f.radien.y + f.h, 0), vector(0, -1, 0), f.transp);
        ASSERT_TRUE(h.ok) << f.radien.x << " " << f.radien.y << " from " << f.h;
        EXPECT_NEAR(h.h1.y, f.radien.y, 1e-3 * f.h + 1e-7 * f.radien.y) << f.radien.y << " from " << f.h;
    }
}

TEST(Elipsoid, SmallAndLargeRoundEllipsoidsAreTheSphere) {
    Ellip klein(vector(0, 0, 0), vector(0.01f, 0.01f, 0.01f));
    Hit h = shoot(klein, vector(0, 0, -0.05f), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVecNear(h.h1, 0, 0, -0.01f, 1e-7f);
    expectVecNear(h.n1, 0, 0, -1);
    expectVecNear(h.h2, 0, 0, 0.01f, 1e-7f);

    struct Ansicht {
        float radius, abstand;
    } ansichten[] = {{0.01f, 0.05f}, {0.01f, 0.5f}, {0.1f, 5}, {0.13f, 5}, {0.15f, 5}, {1, 5}, {100, 500}};
    for (const Ansicht& v : ansichten) {
        float q = v.radius;
        Ellip e(vector(0, 0, 0), vector(q, q, q));
        sphere s(vector(0, 0, 0), q);
        int ellipse = 0, kugel = 0, anders = 0, falsch = 0;
        float w = 1.3f * q / v.abstand;
        strahlenraster(vector(0, 0, -v.abstand), 1, w, w, 40, [&](vector O, vector D) {
            bool he = shoot(e, O, D).ok, hs = shoot(s, O, D).ok;
            // Exact: the line passes the centre closer than the radius.
            double l = -strecke(O, D, vector(0, 0, 0));
            double d2 = double(O.x) * O.x + double(O.y) * O.y + double(O.z) * O.z - l * l;
            ellipse += he;
            kugel += hs;
            anders += he != hs;
            falsch += he != (d2 < double(q) * q);
        });
        EXPECT_EQ(anders, 0) << q << " from " << v.abstand;
        EXPECT_LE(falsch, 2) << q << " from " << v.abstand;
        EXPECT_GT(ellipse, 700) << q << " from " << v.abstand;
    }
}

TEST(Elipsoid, NeedleIsAsThickAsItsRadii) {
    // Radii (1, 0.05, 0.05) seen from 5 across its length: a ray hits exactly where the exact
    // quadratic, in double, has two roots ahead.
    Ellip e(vector(0, 0, 0), vector(1, 0.05f, 0.05f));
    int falsch = 0, getroffen = 0;
    strahlenraster(vector(0, 0, -5), 1, 0.24f, 0.012f, 40, [&](vector O, vector D) {
        double a = D.x * D.x + (D.y * D.y + D.z * D.z) / 0.0025;
        double b = 2 * (O.x * D.x + (O.y * D.y + O.z * D.z) / 0.0025);
        double c = O.x * O.x + (O.y * O.y + O.z * O.z) / 0.0025 - 1;
        bool soll = b * b - 4 * a * c > 0 && b < 0;
        bool ist = shoot(e, O, D).ok;
        getroffen += ist;
        falsch += ist != soll;
    });
    EXPECT_LE(falsch, 2);
    EXPECT_GT(getroffen, 500);
}

// Flat ellipsoids and needles: formed in scene units, the equation lost the small radius against
// the large terms. A ray aimed at a known surface point meets it there.
TEST(Elipsoid, FlatEllipsoidsAndNeedlesAreMetAtTheirSurface) {
    struct Fall {
        vector radien, O, X;  // X on the surface, seen from O
    } faelle[] = {
        {{1, 1, 0.01f}, {0, 0, -40}, {0.6f, 0, -0.008f}},
        {{1, 1, 0.01f}, {30, 10, -40}, {0, 0.8f, -0.006f}},
        {{1, 1, 0.001f}, {0, 3, -4}, {0.168f, 0.576f, -0.0008f}},
        {{1, 0.02f, 0.02f}, {0, 0, -40}, {0.6f, 0, -0.016f}},
        {{1, 0.001f, 0.001f}, {0.5f, -10, 0}, {0.5f, -0.00086602540f, 0}},
        {{1000, 1000, 1}, {0, 0, -40000}, {600, 0, -0.8f}},
        {{1e-3f, 1e-3f, 1e-6f}, {0, 0, -0.04f}, {0.6e-3f, 0, -0.8e-6f}},
    };
    for (const Fall& f : faelle) {
        Ellip e(vector(0, 0, 0), f.radien);
        vector D = unit(f.X - f.O);
        Hit h = shoot(e, f.O, D);
        ASSERT_TRUE(h.ok) << f.radien.z << " " << f.X.x;
        double soll = strecke(f.O, D, f.X), ist = strecke(f.O, D, h.h1);
        EXPECT_NEAR(ist, soll, 1e-6 * std::fabs(soll)) << f.radien.z << " " << f.X.x;
    }
}

// Pictures of flat, needle-thin and ordinary ellipsoids against the exact shape, ray by ray. The
// view spans 1.4 times the largest radius across and h times it up and down.
TEST(Elipsoid, PicturesMatchTheExactShapeForEveryRatio) {
    struct Ansicht {
        vector radien, drehung;
        float abstand, h;
    } ansichten[] = {
        {{1, 1, 0.01f}, {0.6f, 0.3f, 0.2f}, 40, 1.4f},
        {{1, 1, 0.003f}, {0.6f, 0.3f, 0.2f}, 4, 1.4f},
        {{1, 1, 0.03f}, {0.6f, 0.3f, 0.2f}, 40, 1.4f},
        {{1, 1, 0.001f}, {0.6f, 0.3f, 0.2f}, 40, 1.4f},
        {{1, 1, 0.2f}, {0.6f, 0.3f, 0.2f}, 40, 1.4f},
        {{2, 1, 1}, {0.6f, 0.3f, 0.2f}, 40, 1.4f},
        {{1000, 1000, 10}, {0.6f, 0.3f, 0.2f}, 4e4f, 1.4f},
        {{1e-3f, 1e-3f, 1e-5f}, {0.6f, 0.3f, 0.2f}, 0.04f, 1.4f},
        {{1, 0.02f, 0.02f}, {0, 0.3f, 0}, 40, 0.03f},
        {{1, 0.001f, 0.001f}, {0, 0.3f, 0}, 10, 0.0015f},
    };
    for (const Ansicht& v : ansichten) {
        Ellip e(vector(0, 0, 0), v.radien, v.drehung);
        float g = std::max(v.radien.x, std::max(v.radien.y, v.radien.z));
        int falsch = 0, getroffen = 0;
        strahlenraster(vector(0, 0, -v.abstand), 1, 1.4f * g / v.abstand, v.h * g / v.abstand, 64,
                       [&](vector O, vector D) {
                           // Exact, in double: in the unit-sphere coordinates of the ellipsoid the
                           // line passes the centre closer than 1, ahead of the eye.
                           double q[3] = {O.x, O.y, O.z}, d[3] = {D.x, D.y, D.z};
                           const double w[3] = {v.drehung.x, v.drehung.y, v.drehung.z};
                           for (double* p : {q, d}) {
                               double c = std::cos(w[0]), s = std::sin(w[0]);
                               double x = p[0], y = c * p[1] - s * p[2], z = s * p[1] + c * p[2];
                               c = std::cos(w[1]), s = std::sin(w[1]);
                               p[0] = c * x + s * z, p[1] = y, p[2] = c * z - s * x;
                               c = std::cos(w[2]), s = std::sin(w[2]);
                               x = p[0], y = p[1];
                               p[0] = c * x - s * y, p[1] = s * x + c * y;
                           }
                           const double r[3] = {v.radien.x, v.radien.y, v.radien.z};
                           double qv = 0, vv = 0, qq = 0;
                           for (int i = 0; i < 3; i++) {
                               qv += q[i] * d[i] / (r[i] * r[i]);
                               vv += d[i] * d[i] / (r[i] * r[i]);
                               qq += q[i] * q[i] / (r[i] * r[i]);
                           }
                           bool soll = qq - qv * qv / vv < 1 && qv < 0;
                           bool ist = shoot(e, O, D).ok;
                           getroffen += ist;
                           falsch += ist != soll;
                       });
        EXPECT_LE(falsch, 1) << v.radien.x << " " << v.radien.y << " " << v.radien.z << " from " << v.abstand;
        EXPECT_GT(getroffen, 400) << v.radien.x << " " << v.radien.y << " " << v.radien.z << " from " << v.abstand;
    }
}
