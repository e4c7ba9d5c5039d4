#include "geometry/block.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/geomtest.h"
#include "support/netztest.h"

namespace {

const vector cube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

class UnitCube : public ::testing::Test {
protected:
    void SetUp() override {
        for (unsigned char i = 0; i < 8; i++) b.setvector(i, cube[i]);
    }
    block b;
};

}  // namespace

TEST(Block, CornersBuildTheFacesWithCorner7) {
    block b;
    EXPECT_EQ(b.fertig, 0);
    for (unsigned char i = 0; i < 7; i++) b.setvector(i, cube[i]);
    EXPECT_EQ(b.fertig, 0);
    EXPECT_EQ(b.seite[5].anzahl, 0);  // no face before corner 7
    // Seven corners: no hit, and nothing recorded.
    b.eintrittsseite = 3;
    EXPECT_FALSE(shoot(b, vector(0.5f, 0.5f, -5), vector(0, 0, 1)).ok);
    EXPECT_EQ(b.eintrittsseite, 3);

    b.setvector(7, cube[7]);
    EXPECT_EQ(b.fertig, 1);
    const int ecken[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {0, 4, 7, 3}, {0, 1, 5, 4}, {3, 2, 6, 7}, {4, 5, 6, 7}};
    for (int f = 0; f < 6; f++) {
        EXPECT_EQ(b.seite[f].anzahl, 4);
        for (int k = 0; k < 4; k++) {
            vector v = b.seite[f].punkt[k];
            vector w = cube[ecken[f][k]];
            EXPECT_TRUE(v.x == w.x && v.y == w.y && v.z == w.z) << "face " << f << " vertex " << k;
        }
    }
    // An index past 7 is refused.
    b.setvector(8, vector(9, 9, 9));
    vector p;
    ASSERT_TRUE(b.getpoints(&p, 8));
    expectVec(p, 0, 1, 1);
}

TEST_F(UnitCube, EntryByTheNearerFace) {
    Hit h = shoot(b, vector(0.5f, 0.5f, -5), vector(0, 0, 1));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0.5f, 0.5f, 0);
    expectVec(h.n1, 0, 0, -1);
    expectVec(h.h2, 0.5f, 0.5f, 1);
    expectVec(h.n2, 0, 0, -1);  // both faces turn their normals toward the origin
    EXPECT_EQ(b.eintrittsseite, 0);
    EXPECT_EQ(b.austrittsseite, 5);
    expectVec(b.eintrittspunkt, 0.5f, 0.5f, 0);

    // Face 0 is found first but lies farther.
    h = shoot(b, vector(0.5f, 0.5f, 5), vector(0, 0, -1));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0.5f, 0.5f, 1);
    expectVec(h.n1, 0, 0, 1);
    expectVec(h.h2, 0.5f, 0.5f, 0);
    expectVec(h.n2, 0, 0, 1);
    EXPECT_EQ(b.eintrittsseite, 5);
    EXPECT_EQ(b.austrittsseite, 0);
    expectVec(b.eintrittspunkt, 0.5f, 0.5f, 1);

    // Sideways through faces 2 and 1.
    h = shoot(b, vector(-3, 0.25f, 0.75f), vector(1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0, 0.25f, 0.75f);
    expectVec(h.n1, -1, 0, 0);
    expectVec(h.h2, 1, 0.25f, 0.75f);
    EXPECT_EQ(b.eintrittsseite, 2);
    EXPECT_EQ(b.austrittsseite, 1);
}

TEST_F(UnitCube, OriginInsideSeesOneFace) {
    Hit h = shoot(b, vector(0.5f, 0.5f, 0.5f), vector(0, 0, 1), true);  // transp is ignored
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 0.5f, 0.5f, 1);
    expectVec(h.h2, 0.5f, 0.5f, 1);
    expectVec(h.n1, 0, 0, -1);
    expectVec(h.n2, 0, 0, -1);
    EXPECT_EQ(b.eintrittsseite, 5);
    EXPECT_EQ(b.austrittsseite, 5);
    expectVec(b.eintrittspunkt, 0.5f, 0.5f, 1);
}

TEST_F(UnitCube, MissKeepsTheLastExit) {
    ASSERT_TRUE(shoot(b, vector(0.5f, 0.5f, -5), vector(0, 0, 1)).ok);
    EXPECT_FALSE(shoot(b, vector(5, 5, 5), vector(1, 0, 0)).ok);
    EXPECT_EQ(b.eintrittsseite, 8);
    EXPECT_EQ(b.austrittsseite, 5);
    expectVec(b.eintrittspunkt, 0.5f, 0.5f, 0);
}

TEST_F(UnitCube, TieOnAnEdgeGoesToTheHigherFace) {
    // Through the edge y = z = 0 that faces 0 and 3 share: both report the same point at the
    // same distance, and face 3 is the entry. The ray leaves by the edge of faces 4 and 5, which
    // are never asked.
    float c = std::sqrt(0.5f);
    Hit h = shoot(b, vector(0.5f, -1, -1), vector(0, c, c));
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(b.eintrittsseite, 3);
    EXPECT_EQ(b.austrittsseite, 0);
    // Both faces compute the very same point (a few ulp off the edge).
    EXPECT_TRUE(h.h1.x == h.h2.x && h.h1.y == h.h2.y && h.h1.z == h.h2.z);
    EXPECT_NEAR(h.h1.y, 0, 1e-6);
    EXPECT_NEAR(h.h1.z, 0, 1e-6);
    expectVec(h.n1, 0, -1, 0);
    expectVec(h.n2, 0, 0, -1);
}

TEST_F(UnitCube, BoxAndPoints) {
    vector lo, hi;
    EXPECT_TRUE(b.testgrobj(&lo, &hi, vector(0, 0, 0), vector(1, 1, 1)));
    expectVec(lo, 0, 0, 0);  // no margin
    expectVec(hi, 1, 1, 1);
    EXPECT_FALSE(b.testgrobj(&lo, &hi, vector(0, 0, 0), vector(1, 1, 0.99f)));
    EXPECT_FALSE(b.testgrobj(&lo, &hi, vector(0.01f, 0, 0), vector(1, 1, 1)));
    vector p;
    ASSERT_TRUE(b.getpoints(&p, 1));
    expectVec(p, 0, 0, 0);
    ASSERT_TRUE(b.getpoints(&p, 7));
    expectVec(p, 1, 1, 1);
    p = vector(7, 7, 7);
    EXPECT_FALSE(b.getpoints(&p, 0));
    EXPECT_FALSE(b.getpoints(&p, 9));
    expectVec(p, 7, 7, 7);
}

TEST(Block, SlantedCornersGiveTheirOwnBox) {
    // A parallelepiped: the top face shifted by (2, 0) over the unit square.
    block b;
    for (unsigned char i = 0; i < 8; i++) b.setvector(i, i < 4 ? cube[i] : cube[i] + vector(2, 0, 0));
    vector lo, hi;
    EXPECT_TRUE(b.testgrobj(&lo, &hi, vector(0, 0, 0), vector(3, 1, 1)));
    expectVec(lo, 0, 0, 0);
    expectVec(hi, 3, 1, 1);
    // The slanted side faces: x = 2.5 at height 0.5 lies inside.
    Hit h = shoot(b, vector(5, 0.5f, 0.5f), vector(-1, 0, 0));
    ASSERT_TRUE(h.ok);
    expectVec(h.h1, 2, 0.5f, 0.5f);
    expectVec(h.h2, 1, 0.5f, 0.5f);
}

TEST(BlockDeathTest, NonPlanarFaceEndsTheProgram) {
    block b;
    for (unsigned char i = 0; i < 7; i++) b.setvector(i, cube[i]);
    // Faces 2 and 4 stay planar, face 5 does not.
    EXPECT_EXIT(b.setvector(7, vector(0, 1, 1.2f)), ::testing::ExitedWithCode(1),
                "^ray: Vektoren des Polygons bilden keine Ebene!\n$");
}

TEST(Block, MadeByTypeCode11WithoutMesh) {
    obj* o = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 11, 0);
    block* b = dynamic_cast<block*>(o->geometrie);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->fertig, 0);
    EXPECT_EQ(b->netz, nullptr);
    EXPECT_FALSE(shoot(*b, vector(0, 0, -5), vector(0, 0, 1)).ok);
    expectNoMeshHooks(*b);
    delete o;
}

TEST(Block, MeshHookMeshesTheSixFaces) {
    pruefeNetzHaken<block, blockpatch>(
        [](block& b) {
            for (unsigned char i = 0; i < 8; i++) b.setvector(i, cube[i]);
        },
        1.0f, 24, [](blockpatch& n, grobj&) {
            expectVec(n.ecke[6], 1, 1, 1);
            expectVec(n.baeume->baum->normale, 0, 0, -1);
        });
}
