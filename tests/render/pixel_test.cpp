// Primary rays: the camera ray of a pixel, anti-aliasing, fog and depth of field. The picture is
// 4 x 4 with view scale 1; pixel (2, 2) looks straight along the view direction.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/szene.h"

namespace {

class Pixel : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        w->kamera = vector(0, 0, -10);
        w->blick = vector(0, 0, 1);
    }
    color punkt(unsigned short x, unsigned short y) {
        color c = roh(7, 7, 7);
        pray.showpoint(x, y, w, &c);
        return c;
    }
};

TEST_F(Pixel, PixelColourThroughShowpoint) {
    lampenkugel();
    expectFarbe(punkt(2, 2), 0.475f, 0.2375f, 0.095f);
    // The camera turned to look along +x sees nothing there: the background.
    w->blick = vector(1, 0, 0);
    w->hintergrund = color(0.2f, 0.4f, 0.6f);
    expectFarbe(punkt(2, 2), 0.22f, 0.44f, 0.66f);
}

TEST_F(Pixel, CameraRayThroughAPixel) {
    // Pixel (1, 1): direction (-0.25, 0.25, 1); a small sphere on that line 10 further on.
    Material m;
    m.farbe = color(0, 1, 0);
    baue(kugel(nullptr, vector(-2.5f, 2.5f, 0), 0.5f, m));
    w->ambient = color(1, 1, 1);
    expectFarbe(punkt(1, 1), 0, 1, 0);
    expectFarbe(punkt(2, 1), 0, 0, 0);
    expectFarbe(punkt(1, 2), 0, 0, 0);
}

TEST_F(Pixel, FogOnAHitAndNotOnAMiss) {
    lampenkugel();
    w->nebel = 90;  // distance 9 adds 0.1
    expectFarbe(punkt(2, 2), 0.575f, 0.3375f, 0.195f);
    w->nebel = 2;  // adds 4.5, capped at 1
    expectFarbe(punkt(2, 2), 1, 1, 1);
    delete ptree;
    ptree = nullptr;
    // Nothing met: the background's fog grey, distance 0 adds nothing.
    expectFarbe(punkt(2, 2), 0.9f, 0.9f, 0.9f);
}

TEST_F(Pixel, FixedAntiAliasingAveragesFiveSamples) {
    // A plane z = 0 facing the eye, colour (2, 2, 2) under ambient 1: every sample gives 2.
    // The corner samples run along (+-0.1, +-0.1, 1), 10 * sqrt(1.02) to the plane.
    Material m;
    m.farbe = roh(2, 2, 2);
    baue(ebenez(nullptr, 0, false, 50, m));
    w->ambient = color(1, 1, 1);
    color c = roh(7, 7, 7);
    EXPECT_FLOAT_EQ(pray.showp(2, 2, w, 1, &c), 10);  // one ray without 'R' or 'G'
    expectFarbe(c, 2, 2, 2);                          // not clamped
    w->abtastung = 'G';
    float d = pray.showp(2, 2, w, 1, &c);
    EXPECT_NEAR(d, (4 * 10.099505f + 10) / 5, 1e-4);
    expectFarbe(c, 1, 1, 1);  // the mean is clamped
    // sub = 0 traces one ray.
    EXPECT_FLOAT_EQ(pray.showp(2, 2, w, 0, &c), 10);
}

TEST_F(Pixel, JitterDrawsTwoNumbersPerSample) {
    lampenkugel();
    // How many numbers one pixel draws from the shared generator.
    auto gezogen = [&](unsigned char sub) {
        srand(4711);
        color c;
        pray.showp(2, 2, w, sub, &c);
        int naechste = rand();
        srand(4711);
        for (int n = 0; n <= 100; n++)
            if (rand() == naechste) return n;
        return -1;
    };
    w->abtastung = 'R';
    EXPECT_EQ(gezogen(1), 10);
    EXPECT_EQ(gezogen(0), 0);
    w->abtastung = 'G';
    EXPECT_EQ(gezogen(1), 0);
}

TEST_F(Pixel, BlurRadius) {
    struct Fall {
        int blende, entf;
        float d;
        int n;
    } faelle[] = {
        {16, 20, 31, 5},   // c = 11 > e f = 10
        {16, 20, 27, 3},   // 3g = 6 < 7 <= 4g = 8
        {16, 20, 20.05f, 0},  // within 0.1
        {16, 20, 22, 0},   // c = 2 = g
        {16, 20, 23, 1},
        {4, 10, 10.3f, 1},  // e = 1, f = 1: g = 0.2
        {4, 1, 0.5f, 5},    // f = 0.1: e f = 0.1
        {8, 3, 3.2f, 1},    // e = 3, f = 0.2: g = 0.12
        {8, 3, 3.3f, 2},
        {0, 10, 50, 0},
        {5, 10, 50, 0},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(pray.getfuzzy(f.blende, f.entf, f.d), f.n)
            << f.blende << " " << f.entf << " " << f.d;
}

TEST_F(Pixel, DepthOfFieldAveragesOutOfFocusNeighbours) {
    // A white sphere only pixel (1, 1) sees, about 10.1 away; the neighbours see the black
    // background at distance 0.
    Material m;
    baue(kugel(nullptr, vector(-2.5f, 2.5f, 0), 0.5f, m));
    w->ambient = color(1, 1, 1);
    w->blende = 4;
    // Focus 30: the pixel and its background neighbours are all out of focus, radius 5.
    // Columns 1..4 and rows 1..4 are sampled, 5 and 6 fall back to 1: of the 35 neighbour
    // samples, 8 land on the pixel itself (white), the rest see black.
    w->entf = 30;
    color c = punkt(1, 1);
    expectFarbe(c, 8 / 35.0f, 8 / 35.0f, 8 / 35.0f);
    // Focus 0: the neighbours at distance 0 are sharp and left out; nothing is counted and
    // the pixel keeps its own colour.
    w->entf = 0;
    expectFarbe(punkt(1, 1), 1, 1, 1);
    // Aperture 0 leaves the picture sharp.
    w->blende = 0;
    w->entf = 30;
    expectFarbe(punkt(1, 1), 1, 1, 1);
}

}  // namespace
