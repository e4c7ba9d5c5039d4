// Spotlights: the cone about the axis, then the lamp's light.
#include <gtest/gtest.h>

#include <cmath>

#include "render/lamp.h"
#include "support/szene.h"

namespace {

class Strahler : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        kugel_ = einheitskugel(0.5f, 0.25f);
        s = new spot;
        s->ort = vector(0, 0, -5);
        s->farbe = color(1, 1, 1);
        s->staerke = 4;
        s->achse = vector(0, 0, 2);  // not of unit length
        w->strahler = s;
    }
    // P = (0.6, 0, -0.8) seen along its normal: the light comes in at atan(0.6/4.2) = 0.1419
    // off the axis; -L.N = 0.7071, N.H = cos 22.5 deg, distance sqrt 18.
    color seitlich() {
        vector n(0.6f, 0, -0.8f);
        return s->get_color(n, -n, n, kugel_);
    }
    obj* kugel_ = nullptr;
    spot* s = nullptr;
};

TEST_F(Strahler, PointOnTheAxisGetsTheLampLight) {
    color c = s->get_color(vector(0, 0, -1), vector(0, 0, 1), vector(0, 0, -1), kugel_);
    expectFarbe(c, 0.375f, 0.375f, 0.375f);
}

TEST_F(Strahler, PointOutsideTheConeIsBlack) {
    s->winkel = 0.1f;
    expectFarbe(seitlich(), 0, 0, 0);
    s->winkel = 0.2f;
    expectFarbe(seitlich(), 0.2802278f, 0.2802278f, 0.2802278f);
}

TEST_F(Strahler, ZeroAxisTakesEveryPointAsInside) {
    s->achse = vector(0, 0, 0);
    expectFarbe(seitlich(), 0.2802278f, 0.2802278f, 0.2802278f);
}

TEST_F(Strahler, ConeAngle) {
    EXPECT_FLOAT_EQ(kegelwinkel(vector(0, 0, 1), vector(0, 0, 3)), 0);
    EXPECT_NEAR(kegelwinkel(vector(1, 0, 0), vector(0, 0, 3)), 1.5707964f, 1e-6);
    // Opposite directions give pi; too short an axis gives 0.
    EXPECT_NEAR(kegelwinkel(vector(0, 0, -1), vector(0, 0, 3)), 3.1415927f, 1e-6);
    EXPECT_EQ(kegelwinkel(vector(0, 0, 1), vector(0, 0, 1e-6f)), 0);
}

// The test of many directions against one cone decides as the angle does, also for directions
// a float step or two off the edge, and for cones of no, negative, straight, wider and undefined
// angles.
TEST_F(Strahler, ConeTestDecidesAsTheAngle) {
    const float winkel[] = {0, 1e-7f, 1e-3f, 0.1f, 0.7853982f, 1.5707964f, 3.1415925f, 3.1415927f,
                            -0.5f, 4, 7, NAN, INFINITY};
    const vector achse(0.3f, -0.2f, 2);
    const vector q = unit(cross(achse, vector(1, 0, 0)));
    long gleich = 0, nah = 0;
    for (float w : winkel) {
        const kegeltest k(w);
        for (int i = 0; i <= 4000; i++) {
            // Around the edge at w, within a few float steps, and all over.
            double t = i < 2000 ? static_cast<double>(w) + (i - 1000) * 2e-7 * (std::fabs(w) + 1e-3)
                                : (i - 2000) * 3.1416 / 2000;
            vector L = unit(achse) * static_cast<float>(std::cos(t)) + q * static_cast<float>(std::sin(t));
            L = L * (0.5f + static_cast<float>(i % 7));
            bool soll = kegelwinkel(L, achse) > w;
            EXPECT_EQ(k.ausserhalb(L, achse), soll) << "angle " << w << " direction " << i;
            gleich++;
            nah += i < 2000 && std::fabs(kegelwinkel(L, achse) - w) < 1e-5f;
        }
        EXPECT_EQ(k.ausserhalb(vector(0, 0, 1), vector(0, 0, 1e-6f)), 0 > w);
    }
    EXPECT_GT(nah, 2000);
}

}  // namespace
