#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include "support/geomtest.h"
#include "support/netztest.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

class Square : public ::testing::Test {
protected:
    void SetUp() override {
        q.setvector(0, vector(0, 0, 0));
        q.setvector(1, vector(1, 0, 0));
        q.setvector(2, vector(1, 1, 0));
        q.setvector(3, vector(0, 1, 0));
    }
    polygon q;
};

void setTriangle(polygon& t) {
    vector a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    t.set(&a, &b, &c, static_cast<vector*>(nullptr));
}

// A plane through c spanned by the unit vectors e and f, n = e x f: plane coordinates (x, y)
// and rays along n that meet the plane at them.
struct Ebene {
    vector c, e, f, n;
    vector bei(float x, float y) const { return c + e * x + f * y; }
    Hit treffe(polygon& p, float x, float y) const { return shoot(p, bei(x, y) + n * 5, -n); }
};

// The plane z = 10 and a tilted one whose normal lies nearest the x axis.
std::vector<Ebene> ebenen() {
    vector n = unit(vector(0.8f, -0.35f, 0.5f));
    vector e = unit(cross(n, vector(0, 0, 1)));
    return {Ebene{vector(0, 0, 10), vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1)},
            Ebene{vector(2, -1, 7), e, cross(n, e), n}};
}

struct Ecken {
    float p[4][2];
};

struct Probe {
    float x, y;
    bool innen;
};

// The quadrilateral of plane corners k in every cyclic order and in both directions, on each
// plane of ebenen(), set through setvector: each probe point is inside or outside as given.
void pruefeViereck(const Ecken& k, std::initializer_list<Probe> proben) {
    for (const Ebene& E : ebenen())
        for (int rueck = 0; rueck < 2; rueck++)
            for (int dreh = 0; dreh < 4; dreh++) {
                polygon q;
                for (int i = 0; i < 4; i++) {
                    int j = (rueck ? 4 - i : i) + dreh;
                    q.setvector(static_cast<unsigned char>(i), E.bei(k.p[j % 4][0], k.p[j % 4][1]));
                }
                for (const Probe& p : proben)
                    EXPECT_EQ(E.treffe(q, p.x, p.y).ok, p.innen)
                        << "(" << p.x << ", " << p.y << ") order " << dreh
                        << (rueck ? " reversed" : "") << " normal " << E.n.x << " " << E.n.y
                        << " " << E.n.z;
            }
}

// The dart below: -1 - 2|x|/3 <= y <= 3 - 2|x|.
const Ecken DART = {{{-3, -3}, {0, 3}, {3, -3}, {0, -1}}};

}  // namespace

TEST_F(Square, SetvectorBuildsNormalAndCount) {
    EXPECT_EQ(q.anzahl, 4);
    EXPECT_EQ(q.glatt, 0);
    expectVec(q.normale, 0, 0, 1);
    expectVec(q.getnormal(), 0, 0, 1);
    for (const vector& n : q.vnormale) expectVec(n, 0, 0, 1);
    EXPECT_EQ(q.getvector(4), nullptr);
    ASSERT_NE(q.getvector(3), nullptr);
    expectVec(*q.getvector(3), 0, 1, 0);
    // An index above 3 is refused and changes nothing.
    q.setvector(4, vector(9, 9, 9));
    EXPECT_EQ(q.anzahl, 4);
}

TEST_F(Square, RayFromEitherSide) {
    Hit h = shoot(q, vector(0.5f, 0.5f, 5), vector(0, 0, -1));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0.5f, 0.5f, 0);
    expectVec(h.h2, 0.5f, 0.5f, 0);
    expectVec(h.n1, 0, 0, 1);
    expectVec(h.n2, 0, 0, -1);

    h = shoot(q, vector(0.5f, 0.5f, -5), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVec(h.n1, 0, 0, -1);
    expectVec(h.n2, 0, 0, 1);
}

TEST_F(Square, MissesOutsideAtVertexBehindAndParallel) {
    EXPECT_FALSE(shoot(q, vector(2, 0.5f, 5), vector(0, 0, -1)).ok);
    // Through vertex 0: its direction is the zero vector, the sum is 3*pi/2.
    EXPECT_FALSE(shoot(q, vector(0, 0, 5), vector(0, 0, -1)).ok);
    EXPECT_FALSE(shoot(q, vector(0.5f, 0.5f, 5), vector(0, 0, 1)).ok);
    EXPECT_FALSE(shoot(q, vector(0.5f, 0.5f, 5), vector(1, 0, 0)).ok);
    // Origin in the plane: t = 0.
    EXPECT_FALSE(shoot(q, vector(0.5f, 0.5f, 0), vector(0, 0, 1)).ok);
}

TEST_F(Square, PlaneFlagAcceptsEveryRay) {
    q.ebene = 1;
    Hit h = shoot(q, vector(0.5f, 0.5f, 5), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0.5f, 0.5f, 5);
    expectVec(h.h2, 0.5f, 0.5f, 5);
    h = shoot(q, vector(0.5f, 0.5f, 5), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0.5f, 0.5f, 0);
    // Far outside the square's bounds.
    h = shoot(q, vector(7, -3, 2), vector(0, 0, -1));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 7, -3, 0);
    expectVec(h.n1, 0, 0, 1);
}

TEST_F(Square, ConvexKeepsTheAngleSumsHairBeyondTheEdges) {
    // Just outside the middle of an edge, at distance d, the sum is 2*pi - 8d: within the
    // tolerance 0.001 up to d = 0.000125.
    EXPECT_TRUE(shoot(q, vector(0.5f, -1e-4f, 5), vector(0, 0, -1)).ok);
    EXPECT_FALSE(shoot(q, vector(0.5f, -2e-4f, 5), vector(0, 0, -1)).ok);
    EXPECT_TRUE(shoot(q, vector(1 + 1e-4f, 0.5f, 5), vector(0, 0, -1)).ok);
    EXPECT_FALSE(shoot(q, vector(1 + 2e-4f, 0.5f, 5), vector(0, 0, -1)).ok);
}

// A dart: both wings to their tips, nothing on the line between the tips or in the notch.
TEST(Polygon, DartShowsItsOutline) {
    pruefeViereck(DART, {{-1, -1, true},     {1.5f, -1.5f, true},  {-2.9f, -2.9f, true},
                         {2.9f, -2.9f, true}, {0, -0.8f, true},    {0, 2.5f, true},
                         {-2, -3, false},    {0, -3, false},       {2, -3, false},
                         {0, -1.2f, false},  {0, -2.5f, false},    {-1.6f, 0, false},
                         {1.6f, 0, false},   {3.1f, -3, false},    {-3.1f, -3.1f, false}});
}

// A bow tie shows the two triangles its crossing edges enclose, meeting where they cross: here
// x >= |y| and x <= -|y|.
TEST(Polygon, BowTieShowsItsTwoLobes) {
    pruefeViereck({{{-3, -3}, {3, 3}, {3, -3}, {-3, 3}}},
                  {{2, 0, true},       {-2, 0, true},      {2.9f, 2.8f, true}, {-2.9f, -2.8f, true},
                   {0.5f, 0.4f, true}, {0.05f, 0, true},   {0, 2, false},      {0, -2, false},
                   {0.4f, 0.5f, false}, {-1, 1.5f, false}, {0, 0.05f, false},  {3.1f, 0, false}});
}

// The dart seen from the origin along +z at 200 x 200 pixels of view scale 1, rows and columns
// as the primary rays take them: every ray whose point lies clearly inside the outline hits,
// every other one misses. Row 160 runs along y = -3 through both wing tips.
TEST(Polygon, DartPictureHasBothWingsAndNoPhantomLine) {
    polygon q;
    for (int i = 0; i < 4; i++)
        q.setvector(static_cast<unsigned char>(i), vector(DART.p[i][0], DART.p[i][1], 10));
    int innen = 0, fluegel = 0, falsch = 0, linie = 0;
    for (int j = 0; j < 200; j++)
        for (int i = 0; i < 200; i++) {
            double x = 10 * (i / 200.0 - 0.5), y = 10 * ((200 - j) / 200.0 - 0.5);
            double oben = 3 - 2 * std::fabs(x) - y, unten = y + 1 + 2 * std::fabs(x) / 3;
            if (std::fabs(oben) < 0.03 || std::fabs(unten) < 0.03) continue;
            bool soll = oben > 0 && unten > 0;
            bool ist = shoot(q, vector(0, 0, 0), unit(vector(static_cast<float>(x / 10),
                                                             static_cast<float>(y / 10), 1)))
                           .ok;
            innen += soll;
            fluegel += soll && ist && y < -1;
            falsch += soll != ist;
            linie += ist && j == 160;
        }
    EXPECT_GT(innen, 4500);  // 12 square units at 400 pixels each, less the rim
    EXPECT_GT(fluegel, 800);
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(linie, 0);
}

// A small quadrilateral whose last vertex leaves the plane of the first three by far more than
// its size would suggest, yet within the coplanarity volume: vertices 0 to 2 lie in z = x / 2,
// vertex 3 lies 0.05 below it. Seen along z it is the two triangles on either side of the
// diagonal y = x, each in its own plane: z = x / 2 where x > y, z = (x + y) / 4 where y > x;
// nothing outside the outline, and every hit inside its box.
TEST(Polygon, BentQuadrilateralLiesInThePlanesOfItsHalves) {
    polygon q;
    q.setvector(0, vector(0, 0, 0));
    q.setvector(1, vector(0.1f, 0, 0.05f));
    q.setvector(2, vector(0.1f, 0.1f, 0.05f));
    q.setvector(3, vector(-0.1f, 0.1f, 0));
    struct {
        float x, y;
        bool innen;
        float z;
    } const proben[] = {{0.05f, 0.02f, true, 0.025f},   {0.095f, 0.005f, true, 0.0475f},
                        {0.005f, 0.09f, true, 0.02375f}, {-0.05f, 0.08f, true, 0.0075f},
                        {-0.01f, 0.05f, true, 0.01f},    {0.05f, 0.11f, false, 0},
                        {0.11f, 0.05f, false, 0},        {-0.06f, 0.05f, false, 0},
                        {0.05f, -0.01f, false, 0}};
    for (const auto& p : proben) {
        Hit h = shoot(q, vector(p.x, p.y, 5), vector(0, 0, -1));
        EXPECT_EQ(h.ok, p.innen) << p.x << " " << p.y;
        if (h.ok) {
            EXPECT_NEAR(h.h1.z, p.z, 1e-6) << p.x << " " << p.y;
        }
    }
    vector lo, hi;
    q.testgrobj(&lo, &hi, vector(0, 0, 0), vector(0, 0, 0));
    int treffer = 0;
    strahlenraster(vector(0, 0.05f, 1), -1, 0.15f, 0.15f, 60, [&](vector O, vector D) {
        Hit h = shoot(q, O, D);
        if (!h.ok) return;
        treffer++;
        EXPECT_TRUE(lo.x <= h.h1.x && h.h1.x <= hi.x && lo.y <= h.h1.y && h.h1.y <= hi.y &&
                    lo.z <= h.h1.z && h.h1.z <= hi.z)
            << h.h1.x << " " << h.h1.y << " " << h.h1.z;
    });
    EXPECT_GT(treffer, 500);  // the outline covers 0.015 of the 0.09 seen: 600 of 3600 rays
}

TEST(Polygon, TriangleInsideEdgeAndOutside) {
    polygon t;
    setTriangle(t);
    EXPECT_EQ(t.anzahl, 3);
    expectVec(t.normale, 0, 0, 1);
    EXPECT_TRUE(shoot(t, vector(0.25f, 0.25f, 1), vector(0, 0, -1)).ok);
    // On the hypotenuse: the straight angle rounds just below pi, inside the tolerance.
    EXPECT_TRUE(shoot(t, vector(0.5f, 0.5f, 1), vector(0, 0, -1)).ok);
    EXPECT_FALSE(shoot(t, vector(0.6f, 0.6f, 1), vector(0, 0, -1)).ok);
    EXPECT_FALSE(shoot(t, vector(-0.1f, 0.5f, 1), vector(0, 0, -1)).ok);
}

TEST(Polygon, CollinearVerticesGiveZeroNormalAndNoHit) {
    polygon t;
    vector a(0, 0, 0), b(1, 0, 0), c(2, 0, 0);
    t.set(&a, &b, &c, static_cast<vector*>(nullptr));
    expectVec(t.normale, 0, 0, 0);
    EXPECT_FALSE(shoot(t, vector(1, 0, 1), vector(0, 0, -1)).ok);
}

TEST(PolygonDeathTest, NonPlanarQuadrilateral) {
    auto quad = [](vector last) {
        polygon p;
        p.setvector(0, vector(0, 0, 0));
        p.setvector(1, vector(1, 0, 0));
        p.setvector(2, vector(1, 1, 0));
        p.setvector(3, last);
    };
    const char* msg = "^ray: Vektoren des Polygons bilden keine Ebene!\n$";
    EXPECT_EXIT(quad(vector(0, 1, 0.01f)), ::testing::ExitedWithCode(1), msg);
    EXPECT_EXIT(quad(vector(0, 0, 0)), ::testing::ExitedWithCode(1), msg);  // a copy of vertex 0
}

TEST(Polygon, SetAcceptsNonPlanarQuadrilateral) {
    polygon p;
    vector a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 5);
    p.set(&a, &b, &c, &d);
    EXPECT_EQ(p.anzahl, 4);
    expectVec(p.punkt[3], 0, 1, 5);
}

TEST(Polygon, BoundingBoxTestsVerticesNotEnlargedBox) {
    polygon t;
    setTriangle(t);
    vector lo, hi;
    EXPECT_TRUE(t.testgrobj(&lo, &hi, vector(0, 0, 0), vector(1, 1, 1)));
    expectVec(lo, -0.001f, -0.001f, -0.001f);
    expectVec(hi, 1.001f, 1.001f, 0.001f);
    EXPECT_FALSE(t.testgrobj(&lo, &hi, vector(0, 0, 0), vector(0.99f, 1, 1)));
}

TEST(Polygon, Getpoints) {
    polygon t;
    setTriangle(t);
    vector p(7, 7, 7);
    EXPECT_FALSE(t.getpoints(&p, 0));
    EXPECT_FALSE(t.getpoints(&p, 4));
    expectVec(p, 7, 7, 7);
    ASSERT_TRUE(t.getpoints(&p, 2));
    expectVec(p, 1, 0, 0);

    polygon q;
    vector a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    q.set(&a, &b, &c, &d);
    ASSERT_TRUE(q.getpoints(&p, 4));
    expectVec(p, 0, 1, 0);
    EXPECT_FALSE(q.getpoints(&p, 5));
}

TEST(Polygon, VertexNormalInterpolation) {
    polygon t;
    setTriangle(t);
    vector n0(1, 0, 0), n1(0, 1, 0), n2(0, 0, 1);
    // Without setn the face normal answers, wherever the point is.
    expectVec(t.getn(vector(0.3f, 0.1f, 0)), 0, 0, 1);
    t.setn(&n0, &n1, &n2, static_cast<vector*>(nullptr));
    EXPECT_EQ(t.glatt, 1);
    // Circumcentre: equal distances, equal weights 2/3.
    float k = 1 / std::sqrt(3.0f);
    vector g = t.getn(vector(0.5f, 0.5f, 0));
    EXPECT_NEAR(g.x, k, 1e-6);
    EXPECT_NEAR(g.y, k, 1e-6);
    EXPECT_NEAR(g.z, k, 1e-6);
    // At vertex 0: distances 0, 1, 1 give weights 1, 1/2, 1/2.
    float m = 1 / std::sqrt(1.5f);
    g = t.getn(vector(0, 0, 0));
    EXPECT_NEAR(g.x, m, 1e-6);
    EXPECT_NEAR(g.y, 0.5f * m, 1e-6);
    EXPECT_NEAR(g.z, 0.5f * m, 1e-6);
    // The hit answers the blended normal, flipped for a ray from below.
    Hit h = shoot(t, vector(0, 0, -1), vector(0.5f, 0.5f, 1));  // reaches (0.5, 0.5, 0)
    ASSERT_TRUE(h.ok);
    EXPECT_NEAR(h.n1.x, -k, 1e-6);
    EXPECT_NEAR(h.n2.z, k, 1e-6);
    // set() clears the smooth flag again.
    setTriangle(t);
    EXPECT_EQ(t.glatt, 0);
    expectVec(t.vnormale[1], 0, 0, 1);
}

// A smooth triangle 0.002 across, all of whose vertices lie within the zero distance of each
// other and of any point on it, blends its normals as the same triangle 100 times larger does:
// at the circumcentre the direction of n0 + n1 + n2, at vertex 0 weights 1, 1/2, 1/2.
TEST(Polygon, TinySmoothTriangleBlendsItsNormals) {
    vector n0(1, 0, 0), n1(0, 1, 0), n2(0, 0, 1);
    for (float s : {0.002f, 0.2f}) {
        SCOPED_TRACE(s);
        polygon t;
        vector a(0, 0, 0), b(s, 0, 0), c(0, s, 0);
        t.set(&a, &b, &c, static_cast<vector*>(nullptr));
        t.setn(&n0, &n1, &n2, static_cast<vector*>(nullptr));
        float k = 1 / std::sqrt(3.0f), m = 1 / std::sqrt(1.5f);
        expectVecNear(t.getn(vector(s / 2, s / 2, 0)), k, k, k, 1e-6f);
        expectVecNear(t.getn(a), m, 0.5f * m, 0.5f * m, 1e-6f);
    }
}

TEST(Polygon, NoMeshAnswersSafely) {
    polygon t;
    setTriangle(t);
    EXPECT_EQ(t.getpatchlist(), nullptr);
    color c = t.getpatchcolor(vector(0, 0, 1), vector(0, 0, 0), vector(0, 0, -1));
    EXPECT_EQ(c.r + c.g + c.b, 0);
}

TEST(Polygon, MeshHookBuildsReplacesAndFrees) {
    pruefeNetzHaken<polygon, polypatch>(
        [](polygon& q) {
            q.setvector(0, vector(0, 0, 0));
            q.setvector(1, vector(1, 0, 0));
            q.setvector(2, vector(1, 1, 0));
            q.setvector(3, vector(0, 1, 0));
        },
        0.25f, 4, [](polypatch& n, grobj& g) {
            EXPECT_EQ(n.anzahl, 4);
            // Seen from above, the mean of what the leaves gave their vertices.
            for (patchtreelist* l = n.baeume; l != nullptr; l = l->naechst) {
                for (patchtree* t : {l->baum->teil1, l->baum->teil2}) {
                    ASSERT_TRUE(t->blatt());
                    t->farbe = color(0.2f, 0.4f, 0.6f);
                    t->setpatchtreecolor(0.5f);
                }
            }
            color c =
                g.getpatchcolor(vector(0.3f, 0.6f, 5), vector(0.3f, 0.6f, 0), vector(0, 0, -1));
            EXPECT_NEAR(c.r, 0.1f, 1e-6);
            EXPECT_NEAR(c.g, 0.2f, 1e-6);
            EXPECT_NEAR(c.b, 0.3f, 1e-6);
        });
}

// Two triangles sharing the diagonal of a square, seen from points scattered over a box around
// it and aimed at points of the diagonal: the cosine of the straight angle there may round below
// -1, yet every such ray meets one of them (a closed mesh has no seam to look through).
TEST(Polygon, RayAtASharedEdgeMeetsOneOfItsTriangles) {
    vector a(-1, -1, 0.3f), b(1, -1, -0.2f), c(1, 1, 0.4f), d(-1, 1, -0.1f);
    polygon t1, t2;
    t1.set(&a, &b, &c, static_cast<vector*>(nullptr));
    t2.set(&a, &c, &d, static_cast<vector*>(nullptr));
    unsigned seed = 12345;
    auto zufall = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
    };
    int durch = 0;
    for (int k = 0; k < 20000; k++) {
        float s = 0.01f + 0.98f * zufall();  // clear of the corners
        vector X = a + s * (c - a);
        vector O(zufall() * 8 - 4, zufall() * 8 - 4, zufall() < 0.5f ? 3.0f : -3.0f);
        vector D = X - O;
        if (!shoot(t1, O, D).ok && !shoot(t2, O, D).ok) durch++;
    }
    EXPECT_EQ(durch, 0);
}

namespace {

// The nearest hit of the ray among the polygons.
bool naechster(const std::vector<polygon*>& liste, vector O, vector D, vector* H) {
    bool getroffen = false;
    float beste = 0;
    for (polygon* p : liste) {
        Hit h = shoot(*p, O, D);
        if (!h.ok || (getroffen && abs(h.h1 - O) >= beste)) continue;
        getroffen = true;
        beste = abs(h.h1 - O);
        *H = h.h1;
    }
    return getroffen;
}

}  // namespace

// The twisted sheet y = 2xz over -0.5..0.5 as 10 x 10 quadrilaterals, each bent by 0.02 yet
// passing the coplanarity test, against the same cells as the triangles (0, 1, 2) and (0, 2, 3):
// seen from above at a slant, every ray meets both at the same point, and none slips through
// between neighbouring quadrilaterals.
TEST(Polygon, TwistedSheetOfBentQuadrilateralsIsItsTwoTrianglesPerCell) {
    std::vector<polygon*> vierecke, dreiecke;
    auto P = [](int i, int j) {
        float x = -0.5f + i * 0.1f, z = -0.5f + j * 0.1f;
        return vector(x, 2 * x * z, z);
    };
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            vector a = P(i, j), b = P(i + 1, j), c = P(i + 1, j + 1), d = P(i, j + 1);
            vierecke.push_back(new polygon);
            vierecke.back()->set(&a, &b, &c, &d);
            EXPECT_NE(vierecke.back()->innenform & polygon::KAPPE, 0);
            dreiecke.push_back(new polygon);
            dreiecke.back()->set(&a, &b, &c, static_cast<vector*>(nullptr));
            dreiecke.push_back(new polygon);
            dreiecke.back()->set(&a, &c, &d, static_cast<vector*>(nullptr));
        }
    const vector auge = 2.5f * unit(vector(0.3f, 1.6f, -1.9f));
    const vector vor = unit(-auge), rechts = unit(cross(vor, vector(0, 1, 0))),
                 hoch = cross(rechts, vor);
    int flaeche = 0, risse = 0, anders = 0;
    const int n = 150;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float sx = (x + 0.5f) / n * 2 - 1, sy = (y + 0.5f) / n * 2 - 1;
            vector D = unit(vor + 0.45f * sx * rechts + 0.45f * sy * hoch), Hv, Hd;
            bool v = naechster(vierecke, auge, D, &Hv), d = naechster(dreiecke, auge, D, &Hd);
            flaeche += d;
            risse += d && !v;
            anders += v != d || (v && abs(Hv - Hd) > 1e-5f);
        }
    EXPECT_GT(flaeche, 3000);  // the sheet fills about a seventh of the view
    EXPECT_EQ(risse, 0);
    EXPECT_EQ(anders, 0);
    for (polygon* p : vierecke) delete p;
    for (polygon* p : dreiecke) delete p;
}

// A quadrilateral whose last two vertices lie a hair apart on the edge from vertex 1 is the
// triangle of vertices 0, 1 and 3: seen from the origin, every ray the triangle takes the
// quadrilateral takes too, and no other. Gaps of 1e-4 to 1e-2, at scale 1 and 100.
TEST(Polygon, QuadrilateralWithTwoNearlyCoincidentVerticesIsTheTriangleItIs) {
    for (float s : {1.0f, 100.0f})
        for (float spalt : {1e-4f, 1e-3f, 1e-2f}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " gap " << spalt);
            vector a(-s, -s, 3.3f * s), b(s, -s, 3.3f * s), c(s, s, 3.3f * s),
                d(s, s + spalt, 3.3f * s);
            polygon q, t;
            q.setvector(0, a);
            q.setvector(1, b);
            q.setvector(2, c);
            q.setvector(3, d);
            t.set(&a, &b, &d, static_cast<vector*>(nullptr));
            int dreieck = 0, loecher = 0, mehr = 0;
            strahlenraster(vector(0, 0, 0), 1, 0.4f, 0.4f, 120, [&](vector O, vector D) {
                bool ist = shoot(q, O, D).ok, soll = shoot(t, O, D).ok;
                dreieck += soll;
                loecher += soll && !ist;
                mehr += ist && !soll;
            });
            EXPECT_GT(dreieck, 3900);  // 2 of the 7 square units seen at z = 3.3, of 14400 rays
            EXPECT_EQ(loecher, 0);
            EXPECT_EQ(mehr, 0);
        }
}

// At a sharp tip the margins of the two edges must not add up far beyond it: darts 1000 and 100
// long with a tip of 1 degree are hit on their axis a ten-thousandth of their length inside the
// tip, never as far beyond it.
TEST(Polygon, SharpDartEndsAtItsTip) {
    for (float L : {1000.0f, 100.0f}) {
        SCOPED_TRACE(L);
        float w = L * std::tan(0.5f * 3.14159265f / 180);
        polygon q;
        q.setvector(0, vector(0, w, 10));
        q.setvector(1, vector(L, 0, 10));
        q.setvector(2, vector(0, -w, 10));
        q.setvector(3, vector(0.1f * L, 0, 10));
        EXPECT_EQ(q.innenform, polygon::TEILUNG);
        EXPECT_TRUE(shoot(q, vector(L * 0.9999f, 0, 0), vector(0, 0, 1)).ok);
        EXPECT_FALSE(shoot(q, vector(L * 1.0001f, 0, 0), vector(0, 0, 1)).ok);
        EXPECT_FALSE(shoot(q, vector(L * 1.001f, 0, 0), vector(0, 0, 1)).ok);
    }
}

// A dart with edges 9e4 long lies on the floor y = -1 with its tip 20 behind the eye, pointing
// the way the eye looks: nothing of it lies in front of the eye, so nothing is hit there. A thin
// bow tie 200000 x 200, whose lobes meet 0.16 in front of the eye, is hit only on its lobes
// (|y| <= |x| / 1000) and within the rounding of its coordinates, 1e5 far out, of them.
TEST(Polygon, LongThinFiguresAreNotHitFarBeyondTheirOutline) {
    polygon dart;
    const float L = 9e4f, w = L * std::tan(0.5f * 3.14159265f / 180), T = 20;
    dart.setvector(0, vector(w, -1, -T - L));
    dart.setvector(1, vector(0, -1, -T));
    dart.setvector(2, vector(-w, -1, -T - L));
    dart.setvector(3, vector(0, -1, -T - 0.1f * L));
    EXPECT_EQ(dart.innenform, polygon::TEILUNG);
    int gemalt = 0;
    strahlenraster(vector(0, 0, 0), 1, 0.1f, 0.15f, 64, [&](vector O, vector D) {
        if (D.y < 0) gemalt += shoot(dart, O, D).ok;
    });
    EXPECT_EQ(gemalt, 0);

    polygon fliege;
    const float z = 0.16f;
    fliege.setvector(0, vector(-1e5f, -100, z));
    fliege.setvector(1, vector(1e5f, 100, z));
    fliege.setvector(2, vector(1e5f, -100, z));
    fliege.setvector(3, vector(-1e5f, 100, z));
    EXPECT_EQ(fliege.innenform, polygon::FLIEGE);
    int aussen = 0, daneben = 0;
    strahlenraster(vector(0, 0, 0), 1, 1, 0.75f, 64, [&](vector O, vector D) {
        float x = D.x / D.z * z, y = D.y / D.z * z, abstand = std::fabs(y) - std::fabs(x) / 1000;
        bool ok = shoot(fliege, O, D).ok;
        aussen += abstand > 0;
        daneben += ok && abstand > 0.02f;
    });
    EXPECT_GT(aussen, 3000);
    EXPECT_EQ(daneben, 0);
    // Along the lobes themselves: the points y = 0 of the plane.
    for (float x : {-0.15f, -0.01f, 0.01f, 0.15f, 50.0f, -5e4f})
        EXPECT_TRUE(shoot(fliege, vector(x, 0, 0), vector(0, 0, 1)).ok) << x;
}

// The answers before the angle sum against the angle sum itself, on triangles and convex
// quadrilaterals of sizes 1e-3 to 1e4, up to 1e5 from the origin, in planes of every slant,
// some of them thin or with two vertices a hair apart: rays aimed at points near an edge, from
// a hair to the polygon's size inside or outside, and at points well inside and outside. Where
// the answer is given early it is the angle sum's, and so is every hit.
TEST(Polygon, ClearCasesAreAnsweredAsTheAngleSumAnswersThem) {
    unsigned seed = 4711;
    auto zufall = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
    };
    auto einheit = [&] {
        return unit(vector(zufall() * 2 - 1, zufall() * 2 - 1, zufall() * 2 - 1) +
                    vector(1e-3f, 0, 0));
    };
    int polygone = 0, strahlen = 0, frueh = 0, anders = 0, falsch = 0;
    while (polygone < 2500) {
        float groesse = std::pow(10.0f, -3 + 7 * zufall());
        vector mitte = std::pow(10.0f, 5 * zufall()) * einheit();
        vector n = einheit(), e = unit(cross(n, einheit())), f = cross(n, e);
        int art = static_cast<int>(zufall() * 5);  // triangle, quad, thin quad, quad with twins
        float ecken[4][2];
        int anzahl = art == 0 ? 3 : 4;
        float start = 6.2831853f * zufall();
        for (int i = 0; i < anzahl; i++) {
            float w = start + 6.2831853f * (i + 0.8f * zufall()) / anzahl;
            ecken[i][0] = std::cos(w);
            ecken[i][1] = (art == 2 ? 0.02f : 1.0f) * std::sin(w);
        }
        if (art == 3) {
            ecken[3][0] = ecken[2][0] + 1e-4f;
            ecken[3][1] = ecken[2][1] + 1e-4f;
        }
        vector p[4];
        for (int i = 0; i < anzahl; i++)
            p[i] = mitte + groesse * (ecken[i][0] * e + ecken[i][1] * f);
        polygon q, r;
        q.set(&p[0], &p[1], &p[2], anzahl == 4 ? &p[3] : static_cast<vector*>(nullptr));
        r.set(&p[0], &p[1], &p[2], anzahl == 4 ? &p[3] : static_cast<vector*>(nullptr));
        if (q.innenform != 0) continue;
        r.vorab = 0;  // the angle sum alone
        polygone++;
        for (int k = 0; k < 40; k++) {
            int i = static_cast<int>(zufall() * anzahl);
            vector a = p[i], b = p[(i + 1) % anzahl];
            vector quer = unit(cross(q.normale, b - a));
            float abstand = groesse * std::pow(10.0f, -8 + 8.5f * zufall()) * (zufall() < 0.5f ? -1 : 1);
            vector Z = a + (zufall() * 1.4f - 0.2f) * (b - a) + abstand * quer;
            vector O = Z + groesse * (0.2f + 3 * zufall()) * unit(q.normale + 0.7f * einheit());
            Hit h = shoot(q, O, Z - O), g = shoot(r, O, Z - O);
            strahlen++;
            int klar = q.vorab != 0 ? q.vorentscheid(h.h1) : 0;
            frueh += klar != 0;
            falsch += klar != 0 && (klar > 0) != q.winkelsumme(h.h1);
            anders += h.ok != g.ok || (h.ok && (abs(h.h1 - g.h1) != 0 || abs(h.n1 - g.n1) != 0));
        }
    }
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(anders, 0);
    EXPECT_GT(frueh, strahlen / 5);  // most rays aim within a hair of an edge
}

// The clear cases of the square: its middle is inside and a point beyond an edge by a fifth of
// its size outside without the angle sum; a point a hair from an edge is left to it.
TEST_F(Square, ClearCasesNeedNoAngleSum) {
    EXPECT_EQ(q.vorab, 1);
    EXPECT_EQ(q.vorentscheid(vector(0.5f, 0.5f, 0)), 1);
    EXPECT_EQ(q.vorentscheid(vector(0.5f, -0.2f, 0)), -1);
    EXPECT_EQ(q.vorentscheid(vector(0.5f, 1e-6f, 0)), 0);
    EXPECT_EQ(q.vorentscheid(vector(0.5f, -1e-6f, 0)), 0);
}
