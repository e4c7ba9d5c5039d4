/*
 * Checks how a bezier builder turns a 4 by 4 control net into a grid of points and normals and
 * then into smooth triangles linked into a scene. Most tests lay a flat net with Netz, let flaeche
 * build it into a Szene, and walk the resulting chain with kette; those that inspect the grid or
 * the control net drive the builder themselves. The triangles outlive the builder, while the grid
 * has to be freed through the builder's pointer before the builder goes.
 */
#include "geometry/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/polygon.h"
#include "support/adressraum.h"
#include "support/geomtest.h"
#include "support/bauliste.h"

namespace {

// kontrollnetz[i][j] = (s*i, 0, s*j): the patch is P(u, v) = (3su, 0, 3sv), normal (0, -1, 0).
struct Netz {
    vector k[4][4];
    // The spacing s makes each edge 3s long: 1/6 gives edges of 0.5, and 0 puts all sixteen points
    // on the origin.
    explicit Netz(float s = 1) {
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) k[i][j] = vector(s * i, 0, s * j);
    }
};

// The builder gets the addresses of the scene's three list pointers, so s must outlive it.
bezier* builder(Szene& s, char zeichen) {
    return new bezier(&s.haupt, &s.liste, &s.partner, zeichen, MAT[0], MAT[1], MAT[2], MAT[3],
                      MAT[4], MAT[5], MAT[6], MAT[7], MAT[8], MAT[9], MAT[10]);
}

// The scene reader's sequence: construct, init with the counts, free the grid and the builder.
// Answers the grid sizes the builder chose.
std::pair<int, int> flaeche(Szene& s, Netz n, unsigned short a, unsigned short b,
                          char zeichen = 'N', cover* c = nullptr) {
    bezier* z = builder(s, zeichen);
    z->init(c, a, b, n.k);
    // The sizes are copied out here because the builder is gone before they are returned.
    std::pair<int, int> g(z->nu, z->nv);
    delete[] z->gitter;
    delete z;
    return g;
}

// a, b and c follow the corner order of the triangle, so a swapped pair of normals fails even when
// the set is right.
void expectNormalen(obj* o, vector a, vector b, vector c) {
    polygon* p = poly(o);
    EXPECT_EQ(p->glatt, 1);
    expectVec(p->vnormale[0], a.x, a.y, a.z);
    expectVec(p->vnormale[1], b.x, b.y, b.z);
    expectVec(p->vnormale[2], c.x, c.y, c.z);
}

}  // namespace

TEST(Bezier, ConstructorStoresEntry) {
    Szene s;
    bezier* z = builder(s, 'X');
    EXPECT_EQ(z->letzteshaupt, &s.haupt);
    EXPECT_EQ(z->liste, &s.liste);
    EXPECT_EQ(z->letztespartner, &s.partner);
    EXPECT_EQ(z->zeichen, 'X');
    EXPECT_EQ(z->material[0], MAT[0]);
    EXPECT_EQ(z->material[10], MAT[10]);
    // No grid exists before init, so this test has only the builder to delete.
    EXPECT_EQ(z->gitter, nullptr);
    delete z;
}

TEST(Bezier, ValueInterpolatesTheCornersOfTheNet) {
    Szene s;
    bezier* z = builder(s, 'N');
    Netz n;
    // Filling the net by hand lets bezier_value be called without init, so no grid or triangles
    // are made.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) z->kontrollnetz[i][j] = n.k[i][j];
    vector p, nn;
    z->bezier_value(0, 0, &p, &nn);
    expectVec(p, 0, 0, 0);
    expectVec(nn, 0, -1, 0);
    z->bezier_value(1, 1, &p, &nn);
    expectVec(p, 3, 0, 3);
    z->bezier_value(1, 0, &p, &nn);
    expectVec(p, 3, 0, 0);
    z->bezier_value(0.5f, 0.25f, &p, &nn);
    expectVec(p, 1.5f, 0, 0.75f);
    expectVec(nn, 0, -1, 0);

    // One inner control point raised by 9: y = 9 B1(u) B1(v), with B1(1/2) = 3/8 and
    // B1'(1/2) = -3/4, so Pu = (3, -2.53125, 0) and Pv = (0, -2.53125, 3) at the centre.
    z->kontrollnetz[1][1].y = 9;
    z->bezier_value(0.5f, 0.5f, &p, &nn);
    expectVec(p, 1.5f, 1.265625f, 1.5f);
    // This is Pu x Pv before scaling: x = -2.53125 * 3 = -7.59375 and y = -(3 * 3) = -9. The y of
    // the point above is 9 * 3/8 * 3/8 = 1.265625.
    double nx = -7.59375, ny = -9, nz = -7.59375, l = std::sqrt(nx * nx + ny * ny + nz * nz);
    EXPECT_NEAR(nn.x, nx / l, 1e-6);
    EXPECT_NEAR(nn.y, ny / l, 1e-6);
    EXPECT_NEAR(nn.z, nz / l, 1e-6);

    // A corner whose neighbours along u and v coincide with it has no tangents there.
    z->kontrollnetz[1][0] = z->kontrollnetz[0][0];
    z->kontrollnetz[0][1] = z->kontrollnetz[0][0];
    // At this corner Pu = 3(P10 - P00) and Pv = 3(P01 - P00) are both zero, so the normal must
    // come out as the zero vector and not as NaN from a division by length 0.
    z->bezier_value(0, 0, &p, &nn);
    expectVec(nn, 0, 0, 0);
    delete z;
}

TEST(Bezier, FlatPatchOnAThreeByThreeGrid) {
    Szene s;
    bezier* z = builder(s, 'N');
    Netz n;
    // The arguments count cells, and a grid has one point more than cells in each direction: 2
    // gives 3.
    z->init(nullptr, 2, 2, n.k);
    EXPECT_EQ(z->nu, 3);
    EXPECT_EQ(z->nv, 3);
    // Grid point (iu 2, iv 1) sits at u = 1, v = 0.5.
    expectVec(z->gitter[2 * (1 * 3 + 2)], 3, 0, 1.5f);
    // The grid stores point and normal in pairs, row by row along u: point (2, 1) is at 2 * 5 = 10
    // and its normal at 11.
    expectVec(z->gitter[2 * (1 * 3 + 2) + 1], 0, -1, 0);
    for (int i = 0; i < 4; i++) expectVec(z->kontrollnetz[3][i], 3, 0, i);
    delete[] z->gitter;
    delete z;

    std::vector<obj*> d = kette(s.liste, &obj::naechst);
    // 2 by 2 cells with two triangles each; the grid is already freed, so the triangles must hold
    // their own corners.
    ASSERT_EQ(d.size(), 8u);
    const vector N(0, -1, 0);
    // Every corner lies in the plane of the corner control points: all cells are cut B-D.
    expectDreieck(d[0], vector(0, 0, 0), vector(1.5f, 0, 0), vector(0, 0, 1.5f));
    // A cell has corners A, B, C, D running round it from its lowest u and v, with B one step
    // along u. A cut B-D gives ABD and then BCD, and the cells advance along u first, so d[2]
    // opens cell (1, 0).
    expectDreieck(d[1], vector(1.5f, 0, 0), vector(1.5f, 0, 1.5f), vector(0, 0, 1.5f));
    expectDreieck(d[2], vector(1.5f, 0, 0), vector(3, 0, 0), vector(1.5f, 0, 1.5f));
    expectDreieck(d[7], vector(3, 0, 1.5f), vector(3, 0, 3), vector(1.5f, 0, 3));
    for (obj* o : d) expectNormalen(o, N, N, N);
}

TEST(Bezier, DiagonalAvoidsTheCornerFarthestOffTheCornerPlane) {
    // One cell whose corner D = kontrollnetz[0][3] is lifted by h off the plane y = 0 of the other
    // three corners; its measure is 9h, the others' 0.
    for (float h : {1.0f, -1.0f}) {
        SCOPED_TRACE(h);
        Netz n;
        n.k[0][3].y = h;
        Szene s;
        flaeche(s, n, 1, 1);
        std::vector<obj*> d = kette(s.liste, &obj::naechst);
        ASSERT_EQ(d.size(), 2u);
        const vector A(0, 0, 0), B(3, 0, 0), C(3, 0, 3), D(0, h, 3);
        // At D: Pu = (3, -3h, 0), Pv = (0, 3h, 3), so the normal is unit(-9h, -9, 9h).
        float r = 1 / std::sqrt(3.0f);
        // The scale r fits only h = 1 and h = -1, where (-9h, -9, 9h) has length 9 sqrt(3).
        const vector NA(0, -1, 0), ND(-h * r, -r, h * r);
        // The sign of the measure counts. At h = 1 D has the largest value, 9, and the cut A-C
        // passes it by; at h = -1 D has -9, the smallest, and the cut B-D runs through it.
        if (h > 0) {
            expectDreieck(d[0], A, B, C);
            expectDreieck(d[1], A, C, D);
            // C keeps the plain normal because its neighbours in the net, [2][3] and [3][2], stay
            // at y = 0.
            expectNormalen(d[1], NA, vector(0, -1, 0), ND);
        } else {
            expectDreieck(d[0], A, B, D);
            expectDreieck(d[1], B, C, D);
            expectNormalen(d[0], NA, vector(0, -1, 0), ND);
        }
    }
}

// One case: the net, the requested cells a and b, and the grid points nu and nv expected from
// them.
struct Dichte {
    const char* name;
    Netz netz;
    unsigned short a, b;
    int nu, nv;
};

TEST(Bezier, DenseRequestsGetFifteenPointsPerUnitOfTheShorterEdge) {
    Netz schief;  // boundary along u at v = 0 stretched to 6: the shorter edge, 3, counts
    // Only the row v = 0 is stretched, so the opposite edge keeps length 3 and limits u to 3 * 15
    // = 45 points.
    for (int i = 0; i < 4; i++) schief.k[i][0].x = 2.0f * i;
    const Dichte faelle[] = {
        {"not dense: counts kept", Netz(), 2, 2, 3, 3},
        {"edges 3, counts 100", Netz(), 100, 100, 45, 45},
        {"edges 0.5, counts 10", Netz(1 / 6.0f), 10, 10, 15, 15},
        {"edges 2.5: whole units only", Netz(2.5f / 3), 100, 44, 30, 30},
        {"count 0", Netz(), 0, 2, 1, 3},
        {"shorter of two edges", schief, 100, 3, 45, 4},
        {"degenerate net", Netz(0), 2, 2, 15, 15},
    };
    for (const Dichte& f : faelle) {
        SCOPED_TRACE(f.name);
        Szene s;
        std::pair<int, int> g = flaeche(s, f.netz, f.a, f.b);
        EXPECT_EQ(g.first, f.nu);
        EXPECT_EQ(g.second, f.nv);
        // 45 by 45 points give 2 * 44 * 44 = 3872 triangles; a single row of points gives none.
        EXPECT_EQ(kette(s.liste, &obj::naechst).size(), size_t(2 * (f.nu - 1) * (f.nv - 1)));
    }
}

TEST(Bezier, EdgesThirteenUnitsLongMayAskForMoreThan32768Points) {
    Szene s;
    // Edges of 14 allow 14 * 15 = 210 points, so the 200 asked for are kept; 200 * 200 = 40000 is
    // more than a signed 16-bit index can hold.
    std::pair<int, int> g = flaeche(s, Netz(14 / 3.0f), 199, 199);
    ASSERT_EQ(g, std::make_pair(200, 200));
    std::vector<obj*> d = kette(s.liste, &obj::naechst);
    ASSERT_EQ(d.size(), 2u * 199 * 199);
    // The last cell, (198, 198), cut B-D: B = P(1, 198/199), C = P(1, 1), D = P(198/199, 1).
    polygon* p = poly(d.back());
    // k lies one grid step before the far edge. A step is 14 / 199, about 0.07, so the tolerance e
    // still tells neighbouring points apart.
    const float e = 1e-4f, k = 14.0f * 198 / 199;
    EXPECT_NEAR(p->punkt[0].x, 14, e);
    EXPECT_NEAR(p->punkt[0].z, k, e);
    EXPECT_NEAR(p->punkt[1].x, 14, e);
    EXPECT_NEAR(p->punkt[1].z, 14, e);
    EXPECT_NEAR(p->punkt[2].x, k, e);
    EXPECT_NEAR(p->punkt[2].z, 14, e);
}

TEST(Bezier, LargestCountKeepsTheLargestGrid) {
    // 65535 cells are 65536 points, one more than the count holds; edges of 6000 are not dense.
    Szene s;
    bezier* z = builder(s, 'N');
    Netz n(2000);
    z->init(nullptr, 65535, 0, n.k);
    EXPECT_EQ(z->nu, 65535);
    EXPECT_EQ(z->nv, 1);
    // The shortened grid must still reach u = 1, so its last point, number 65534, lies at 3 * 2000
    // = 6000.
    expectVec(z->gitter[2 * 65534], 6000, 0, 0);
    delete[] z->gitter;
    delete z;
    // With nv = 1 there are no cells, so nothing may be linked into the scene.
    EXPECT_EQ(s.liste, nullptr);
}

TEST(Bezier, TrianglesAreLinkedByTheRoleLetter) {
    cover c;
    {
        SCOPED_TRACE("main entry");
        Szene s;
        obj* m = s.hauptobjekt();
        flaeche(s, Netz(), 2, 1, 'N', &c);
        std::vector<obj*> d = kette(m->naechst, &obj::naechst);
        ASSERT_EQ(d.size(), 4u);
        // Main entries are appended behind m, and the scene's end pointer must move on to the last
        // triangle.
        EXPECT_EQ(s.haupt, d[3]);
        for (obj* o : d) {
            EXPECT_EQ(o->rolle, 0);
            EXPECT_EQ(o->oberflaeche, &c);
            EXPECT_EQ(poly(o)->ebene, 0);
        }
        expectMaterial(d[0]);
    }
    for (char zeichen : {'S', 'Y'}) {
        SCOPED_TRACE(zeichen);
        Szene s;
        obj* m = s.hauptobjekt();
        flaeche(s, Netz(), 2, 1, zeichen);
        std::vector<obj*> d = kette(m->partner, &obj::partner);
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(s.partner, d[3]);
        // Partner triangles hang from m's partner chain and move only the partner pointer; the
        // main chain must stay as it was.
        EXPECT_EQ(s.haupt, m);
        EXPECT_EQ(m->naechst, nullptr);
        expectDreieck(d[0], vector(0, 0, 0), vector(1.5f, 0, 0), vector(0, 0, 3));
        for (obj* o : d) {
            EXPECT_EQ(o->rolle, zeichen == 'S' ? 1 : 2);
            EXPECT_EQ(poly(o)->ebene, 1);
            EXPECT_EQ(poly(o)->glatt, 1);
            EXPECT_EQ(o->oberflaeche, nullptr);
        }
    }
}

TEST(Bezier, ListingOnStandardError) {
    Szene s;
    bezier* z = builder(s, 'N');
    Netz n(0.5f);
    z->init(nullptr, 2, 3, n.k);
    // Capturing starts after init, so the text compared comes from ausgabe alone.
    testing::internal::CaptureStderr();
    z->ausgabe();
    // The second line shows the cell counts 2 and 3, not the 3 and 4 points. Each later line holds
    // one j, with i running along it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Bezier Ausgabe!\n2 3\n"
              "0 0 0, 0.5 0 0, 1 0 0, 1.5 0 0, \n"
              "0 0 0.5, 0.5 0 0.5, 1 0 0.5, 1.5 0 0.5, \n"
              "0 0 1, 0.5 0 1, 1 0 1, 1.5 0 1, \n"
              "0 0 1.5, 0.5 0 1.5, 1 0 1.5, 1.5 0 1.5, \n");
    delete[] z->gitter;
    delete z;
}

TEST(BezierDeathTest, GridBeyondMemoryEndsWithTheMemoryMessage) {
    MIT_ADRESSRAUMGRENZE();
    auto versuch = [] {
        // The lambda body runs in the child process of EXPECT_EXIT, which keeps this call away
        // from the other tests.
        wenigSpeicher();
        Szene s;
        Netz n(2000);
        // Edges of 6000 would allow 90000 points, so the density rule does not shrink the request,
        // and the grid needs 65535 * 65535, about 4.3 billion, points.
        flaeche(s, n, 65535, 65535);
        // Reached only if the build succeeds; status 0 then fails the test, which expects 1.
        std::exit(0);
    };
    EXPECT_EXIT(versuch(), ::testing::ExitedWithCode(1),
                "^Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n$");
}
