#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include "support/geomtest.h"
#include "support/netztest.h"

#include <cmath>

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
