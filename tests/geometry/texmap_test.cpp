// Texture mapping of the primitives: surface coordinates, texel look-up, texture window,
// patterns, solid textures, turbulence and the block's choice of face.
#include "geometry/texmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/gif.h"
#include "geometry/muster.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/text3d.h"
#include "geometry/torus.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "scene/world.h"
#include "support/gifwrite.h"
#include "support/testdir.h"

namespace {

const double PI = 3.14159265358979323846;

// Palette entry k of the test image: (16k, 8k, 255 - 16k) / 256, so red * 16 gives k back.
std::vector<uint8_t> palette16() {
    std::vector<uint8_t> rgb;
    for (int k = 0; k < 16; k++) {
        rgb.push_back(static_cast<uint8_t>(16 * k));
        rgb.push_back(static_cast<uint8_t>(8 * k));
        rgb.push_back(static_cast<uint8_t>(255 - 16 * k));
    }
    return rgb;
}

// A 4 x 4 GIF whose pixel at flat position i (rows from the top) has palette index i.
std::string bild4x4() {
    std::vector<uint8_t> pix;
    for (int i = 0; i < 16; i++) pix.push_back(static_cast<uint8_t>(i));
    return gifwrite::file(4, 4, 3, palette16(), pix, 4);
}

// Covers construct turbulence tables, which reseed the shared generator: leave its start state.
class Texmap : public testing::Test {
protected:
    void SetUp() override {
        TempDir dir;
        dir.write("t.gif", bild4x4());
        ASSERT_TRUE(readtextinfo(&tex, "t.gif"));
        ASSERT_EQ(tex.breite, 4);
        tex.mischung = 1;
        k.textur = &tex;
        k.uanf = 0;
        k.uend = 1;
        k.vanf = 0;
        k.vend = 1;
    }
    void TearDown() override { srand(1); }

    // Flat pixel index the slot shows at p: the texture blended with weight 1 over white.
    int pixel(grobj& g, vector p) {
        color c(1, 1, 1);
        g.surfaceCol(&c, p, &k);
        int i = static_cast<int>(std::lround(c.r * 16));
        EXPECT_FLOAT_EQ(c.g, tex.palette[i].g) << i;
        EXPECT_FLOAT_EQ(c.b, tex.palette[i].b) << i;
        return i;
    }
    // A unit square in z = 0: punkt[0] = (0, 1, 0), punkt[1] = (0, 0, 0), punkt[2] = (1, 0, 0),
    // so u = 1 - y and v = 1 - x.
    static void quadrat(polygon& q) {
        q.setvector(0, vector(0, 1, 0));
        q.setvector(1, vector(0, 0, 0));
        q.setvector(2, vector(1, 0, 0));
        q.setvector(3, vector(1, 1, 0));
    }

    texture tex;
    cover k;
};

struct Fall {
    vector p;
    int pixel;
};

}  // namespace

TEST(Winkel, QuadrantsAndAxes) {
    EXPECT_FLOAT_EQ(winkel(1, 1), PI / 4);
    EXPECT_FLOAT_EQ(winkel(-1, 1), 3 * PI / 4);
    EXPECT_FLOAT_EQ(winkel(-1, -1), 5 * PI / 4);
    EXPECT_FLOAT_EQ(winkel(1, -1), 7 * PI / 4);
    EXPECT_FLOAT_EQ(winkel(1, std::sqrt(3.0f)), PI / 3);
    for (float a : {-1.0f, 0.0f, 1.0f}) {
        EXPECT_EQ(winkel(a, 0), 0) << a;
        EXPECT_EQ(winkel(0, a), 0) << a;
    }
}

// The arc tangent is the double one and pi - t, pi + t are formed in double before the one
// rounding to float; a single-precision arc tangent lands one step off for these ratios.
TEST(Winkel, ArcTangentInDoubleRoundedOnce) {
    const float x = 0.00782532804f;
    const long double t = std::atan(static_cast<long double>(x));
    const long double pi = 3.14159265358979323846264338L;
    EXPECT_EQ(winkel(-1, x), static_cast<float>(pi - t));
    const float z = 0.00825253781f;
    EXPECT_EQ(winkel(-1, -z), static_cast<float>(pi + std::atan(static_cast<long double>(z))));
    const float y = 0.01198107f;
    EXPECT_EQ(winkel(1, y), static_cast<float>(std::atan(static_cast<long double>(y))));
}

TEST(Winkel, OffsetWrapsOnceAndRadiusZeroGivesZero) {
    // pi/4 + 6 lies above 2 pi and comes back once; pi/4 + 5 stays.
    EXPECT_NEAR(winkelkoord(1, 1, 6, 2), (PI / 4 + 6 - 6.2831855) / 6.2831855, 1e-6);
    EXPECT_NEAR(winkelkoord(1, 1, 5, 2), (PI / 4 + 5) / 6.2831855, 1e-6);
    // Wrapped once only: an offset of 14 still leaves more than a full turn.
    EXPECT_NEAR(winkelkoord(1, 1, 14, 1), (PI / 4 + 14 - 6.2831855) / 6.2831855, 1e-6);
    EXPECT_EQ(winkelkoord(1, 1, 3, 0), 0);
}

TEST_F(Texmap, SphereAnglesRowsFromTheBottomUntiled) {
    sphere s(vector(0, 0, 0), 1.7320508f);
    // d = centre - p; u from the angle of (d.x, d.z), v from (d.y, d.z); row = 4 - iy - 1.
    Fall faelle[] = {
        {vector(-1, -1, -1), 11},  // u = v = 1/8: ix = 0 reads the last pixel of the row before
        {vector(1, 1, -1), 8},     // u = v = 3/8: ix = iy = 1
        {vector(1, 1, 1), 5},      // 5/8: ix = iy = 2
        {vector(-1, -1, 1), 2},    // 7/8: ix = iy = 3, the top row
        {vector(0, 0, -1), 11},    // on the axes: angle 0
    };
    for (const Fall& f : faelle) EXPECT_EQ(pixel(s, f.p), f.pixel) << f.p.x << f.p.z;

    // Offsets to u = 0.3 and v = 0.6: ix = 1, iy = 2, flat index (4 - 2 - 1) * 4 + 0 = 4.
    float u03 = static_cast<float>(0.3 * 2 * PI - PI / 4), u06 = static_cast<float>(0.6 * 2 * PI - PI / 4);
    s.setsphere(vector(0, 0, 0), 1.7320508f, u03, u06);
    EXPECT_EQ(pixel(s, vector(-1, -1, -1)), 4);
    // v = 1.1 gives iy = 4, the row above the top: the top row, column as mapped (u = 0.6).
    float u13 = static_cast<float>(1.3 * 2 * PI + 2 * PI - PI / 4);
    float v11 = static_cast<float>(1.1 * 2 * PI + 2 * PI - PI / 4);
    s.setsphere(vector(0, 0, 0), 1.7320508f, u06, v11);
    EXPECT_EQ(pixel(s, vector(-1, -1, -1)), 1);
    // u = 1.3 gives ix = 5, a column past the row end: the last column of the same row (v = 0.6),
    // not the next row's first pixel, and not tiled back to column 0.
    s.setsphere(vector(0, 0, 0), 1.7320508f, u13, u06);
    EXPECT_EQ(pixel(s, vector(-1, -1, -1)), 7);
}

TEST_F(Texmap, SkyDomeAndPlanetMapLikeTheSphere) {
    bgsphere b;
    b.setsphere(vector(0, 0, 0), 1.7320508f, 0, 0);
    star st;
    st.setsphere(vector(0, 0, 0), 1.7320508f, 0, 0);
    EXPECT_EQ(pixel(b, vector(1, 1, 1)), 5);
    EXPECT_EQ(pixel(st, vector(1, 1, 1)), 5);
}

TEST_F(Texmap, PolygonWindowTilingRowsFromTheTop) {
    polygon q;
    quadrat(q);
    // ix = f2w(4u), iy = f2w(4v), flat index (iy - 1) * 4 + ix - 1.
    Fall faelle[] = {
        {vector(0.25f, 0.75f, 0), 8},   // u = 0.25, v = 0.75: ix = 1, iy = 3
        {vector(0.6f, 0.4f, 0), 5},     // ix = f2w(2.4) = 2, iy = f2w(1.6) = 2
        {vector(0.25f, 0.95f, 0), 7},   // ix = 0: the last pixel of the row before
        {vector(0.95f, 0.5f, 0), 1},    // iy = 0, the row above the first: the first row
        {vector(0.95f, 0.95f, 0), 0},   // both: the first pixel
        {vector(0, 0, 0), 15},          // ix = iy = 4: the last pixel
    };
    for (const Fall& f : faelle) EXPECT_EQ(pixel(q, f.p), f.pixel) << f.p.x << " " << f.p.y;

    // Window 0 to 2 in u: u = 0.75 gives ix = f2w(6) = 6, tiled to 2; v = 0.6 gives iy = 2.
    k.uend = 2;
    EXPECT_EQ(pixel(q, vector(0.4f, 0.25f, 0)), 5);
    // A reversed window reads the image backwards: v = 0.75 becomes 0.25, iy = 1.
    k.uend = 1;
    k.vanf = 1;
    k.vend = 0;
    EXPECT_EQ(pixel(q, vector(0.25f, 0.75f, 0)), 0);
    // Negative window values are taken by their magnitude: fu = -0.6, |4 fu| = 2.4, ix = 2.
    k.uanf = 0;
    k.uend = -1;
    k.vanf = 0;
    k.vend = 1;
    EXPECT_EQ(pixel(q, vector(0.6f, 0.4f, 0)), 5);
}

TEST_F(Texmap, PolygonCoordinatesFollowTheEdgesOfAGeneralTriangle) {
    // punkt[1] at (1, 1, 2), e1 = (0, 2, 0), e2 = (4, 0, 0): u = 1 - (distance from the e2 edge)
    // / 2, v = 1 - (distance from the e1 edge) / 4.
    polygon q;
    q.setvector(0, vector(1, 3, 2));
    q.setvector(1, vector(1, 1, 2));
    q.setvector(2, vector(5, 1, 2));
    // (2, 2.5, 2): 1.5 from the e2 edge, u = 0.25, ix = 1; 1 from the e1 edge, v = 0.75, iy = 3.
    EXPECT_EQ(pixel(q, vector(2, 2.5f, 2)), 8);
}

TEST_F(Texmap, PolygonPatternGetsUAndVWithOrWithoutTexture) {
    polygon q;
    quadrat(q);
    color f1(0.2f, 0.2f, 0.2f), f2(0.9f, 0.5f, 0.1f);
    // karo with cells 0.2 by 0.5: (0.25, 0.75) lies in cell (1, 1), which shows the second
    // colour; swapped coordinates would land in (3, 0) and show the first.
    muster karo(nullptr, 1, 1, false, 1, 0.2f, 0.5f, f1, f2);
    // line with cell height 0.7: v = 0.75 is in row 1, the second colour.
    muster linie(nullptr, 2, 2, false, 1, 1, 0.7f, f1, f2);
    for (muster* m : {&karo, &linie}) {
        for (bool mittextur : {false, true}) {
            k.textur = mittextur ? &tex : nullptr;
            k.farbmuster = m;
            color c(1, 1, 1);
            q.surfaceCol(&c, vector(0.25f, 0.75f, 0), &k);
            EXPECT_FLOAT_EQ(c.r, 0.9f) << m->art << mittextur;
            EXPECT_FLOAT_EQ(c.b, 0.1f) << m->art << mittextur;
        }
    }
    // The offset shifts the pattern plane: v + 0.7 = 1.45 lies in row 2, the first colour.
    k.versatz = vector(0, 0.7f, 0);
    color c(1, 1, 1);
    q.surfaceCol(&c, vector(0.25f, 0.75f, 0), &k);
    EXPECT_FLOAT_EQ(c.r, 0.2f);
}

TEST_F(Texmap, PatternBlendsOverTheTexture) {
    polygon q;
    quadrat(q);
    muster halb(nullptr, 1, 0, false, 0.5f, 1, 1, color(0, 0, 0), color(0, 0, 0));
    k.farbmuster = &halb;
    color c(1, 1, 1);
    q.surfaceCol(&c, vector(0.25f, 0.75f, 0), &k);
    // Pixel 8 is (0.5, 0.25, 127/256), then half black on top.
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.g, 0.125f);
    EXPECT_FLOAT_EQ(c.b, 127 / 512.0f);
}

TEST_F(Texmap, EllipsoidTurnsTheCentreVectorAndTiles) {
    elipsoid e;
    e.setelip(vector(2, 0, 0), vector(0, 0, 0), vector(1, 2, 3));
    // d = centre - p; rows from the bottom as for the sphere.
    EXPECT_EQ(pixel(e, vector(1, -1, -1)), 11);
    EXPECT_EQ(pixel(e, vector(3, 1, 1)), 5);
    // Turned by pi/2 about y: d = (1, 1, 1) becomes (1, 1, -1), both angles 7 pi/4.
    e.setelip(vector(2, 0, 0), vector(0, static_cast<float>(PI / 2), 0), vector(1, 2, 3));
    EXPECT_EQ(pixel(e, vector(1, -1, -1)), 2);
}

TEST_F(Texmap, TorusRingAndTubeAngles) {
    torus t;
    t.settorus(vector(0, 0, 0), 2, 1, vector(0, 0, 0));
    const float a = 2.1213203f, b = 0.70710677f;  // 3 and 1 away from the ring's axis
    // u from (d.x, d.z), v from (d.y, distance from the axis - 2); d = centre - p.
    Fall faelle[] = {
        {vector(-a, -1, -a), 11},  // u = 1/8, v from (1, 1) = 1/8
        {vector(a, 1, a), 9},      // u = 5/8, ix = 2; v from (-1, 1) = 3/8, iy = 1
        {vector(-b, -1, -b), 0},   // inner side: v from (1, -1) = 7/8, top row; ix = 0 on the
                                   // first row has no row before: the first pixel
    };
    for (const Fall& f : faelle) EXPECT_EQ(pixel(t, f.p), f.pixel) << f.p.x;
}

TEST_F(Texmap, CylinderAngleAroundTheAxisHeightAlongIt) {
    cone z;
    z.setcone(vector(0, 0, 0), vector(0, 0, 2), 1, 0, 0);
    // d = p - punkta in the axis frame; u from (d.x, d.y); v = |d.z| folded into 0..2, over 2;
    // rows from the top.
    Fall faelle[] = {
        {vector(-1, -1, 1.5f), 9},   // u = 5/8, ix = 2; v = 0.75, iy = 3
        {vector(-1, 1, -3.5f), 8},   // u = 3/8, ix = 1; |z| = 3.5 folds to 1.5
        {vector(1, -1, 4), 14},      // u = 7/8, ix = 3; 4 folds to 2, not 0: v = 1, iy = 4
        {vector(1, 1, 0.1f), 0},     // ix = 0 and iy = 0: the first pixel
    };
    for (const Fall& f : faelle) EXPECT_EQ(pixel(z, f.p), f.pixel) << f.p.z;
    // The angle offset: pi/4 + pi = 5 pi/4, ix = 2.
    z.setcone(vector(0, 0, 0), vector(0, 0, 2), 1, 0, static_cast<float>(PI));
    EXPECT_EQ(pixel(z, vector(1, 1, 1.5f)), 9);
    // An axis along +x: the frame's height is the world x, its (x, y) the world (-z, y).
    z.setcone(vector(0, 0, 0), vector(2, 0, 0), -1, 0, 0);
    EXPECT_EQ(pixel(z, vector(1.5f, -1, -1)), 10);  // d = (1, -1, 1.5): u = 7/8, v = 0.75
    // A far point takes many lengths off without losing its place: 20000.5 folds to 0.5.
    z.setcone(vector(0, 0, 0), vector(0, 0, 2), 1, 0, 0);
    EXPECT_EQ(pixel(z, vector(-1, -1, 20000.5f)), 1);
    EXPECT_EQ(pixel(z, vector(-1, -1, 2000.5f)), 1);
}

TEST_F(Texmap, BlockColoursAPointByTheFaceItLiesOn) {
    block b;
    const vector ecken[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (unsigned char i = 0; i < 8; i++) b.setvector(i, ecken[i]);
    // Face 3 (corners 0, 1, 5, 4) at (0.3, 0, 0.6): u = 0.3, v = 0.4, ix = 1, iy = 2, pixel 4.
    // Face 4 (corners 3, 2, 6, 7) at (0.9, 1, 0.2): u = 0.9, v = 0.8, ix = 4, iy = 3, pixel 11.
    const vector auf3(0.3f, 0, 0.6f), auf4(0.9f, 1, 0.2f);
    // One point inside each face; an edge point goes to the first of its two faces.
    const vector punkte[] = {{0.2f, 0.7f, 0}, {1, 0.3f, 0.8f}, {0, 0.6f, 0.1f}, auf3, auf4,
                             {0.4f, 0.9f, 1}, {1, 0.4f, 0}};
    const int seiten[] = {0, 1, 2, 3, 4, 5, 0};
    vector h1, n1, h2, n2;
    // Whatever the block's last ray test was: one through faces 3 and 4, then one that misses.
    for (bool trifft : {true, false}) {
        SCOPED_TRACE(trifft ? "after a hit" : "after a miss");
        vector o = trifft ? vector(0.3f, -5, 0.6f) : vector(5, 5, 5);
        EXPECT_EQ(b.hit_object(o, vector(0, 1, 0), false, &h1, &n1, &h2, &n2), trifft);
        EXPECT_EQ(pixel(b, auf3), 4);
        EXPECT_EQ(pixel(b, auf4), 11);
        for (size_t i = 0; i < 7; i++) EXPECT_EQ(pixel(b, punkte[i]), pixel(b.seite[seiten[i]], punkte[i])) << i;
    }
}

TEST_F(Texmap, SolidTextureReadsTheUndisplacedPointFromTheReferencePoint) {
    // Unit cells, one ring, core radius 0.2: a cell centre shows the first colour, a point 0.4
    // off it on every axis the second.
    color f1(0.9f, 0.1f, 0.1f), f2(0.1f, 0.1f, 0.9f);
    texture3d t3(nullptr, 1, 0, 1, false, 1, 0.3f, vector(1, 1, 1), vector(0, 0, 1), f1, f2);
    k.textur = nullptr;
    k.textur3d = &t3;
    // Displacement must not reach the solid texture.
    k.turbulenz.art = 1;
    k.turbulenz.oktaven = 3;
    k.turbulenz.skala = 0.7f;
    const vector r(10.5f, 0.25f, -3.75f);  // every reference point here
    sphere s(r, 1);
    elipsoid e;
    e.setelip(r, vector(0.3f, 0.2f, 0.1f), vector(1, 2, 3));
    torus t;
    t.settorus(r, 2, 1, vector(0, 0, 0));
    cone z;
    z.setcone(r, r + vector(1, 2, 2), 1, 0, 0);
    polygon q;
    q.setvector(0, r);
    q.setvector(1, r + vector(0, -1, 0));
    q.setvector(2, r + vector(1, -1, 0));
    grobj* alle[] = {&s, &e, &t, &z, &q};
    for (grobj* g : alle) {
        color c(1, 1, 1);
        g->surfaceCol(&c, r + vector(0.5f, 0.5f, 0.5f), &k);
        EXPECT_FLOAT_EQ(c.r, 0.9f);
        c = color(1, 1, 1);
        g->surfaceCol(&c, r + vector(0.1f, 0.1f, 0.1f), &k);
        EXPECT_FLOAT_EQ(c.r, 0.1f);
    }
}

TEST_F(Texmap, DisplacementMovesThePointBeforeTheMapping) {
    // With mode 1 the colour at p is the colour without turbulence at the displaced point:
    // p + T for sphere, polygon and cylinder, p - T for ellipsoid and torus (they map
    // centre - p + T), T taken at the primitive's own argument.
    sphere s(vector(0.2f, 0.1f, 0), 1.5f);
    elipsoid e;
    e.setelip(vector(0.2f, 0.1f, 0), vector(0, 0, 0), vector(1, 1, 1.5f));
    torus t;
    t.settorus(vector(0.2f, 0.1f, 0), 1, 0.5f, vector(0, 0, 0));
    cone z;
    z.setcone(vector(0.2f, 0.1f, 0), vector(0.2f, 0.1f, 1), 1, 0, 0);
    polygon q;
    quadrat(q);
    struct Art {
        grobj* g;
        vector r;      // reference point
        bool vonr;     // T taken at r - p, else at p - r
        float zeichen; // +1: colour at p + T, -1: at p - T
    } arten[] = {
        {&s, s.mitte, false, 1}, {&e, e.mitte, true, -1}, {&t, t.mitte, true, -1},
        {&z, z.punkta, false, 1}, {&q, q.punkt[0], true, 1},
    };
    turbo& tu = k.turbulenz;
    tu.oktaven = 2;
    tu.skala = 0.9f;
    int verschieden = 0;
    for (const Art& a : arten) {
        for (vector p : {vector(0.7f, 0.3f, -0.2f), vector(-0.4f, 0.9f, 0.6f), vector(0.45f, 0.35f, 0)}) {
            vector T = tu.getturbo((a.vonr ? a.r - p : p - a.r) * tu.skala);
            tu.art = 0;
            int ohne = pixel(*a.g, p);
            int verschoben = pixel(*a.g, p + T * a.zeichen);
            tu.art = 1;
            EXPECT_EQ(pixel(*a.g, p), verschoben) << a.r.x << " " << p.x;
            // Mode 3 displaces as well, and blends with the weight it stores.
            tu.art = 3;
            color c(1, 1, 1), soll(1, 1, 1);
            a.g->surfaceCol(&c, p, &k);
            mischfarbe(&soll, tex.palette[verschoben], tex.mischung);
            tex.mischung = 1;
            EXPECT_EQ(c.r, soll.r) << a.r.x << " " << p.x;
            EXPECT_EQ(c.b, soll.b) << a.r.x << " " << p.x;
            verschieden += ohne != verschoben;
        }
    }
    EXPECT_GE(verschieden, 8);  // the turbulence really moves most of these points
}

TEST_F(Texmap, TurbulenceWeightIsWrittenIntoTheSharedRecords) {
    sphere s(vector(1, 2, 3), 1);
    muster m(nullptr, 1, 0, false, 0.25f, 1, 1, color(0, 0, 0), color(0, 0, 0));
    k.farbmuster = &m;
    k.turbulenz.oktaven = 3;
    k.turbulenz.skala = 0.6f;
    const vector p(1.3f, 2.9f, 2.6f);
    // The weight is taken at (p - centre) * skala with the undisplaced p.
    float g = k.turbulenz.getgturbo((p - s.mitte) * 0.6f);
    ASSERT_GT(g, 0.01f);
    ASSERT_NE(g, k.turbulenz.getgturbo(p * 0.6f));
    for (unsigned char art : {0, 1, 4}) {
        k.turbulenz.art = art;
        color c(1, 1, 1);
        s.surfaceCol(&c, p, &k);
        EXPECT_EQ(tex.mischung, 1) << int(art);
        EXPECT_EQ(m.mischung, 0.25f) << int(art);
    }
    for (unsigned char art : {2, 3}) {
        tex.mischung = 1;
        m.mischung = 0.25f;
        k.turbulenz.art = art;
        color c(1, 1, 1);
        s.surfaceCol(&c, p, &k);
        EXPECT_FLOAT_EQ(tex.mischung, g) << int(art);
        EXPECT_FLOAT_EQ(m.mischung, g) << int(art);
    }
    // A second cover without turbulence on the same records blends with the stored weight.
    cover ohne;
    ohne.textur = &tex;
    ohne.uend = ohne.vend = 1;
    polygon q;
    quadrat(q);
    color c(1, 1, 1);
    q.surfaceCol(&c, vector(0.25f, 0.75f, 0), &ohne);  // pixel 8: red 0.5
    EXPECT_FLOAT_EQ(c.r, (1 - g) * 1 + g * 0.5f);
}

TEST_F(Texmap, ImageWithoutPixelsIsSkipped) {
    texture leer;
    leer.mischung = 1;
    k.textur = &leer;
    polygon q;
    quadrat(q);
    color c(0.5f, 0.25f, 1);
    q.surfaceCol(&c, vector(0.25f, 0.75f, 0), &k);
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.g, 0.25f);
    EXPECT_EQ(c.b, 1.0f);
}

namespace {

// v turned about c by a.x about x, then a.y about y, then a.z about z, in double precision.
vector gedreht(vector v, vector c, vector a) {
    double d[3] = {v.x - c.x, v.y - c.y, v.z - c.z};
    double w[3] = {a.x, a.y, a.z};
    for (int achse = 0; achse < 3; achse++) {
        int i = (achse + 1) % 3, j = (achse + 2) % 3;  // the plane turned: y-z, z-x, x-y
        double s = std::sin(w[achse]), co = std::cos(w[achse]);
        double di = co * d[i] - s * d[j], dj = s * d[i] + co * d[j];
        d[i] = di;
        d[j] = dj;
    }
    return vector(static_cast<float>(c.x + d[0]), static_cast<float>(c.y + d[1]),
                  static_cast<float>(c.z + d[2]));
}

}  // namespace

TEST_F(Texmap, BumpTextureTiltsTheRayThroughTheSameMapping) {
    obj* o = new obj(nullptr, 1, 1, 1, 0, 1, 0.5f, 0, 1, 0, 1, 1, &k, 0, 0);
    quadrat(*static_cast<polygon*>(o->geometrie));
    k.textur = nullptr;
    k.relieftextur = &tex;
    const vector p(0.25f, 0.75f, 0), n(0, 0, 1), d(0, 0.6f, -0.8f);
    // The bump texel at p is pixel 8, (0.5, 0.25, 127/256); the angles are (p - n) times it,
    // times pi/2, and the ray turns about p.
    vector a(0.25 * 0.5 * PI / 2, 0.75 * 0.25 * PI / 2, -1 * (127 / 256.0) * PI / 2);
    vector soll = gedreht(d, p, a);
    vector v = d;
    o->calc_wave(&v, p, n);
    EXPECT_NEAR(v.x, soll.x, 1e-5);
    EXPECT_NEAR(v.y, soll.y, 1e-5);
    EXPECT_NEAR(v.z, soll.z, 1e-5);
    EXPECT_EQ(k.textur, nullptr);  // the colour members are back in place
    // The colour does not see the bump texture.
    color c(1, 1, 1);
    o->surfaceCol(&c, p);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.b, 1);
    // The tracer reflects the tilted direction.
    vector r;
    pray.ref_vector(o, p, n, d, &r);
    vector spiegel = unit(v - 2 * dot(v, n) * n);
    EXPECT_FLOAT_EQ(r.x, spiegel.x);
    EXPECT_FLOAT_EQ(r.y, spiegel.y);
    EXPECT_FLOAT_EQ(r.z, spiegel.z);
    delete o;
}

// The n x n picture of a scene of the test image as texture 1 and cover 1 under white ambient
// light, followed by objekte, seen from kamera along blick; leaves the process state as it was.
static std::vector<color> texturbild(unsigned short n, const std::string& objekte, vector kamera, vector blick) {
    world* altwelt = pwelt;
    tree* altbaum = ptree;
    std::vector<color> bild;
    {
        TempDir dir;
        dir.write("t.gif", bild4x4());
        const std::string r = "x1:0 y1:0 x2:" + std::to_string(n) + " y2:" + std::to_string(n) + "\n";
        dir.write("raytrace_1", r + r + "x:1 m:RY p:0 a:1 t:0 d:0\nMeth:N Pixel:1 Blende:0 Entf:10");
        dir.write("scene", "textur\n1 1 t.gif\ncover\n1 0 0 1 0 1\n0 0 0 0\n0 0 0 0\n0\n0\n"
                           "ambient\n1 1 1\n" + objekte);
        ptree = nullptr;
        testing::internal::CaptureStdout();
        world* w = new world;
        testing::internal::GetCapturedStdout();
        pwelt = w;
        w->kamera = kamera;
        w->blick = blick;
        for (unsigned short y = 0; y < n; y++)
            for (unsigned short x = 0; x < n; x++) {
                color c;
                pray.showpoint(x, y, w, &c);
                bild.push_back(c);
            }
        delete w;
    }
    pwelt = altwelt;
    ptree = altbaum;
    srand(1);
    return bild;
}

TEST(TexturSzene, OnePixelShowsTheSpheresTexel) {
    // The offsets put the point the eye sees, (0, 0, -1), at u = 0.3 and v = 0.6: pixel 4.
    const color c = texturbild(4, "sphere\n1 1 1 0 1 0 0 1 0 1 1 N\n0 0 0 1 1.884956 3.769911\n1\n",
                               vector(0, 0, -10), vector(0, 0, 1))[2 * 4 + 2];
    EXPECT_FLOAT_EQ(c.r, 64 / 256.0f);
    EXPECT_FLOAT_EQ(c.g, 32 / 256.0f);
    EXPECT_FLOAT_EQ(c.b, 191 / 256.0f);
}

// A textured unit cube under ambient light alone: its colour saturates at 1 before the texture
// multiplies it, so reflection changes nothing, even where the reflected ray misses the cube
// and leaves the block's record of its last ray test at another face.
TEST(TexturSzene, TexturedBlockLooksTheSameWithOrWithoutReflection) {
    std::vector<color> bilder[2];
    for (int k = 0; k < 2; k++)
        bilder[k] = texturbild(24, std::string("block\n1 1 1 0 1 ") + (k == 0 ? "0" : "0.3") +
                                       " 0 1 0 1 1 N\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n"
                                       "1 1 1\n0 1 1\n1\n",
                               vector(2.2f, 1.9f, -1.6f), unit(vector(-0.55f, -0.4f, 0.65f)));
    int block = 0;
    for (size_t i = 0; i < bilder[0].size(); i++) {
        const color &a = bilder[0][i], &b = bilder[1][i];
        block += a.r != 0 || a.g != 0 || a.b != 0;
        EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << i;
    }
    EXPECT_GT(block, 80);  // the cube fills a fair part of the picture
}

TEST_F(Texmap, DegenerateShapesAndWildPointsStillGiveAPixel) {
    // Radius 0, coincident axis points, a polygon with a repeated vertex: every point, however
    // far or undefined, ends in some pixel of the image, and the cylinder's folding ends.
    sphere s(vector(0, 0, 0), 0);
    cone z;
    z.setcone(vector(1, 1, 1), vector(1, 1, 1), 0, 0, 0);
    elipsoid e;
    e.setelip(vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0));
    torus t;
    t.settorus(vector(0, 0, 0), 0, 0, vector(0, 0, 0));
    polygon q;
    q.setvector(0, vector(0, 0, 0));
    q.setvector(1, vector(0, 0, 0));
    q.setvector(2, vector(1, 0, 0));
    k.turbulenz.art = 1;
    k.turbulenz.oktaven = 4;
    k.turbulenz.skala = 1;
    const float gross = 3e38f;
    grobj* alle[] = {&s, &z, &e, &t, &q};
    for (grobj* g : alle) {
        for (vector p : {vector(0.5f, -0.25f, 2), vector(gross, -gross, gross), vector(NAN, 0, 1),
                         vector(1e-30f, 0, 0)}) {
            int i = pixel(*g, p);
            EXPECT_GE(i, 0);
            EXPECT_LT(i, 16);
        }
    }
}
