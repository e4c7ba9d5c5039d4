#include "geometry/wave.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/obj.h"

namespace {

const float HALBPI = 1.5707964f;

void expectNear(vector v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6);
    EXPECT_NEAR(v.y, y, 1e-6);
    EXPECT_NEAR(v.z, z, 1e-6);
}

void expectSame(vector v, vector w) {
    EXPECT_EQ(v.x, w.x);
    EXPECT_EQ(v.y, w.y);
    EXPECT_EQ(v.z, w.z);
}

// Tilts (0, 1, 0) at p by a single ripple at the origin with frequency pi/2 and amplitude 1.
vector tilt(vector p, float radius, float teiler) {
    wave w(1);
    w.setwave(vector(0, 0, 0), HALBPI, 1, radius, teiler);
    vector v(0, 1, 0);
    w.getnorm(&v, p);
    return v;
}

}  // namespace

TEST(Wave, SetwaveAppendsInOrder) {
    wave w(7);
    EXPECT_EQ(w.erste, nullptr);
    w.setwave(vector(1, 0, 0), 1, 2, 3, 4);
    w.setwave(vector(2, 0, 0), 5, 6, 7, 8);
    ASSERT_NE(w.erste, nullptr);
    EXPECT_EQ(w.erste->mitte.x, 1);
    EXPECT_EQ(w.erste->teiler, 4);
    EXPECT_EQ(w.erste->naechst, w.letzte);
    EXPECT_EQ(w.letzte->frequenz, 5);
    EXPECT_EQ(w.letzte->amplitude, 6);
    EXPECT_EQ(w.letzte->radius, 7);
    EXPECT_EQ(w.letzte->naechst, nullptr);
}

TEST(Wave, NoRipplesLeaveDirection) {
    wave w(1);
    vector v(0.1f, 0.2f, 0.3f);
    w.getnorm(&v, vector(1, 1, 1));
    expectSame(v, vector(0.1f, 0.2f, 0.3f));
}

TEST(Wave, QuarterTurnAboutHitPoint) {
    // d = 1: damping(0, 2, 1) = 1, sin(pi/2) = 1, tilt pi/2 along e = (1, 0, 0): a turn about
    // the x axis through p = (1, 0, 0).
    expectNear(tilt(vector(1, 0, 0), 2, 0), 0, 0, 1);
    // A divisor of 2 halves the tilt; a negative one does not divide.
    expectNear(tilt(vector(1, 0, 0), 2, 2), 0, std::sqrt(0.5f), std::sqrt(0.5f));
    expectNear(tilt(vector(1, 0, 0), 2, -3), 0, 0, 1);
    // A radius below 0.0063 damps nothing, at any distance.
    expectNear(tilt(vector(1, 0, 0), 0.005f, 0), 0, 0, 1);
}

TEST(Wave, NoTiltNearCentreAtRadiusOrAtSineZero) {
    expectSame(tilt(vector(0.002f, 0, 0), 2, 0), vector(0, 1, 0));  // closer than 0.00316
    expectSame(tilt(vector(0, 0, 2), 2, 0), vector(0, 1, 0));       // at the radius
    wave w(1);
    w.setwave(vector(0, 0, 0), 3.1415927f, 1, 10, 0);  // sin(pi * 1) is nearly 0
    vector v(0, 1, 0);
    w.getnorm(&v, vector(0, 0, 1));
    expectNear(v, 0, 1, 0);
}

TEST(Wave, SineArgumentIsSinglePrecisionProduct) {
    // d = 3, frequency 1000.0833f: the float product 3 * 1000.0833f rounds to 3000.25 (the exact
    // product is 3000.24994), so the tilt is sin(3000.25) * pi/2 with damping(0, 6, 3) = 1; it
    // turns (0, 0, 1) about the x axis through p.
    ASSERT_EQ(3.0f * 1000.0833f, 3000.25f);
    ASSERT_EQ(damping(0, 6, 3), 1.0f);
    wave w(1);
    w.setwave(vector(0, 0, 0), 1000.0833f, 1, 6, 0);
    vector v(0, 0, 1);
    w.getnorm(&v, vector(3, 0, 0));
    float a = static_cast<float>(std::sin(3000.25) * 1.5707963267948966);
    EXPECT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.y, -static_cast<float>(std::sin(static_cast<double>(a))));
    EXPECT_FLOAT_EQ(v.z, static_cast<float>(std::cos(static_cast<double>(a))));
}

TEST(Wave, RipplesApplyInCallOrder) {
    // Ripple A at the origin turns about x through p, ripple B at (1, -1, 0) about y through p.
    vector p(1, 0, 0);
    wave ab(1), ba(2);
    ab.setwave(vector(0, 0, 0), HALBPI, 1, 2, 0);
    ab.setwave(vector(1, -1, 0), HALBPI, 1, 2, 0);
    ba.setwave(vector(1, -1, 0), HALBPI, 1, 2, 0);
    ba.setwave(vector(0, 0, 0), HALBPI, 1, 2, 0);
    vector v(0, 1, 0), u(0, 1, 0);
    ab.getnorm(&v, p);
    ba.getnorm(&u, p);
    expectNear(v, 2, 0, 1);
    expectNear(u, 1, -1, 1);
}

TEST(Wave, ObjectPassesDirectionToItsWave) {
    wave w(1);
    w.setwave(vector(0, 0, 0), HALBPI, 1, 2, 0);
    cover k;
    k.wellen = &w;
    obj o(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, &k, 1, 0);
    vector v(0, 1, 0);
    o.calc_wave(&v, vector(1, 0, 0), vector(1, 0, 0));
    expectNear(v, 0, 0, 1);
}

TEST(Wave, LongListsAreFreed) {
    wave* kopf = new wave(1);
    wave* w = kopf;
    for (int i = 0; i < 100000; i++) {
        w->setwave(vector(0, 0, 0), 1, 1, 1, 1);
        w->naechst = new wave(2);
        w = w->naechst;
    }
    for (int i = 0; i < 100000; i++) w->setwave(vector(0, 0, 0), 1, 1, 1, 1);
    delete kopf;
}
