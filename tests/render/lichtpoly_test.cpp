// Area lights: the sample grid and the sum over its points.
#include <gtest/gtest.h>

#include "support/szene.h"

namespace {

class Flaeche : public Szene {
protected:
    void SetUp() override {
        Szene::SetUp();
        kugel_ = einheitskugel(1, 0);
        l = new lichtpoly;
        w->lichtflaechen = l;
    }
    void ecken(vector a, vector b, vector c, vector d, int nx, int ny) {
        l->p1 = a;
        l->p2 = b;
        l->p3 = c;
        l->p4 = d;
        l->nx = nx;
        l->ny = ny;
        l->initmatrix();
    }
    color vorne() {
        return l->get_color(vector(0, 0, -1), vector(0, 0, 1), vector(0, 0, -1), kugel_);
    }
    // The 2 x 2 square at z = -5 facing the sphere; each corner is sqrt 18 from (0, 0, -1)
    // and lights it with -L.N = 4/sqrt 18, halved by the falloff.
    void quadrat(int nx = 0, int ny = 0) {
        ecken(vector(-1, -1, -5), vector(1, -1, -5), vector(1, 1, -5), vector(-1, 1, -5), nx,
              ny);
        l->normale = vector(0, 0, 1);
        l->farbe = color(1, 1, 1);
        l->staerke = 4.2426407f;
        l->winkel = 1;
    }
    obj* kugel_ = nullptr;
    lichtpoly* l = nullptr;
    const float ecke = 0.4714045f;
};

TEST_F(Flaeche, GridSpansTheQuadrilateral) {
    ecken(vector(0, 0, 0), vector(2, 0, 0), vector(2, 2, 0), vector(0, 2, 0), 1, 1);
    const float erwartet[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                                  {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int k = 0; k < 9; k++) expectNah(l->gitter[k], erwartet[k][0], erwartet[k][1], 0);
}

TEST_F(Flaeche, SmallestGrids) {
    // nx = ny = 0: the corners, first row p1 to p2, last row p4 to p3.
    vector a(0, 0, 0), b(4, 0, 0), c(3, 2, 0), d(1, 2, 0);
    ecken(a, b, c, d, 0, 0);
    expectNah(l->gitter[0], 0, 0, 0);
    expectNah(l->gitter[1], 4, 0, 0);
    expectNah(l->gitter[2], 1, 2, 0);
    expectNah(l->gitter[3], 3, 2, 0);
    // nx = 1, ny = 0: the corners and the midpoints of p1-p2 and p4-p3.
    ecken(a, b, c, d, 1, 0);
    const float erwartet[6][2] = {{0, 0}, {2, 0}, {4, 0}, {1, 2}, {2, 2}, {3, 2}};
    for (int k = 0; k < 6; k++) expectNah(l->gitter[k], erwartet[k][0], erwartet[k][1], 0);
}

TEST_F(Flaeche, SumOverTheGridNeitherAveragedNorClamped) {
    quadrat();
    expectFarbe(vorne(), 4 * ecke, 4 * ecke, 4 * ecke);
    EXPECT_NEAR(l->get_light(2, vector(0, 0, -1), vector(0, 0, 1), vector(0, 0, -1), kugel_).g,
                ecke, 1e-5);
}

TEST_F(Flaeche, ShadowPerGridPoint) {
    quadrat();
    // A small sphere halfway between corner p1 and the point hides that corner only.
    baue(kugel(nullptr, vector(-0.5f, -0.5f, -3), 0.1f));
    expectFarbe(vorne(), 3 * ecke, 3 * ecke, 3 * ecke);
}

TEST_F(Flaeche, EmissionCone) {
    quadrat();
    l->winkel = 0.3f;  // the corners are 0.3398 off the normal
    expectFarbe(vorne(), 0, 0, 0);
    l->winkel = 1;
    l->normale = vector(0, 0, -1);  // emitting away from the sphere
    expectFarbe(vorne(), 0, 0, 0);
}

TEST_F(Flaeche, ColourClampedPerPointThenFalloff) {
    // All four grid points in one place above the sphere, no normal: four lamps in one.
    vector q(0, 0, -5);
    ecken(q, q, q, q, 0, 0);
    l->farbe.r = 2;
    l->farbe.g = 0.8f;
    l->farbe.b = 0.4f;
    l->staerke = 4;
    l->winkel = 0;
    // Per point g = 1: (min(2, 1), 0.8, 0.4) halved.
    expectFarbe(vorne(), 4 * 0.5f, 4 * 0.4f, 4 * 0.2f);
}

TEST_F(Flaeche, NegativeCountsGiveNoGrid) {
    ecken(vector(0, 0, 0), vector(2, 0, 0), vector(2, 2, 0), vector(0, 2, 0), -3, 1);
    EXPECT_EQ(l->gitter, nullptr);
    expectFarbe(vorne(), 0, 0, 0);
    EXPECT_EQ(l->get_light(0, vector(0, 0, -1), vector(0, 0, 1), vector(0, 0, -1), kugel_).r, 0);
}

}  // namespace
