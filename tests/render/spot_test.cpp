// Spotlights: the cone about the axis, then the lamp's light.
#include <gtest/gtest.h>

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

}  // namespace
