// Background: fog, the zenith gradient, the ground quadrilateral and the sky dome.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/gif.h"
#include "geometry/muster.h"
#include "support/szene.h"

namespace {

// A 4 x 4 image whose pixel (row, column) has the palette index 4 * row + column; palette
// entry i is (i/16, 0.5, 1 - i/16), so a blend with weight 1 shows which pixel was read.
void bild(texture* t, float mischung) {
    t->breite = 4;
    t->hoehe = 4;
    t->bildpunkte = new unsigned char[16];
    for (int i = 0; i < 16; i++) {
        t->bildpunkte[i] = static_cast<unsigned char>(i);
        t->palette[i] = color(i / 16.0f, 0.5f, 1 - i / 16.0f);
    }
    t->mischung = mischung;
}

color pixelfarbe(int zeile, int spalte) {
    int i = 4 * zeile + spalte;
    return color(i / 16.0f, 0.5f, 1 - i / 16.0f);
}

class Hintergrund : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        w->blick = vector(0, 0, 1);
        c = color(0.2f, 0.4f, 0.6f);
    }
    color bg(vector D) {
        color out = roh(7, 7, 7);
        pray.bckgrnd(&out, c, D);
        return out;
    }
    void himmel() {
        w->himmelan = true;
        w->himmelkugel.setsphere(vector(0, 0, 0), 10, 0, 0);
    }
    void boden() {
        w->bodenan = true;
        w->boden.setvector(0, vector(-10, -10, -10));
        w->boden.setvector(1, vector(10, -10, -10));
        w->boden.setvector(2, vector(10, 0, 10));
        w->boden.setvector(3, vector(-10, 0, 10));
    }
    color c;
    texture himmeltex, bodentex;
};

TEST_F(Hintergrund, FogCoversEverything) {
    himmel();
    w->nebel = 0.5f;
    expectFarbe(bg(vector(0, 1, 0)), 0.9f, 0.9f, 0.9f);
    // 0.0001 read as float is not above 0.0001: no fog.
    w->nebel = 0.0001f;
    expectFarbe(bg(vector(0, 0, 1)), 0.2f, 0.4f, 0.6f);
}

TEST_F(Hintergrund, ZenithGradient) {
    w->ambient = color(0.1f, 0.2f, 0.3f);
    // Horizon: c (ambient + 1); straight down: c (ambient + 0.5); straight up:
    // c (ambient + pi/2), blue saturating.
    expectFarbe(bg(vector(0, 0, 1)), 0.22f, 0.48f, 0.78f);
    expectFarbe(bg(vector(0, -1, 0)), 0.12f, 0.28f, 0.48f);
    expectFarbe(bg(vector(0, 1, 0)), 0.3341593f, 0.7083186f, 1);
    // The gradient follows the view frame: looking along +x, +x is the horizon.
    w->blick = vector(1, 0, 0);
    expectFarbe(bg(vector(1, 0, 0)), 0.22f, 0.48f, 0.78f);
}

TEST_F(Hintergrund, JustBelowStraightUpSaturates) {
    // y = the largest float below 1: acos gives 3.4527e-4, k about 4549.5.
    c = color(0.001f, 0, 0.0001f);
    color out = bg(vector(0, std::nextafter(1.0f, 0.0f), 0));
    EXPECT_EQ(out.r, 1);
    EXPECT_EQ(out.g, 0);
    EXPECT_NEAR(out.b, 0.45495f, 1e-3);
}

TEST_F(Hintergrund, SkyDomeTexture) {
    himmel();
    bild(&himmeltex, 0.5f);
    w->himmeltex = &himmeltex;
    // Along the view direction: dome point (0, 0, 10), unit (0, 0, 1): column trunc(2.5) = 2,
    // row 4 - 1 - trunc(2.5) = 1. Half the horizon colour c, half the pixel.
    color p = pixelfarbe(1, 2);
    expectFarbe(bg(vector(0, 0, 1)), 0.1f + 0.5f * p.r, 0.2f + 0.5f * p.g, 0.3f + 0.5f * p.b);
    // Straight up: unit (0, 1, 0) gives row -1, read as the top row 0; the base is c * pi/2.
    p = pixelfarbe(0, 2);
    expectFarbe(bg(vector(0, 1, 0)), 0.1570796f + 0.5f * p.r, 0.3141593f + 0.5f * p.g,
                0.4712389f + 0.5f * p.b);
    // The camera shifts the point read: (0, 0, 10) + (10, 0, -10) has unit (1, 0, 0), column
    // trunc(4.5) = 4 one past the right edge, read as column 3.
    w->kamera = vector(10, 0, -10);
    p = pixelfarbe(1, 3);
    expectFarbe(bg(vector(0, 0, 1)), 0.1f + 0.5f * p.r, 0.2f + 0.5f * p.g, 0.3f + 0.5f * p.b);
}

TEST_F(Hintergrund, InfiniteCameraReadsAPixelOfTheImage) {
    // A camera at x = inf (a camera file may say 1e39) makes the dome point's unit vector
    // (NaN, 0, 0): column 0, row 4 - 1 - trunc(2.5) = 1. At y = inf the row is the top one.
    himmel();
    bild(&himmeltex, 1);
    w->himmeltex = &himmeltex;
    w->kamera = vector(INFINITY, 0, 0);
    color p = pixelfarbe(1, 0);
    expectFarbe(bg(vector(0, 0, 1)), p.r, p.g, p.b);
    w->kamera = vector(0, INFINITY, 0);
    p = pixelfarbe(0, 2);
    expectFarbe(bg(vector(0, 0, 1)), p.r, p.g, p.b);
}

TEST_F(Hintergrund, GroundHidesTheSky) {
    himmel();
    boden();
    bild(&himmeltex, 1);
    bild(&bodentex, 1);
    bodentex.palette[10] = color(0.25f, 0.5f, 0.75f);
    w->himmeltex = &himmeltex;
    w->bodentex = &bodentex;
    // Down at 45 degrees the ground y = z/2 - 5 is met at (0, -3.33, 3.33): unit
    // (0, -0.7071, 0.7071), column 2, row 4 - 1 - trunc(1.086) = 2.
    expectFarbe(bg(unit(vector(0, -1, 1))), 0.25f, 0.5f, 0.75f);
    // Going up misses the ground: the sky's pixel (0, 2).
    color p = pixelfarbe(0, 2);
    expectFarbe(bg(vector(0, 1, 0)), p.r, p.g, p.b);
    // Ground off: the sky is met downwards too, at (0, -7.07, 7.07): column 2, row
    // 4 - 1 - trunc(1.086) = 2 of the sky image.
    w->bodenan = false;
    p = pixelfarbe(2, 2);
    expectFarbe(bg(unit(vector(0, -1, 1))), p.r, p.g, p.b);
}

TEST_F(Hintergrund, LayerWithoutTextureOrPatternKeepsTheGradient) {
    himmel();
    boden();
    expectFarbe(bg(unit(vector(0, -1, 1))), 0.2f * 0.6666667f, 0.4f * 0.6666667f,
                0.6f * 0.6666667f);
}

TEST_F(Hintergrund, PatternReadsTheUnitPointAfterATexture) {
    // A checkerboard of unit cells on the ground. The displaced hit point (0, -3.33, 3.33)
    // lies in cell (0, -3): first colour. After the texture step the unit point
    // (0, -0.7071, 0.7071) lies in cell (0, 0): second colour.
    boden();
    muster karo(nullptr, 1, 1, false, 1, 1, 1, color(1, 0, 0), color(0, 0, 1));
    w->bodenmuster = &karo;
    vector D = unit(vector(0, -1, 1));
    expectFarbe(bg(D), 1, 0, 0);
    bild(&bodentex, 0.5f);
    w->bodentex = &bodentex;
    expectFarbe(bg(D), 0, 0, 1);
    w->bodenmuster = nullptr;
}

TEST_F(Hintergrund, TurbulenceWeightIsStoredAndUsed) {
    himmel();
    bild(&himmeltex, 0.123f);
    w->himmeltex = &himmeltex;
    w->himmelturbo.art = 2;
    w->himmelturbo.skala = 1;
    w->himmelturbo.oktaven = 2;
    color out = bg(vector(0, 0, 1));
    float m = himmeltex.mischung;
    EXPECT_NE(m, 0.123f);
    color p = pixelfarbe(1, 2);
    expectFarbe(out, (1 - m) * 0.2f + m * p.r, (1 - m) * 0.4f + m * p.g,
                (1 - m) * 0.6f + m * p.b);
    // Mode 0 blends with whatever weight the record holds.
    w->himmelturbo.art = 0;
    himmeltex.mischung = 0.25f;
    bg(vector(0, 0, 1));
    EXPECT_EQ(himmeltex.mischung, 0.25f);
}

}  // namespace
