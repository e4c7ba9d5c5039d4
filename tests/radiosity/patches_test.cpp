#include "radiosity/patches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/polygon.h"
#include "support/netzszene.h"

namespace {

// Every mesh sets the shared minimum area; each test puts it back as it found it.
class Netz : public ::testing::Test {
    Radiosityzustand zustand;
};

void expectNear(vector v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void expectColor(color c, float r, float g, float b, float tol = 1e-6f) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
}

std::vector<patchtree*> wurzeln(const patch& p) {
    std::vector<patchtree*> w;
    for (patchtreelist* l = p.baeume; l != nullptr; l = l->naechst) w.push_back(l->baum);
    return w;
}

std::vector<pointlist*> ecken(const patch& p) {
    std::vector<pointlist*> v;
    for (pointlist* e = p.punkte; e != nullptr; e = e->naechst) v.push_back(e);
    return v;
}

std::vector<patchtree*> blaetter(const patch& p) {
    std::vector<patchtree*> b;
    for (patchtree* w : wurzeln(p)) blaetterunter(w, &b);
    return b;
}

float summeflaeche(const std::vector<patchtree*>& ts) {
    double s = 0;
    for (patchtree* t : ts) s += t->flaeche;
    return static_cast<float>(s);
}

vector schwer(const patchtree* t) {
    vector s = t->p1->punkt + t->p2->punkt + t->p3->punkt;
    return vector(s.x / 3, s.y / 3, s.z / 3);
}

// A bare mesh holding the given vertices, for building elements by hand.
struct Handnetz {
    patch p;
    pointlist* v[4] = {};
    Handnetz(vector a, vector b, vector c, vector d = vector()) {
        v[0] = p.neuerpunkt(a);
        v[1] = p.neuerpunkt(b);
        v[2] = p.neuerpunkt(c);
        v[3] = p.neuerpunkt(d);
    }
};

}  // namespace

// ---- element trees ----

TEST_F(Netz, ElementAtMinimumAreaIsLeafJustAboveIsSplit) {
    Handnetz h(vector(0, 0, 0), vector(2, 0, 0), vector(0, 2, 0));
    h.v[1]->summe = color();
    h.v[1]->summe.r = 1.5f;
    h.v[1]->summe.g = 0.2f;
    h.v[2]->summe.r = 1.5f;
    h.v[2]->summe.g = 0.4f;
    h.v[2]->summe.b = -1;

    patchtree blatt(2.0f, 3.0f, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    EXPECT_EQ(blatt.flaeche, 2.0f);
    EXPECT_EQ(blatt.energie, 6.0f);
    EXPECT_TRUE(blatt.blatt());
    ASSERT_NE(blatt.mitte, nullptr);
    expectNear(*blatt.mitte, 2.0f / 3, 2.0f / 3, 0);

    patchtree t(1.999f, 3.0f, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    EXPECT_EQ(minA, 1.999f);
    ASSERT_FALSE(t.blatt());
    EXPECT_EQ(t.mitte, nullptr);
    // The longest edge is p2-p3; its midpoint is the newest vertex of the mesh.
    pointlist* M = h.p.punkteende;
    expectNear(M->punkt, 1, 1, 0);
    expectColor(M->summe, 1.0f, 0.3f, -0.5f);
    EXPECT_EQ(M->anzahl, 0u);
    EXPECT_EQ(t.teil1->p1, h.v[1]);
    EXPECT_EQ(t.teil1->p2, M);
    EXPECT_EQ(t.teil1->p3, h.v[0]);
    EXPECT_EQ(t.teil2->p1, M);
    EXPECT_EQ(t.teil2->p2, h.v[2]);
    EXPECT_EQ(t.teil2->p3, h.v[0]);
    for (patchtree* k : {t.teil1, t.teil2}) {
        EXPECT_FLOAT_EQ(k->flaeche, 1.0f);
        EXPECT_FLOAT_EQ(k->energie, 3.0f);
        EXPECT_TRUE(k->blatt());
        expectNear(k->normale, 0, 0, 1);
    }
    EXPECT_EQ(t.energie, 6.0f);
}

TEST_F(Netz, SplitEdgeChoiceAndTies) {
    struct Fall {
        vector a, b, c;
        int kante;  // 12, 23 or 31
    } faelle[] = {
        {vector(0, 0, 0), vector(1, 0, 0), vector(0.5f, std::sqrt(0.75f), 0), 12},  // equilateral
        {vector(0, 0, 0), vector(1, 0, 0), vector(0.5f, 3, 0), 23},  // p2-p3 ties p3-p1
        {vector(0, 0, 0), vector(1, 0, 0), vector(0, 3, 0), 23},
        {vector(0, 0, 0), vector(1, 0, 0), vector(1, 3, 0), 31},
    };
    for (const Fall& f : faelle) {
        Handnetz h(f.a, f.b, f.c);
        patchtree t(0.4f, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
        ASSERT_FALSE(t.blatt());
        vector m = t.teil1->p2->punkt;
        vector soll = f.kante == 12 ? (f.a + f.b) * 0.5f
                      : f.kante == 23 ? (f.b + f.c) * 0.5f
                                      : (f.c + f.a) * 0.5f;
        expectNear(m, soll.x, soll.y, soll.z);
    }
}

TEST_F(Netz, FullSlotIsReportedAndReplaced) {
    Handnetz h(vector(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0));
    patchtree* alt = new patchtree(1, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    testing::internal::CaptureStderr();
    patchtree t(1, 0, alt, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fehler maketri: Zeiger nicht Null!\n");
    delete alt;
}

TEST_F(Netz, AdaptiveSplitHalvesAreaAndEnergyAndClampsColour) {
    Handnetz h(vector(0, 0, 0), vector(2, 0, 0), vector(0, 2, 0));
    patchtree t(2, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    t.energie = 5;
    t.farbe.r = 2;
    t.farbe.g = 0.5f;
    t.farbe.b = -0.25f;
    t.teileff();
    EXPECT_EQ(t.mitte, nullptr);
    EXPECT_EQ(t.energie, 5.0f);
    for (patchtree* k : {t.teil1, t.teil2}) {
        ASSERT_TRUE(k->blatt());
        EXPECT_FLOAT_EQ(k->flaeche, 1);
        EXPECT_FLOAT_EQ(k->energie, 2.5f);
        expectColor(k->farbe, 1, 0.5f, -0.25f);
        ASSERT_NE(k->mitte, nullptr);
        vector g = schwer(k);
        expectNear(*k->mitte, g.x, g.y, g.z);
    }
}

TEST_F(Netz, DegenerateElementIsLeafWithoutArea) {
    Handnetz h(vector(0, 0, 0), vector(1, 0, 0), vector(2, 0, 0));
    patchtree t(0.001f, 1, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    EXPECT_EQ(t.flaeche, 0.0f);
    EXPECT_TRUE(t.blatt());
    // No plane: the ray's start point itself is tested.
    vector x;
    EXPECT_TRUE(t.hit_in(&x, vector(0.5f, 0, 0), vector(0, 0, 1)));
    expectNear(x, 0.5f, 0, 0);
    // Nothing to divide by: the colour stays as it was.
    t.addpatchtreecolor(color(1, 1, 1));
    t.addpatchtreecff(color(1, 1, 1), 2);
    expectColor(t.farbe, 0, 0, 0);
}

TEST(PatchTree, InsideTestByAngleSum) {
    vector A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
    struct {
        vector x;
        bool drin;
    } faelle[] = {
        {vector(0.25f, 0.25f, 0), true},
        {vector(0.5f, 0, 0), true},       // on an edge
        // On the long edge the rounded lengths push one cosine just past -1; that angle
        // counts 0 and the point falls out.
        {vector(0.5f, 0.5f, 0), false},
        {vector(0, 0, 0), false},         // on a vertex
        {vector(1, 1, 0), false},
        {vector(0.25f, 0.25f, 1), false},  // off the plane
    };
    for (const auto& f : faelle) EXPECT_EQ(patchtree::hitinpoly(A, B, C, f.x), f.drin);
}

// The test skips the arc cosines for points far outside the triangle's box and for points well
// inside it; it must answer what the full angle sum answers. Triangles of every size and shape, points inside, on and near the
// edges and vertices, just beyond the box margin and far away.
TEST(PatchTree, InsideTestShortcutAgreesWithTheAngleSum) {
    auto winkel = [](vector u, vector v) {
        float l = abs(u) * abs(v);
        if (l <= 1e-5f) return 0.0f;
        float c = dot(u, v) / l;
        if (c > 1 || c < -1) return 0.0f;
        return static_cast<float>(std::acos(static_cast<double>(c)));
    };
    auto summe = [&](vector A, vector B, vector C, vector X) {
        vector a = A - X, b = B - X, c = C - X;
        float s = winkel(a, b);
        s = s + winkel(b, c);
        s = s + winkel(c, a);
        return feq(s, 6.2831855f, 1e-5f);
    };
    std::mt19937 zufall(4711);
    std::uniform_real_distribution<float> eins(-1, 1);
    auto punkt = [&](float r) { return vector(r * eins(zufall), r * eins(zufall), r * eins(zufall)); };
    long drin = 0, fern = 0, sicher = 0;
    for (int k = 0; k < 20000; ++k) {
        const float groesse = std::pow(10.0f, 4 * eins(zufall) - 1);  // 1e-5 .. 1e3
        const vector M = punkt(100);
        vector A = M + punkt(groesse), B = M + punkt(groesse), C = M + punkt(groesse);
        if (k % 7 == 0) C = A + 0.5f * (B - A);  // degenerate
        vector e[3] = {A, B, C};
        for (int j = 0; j < 12; ++j) {
            const float u = eins(zufall) * 1.5f, v = eins(zufall) * 1.5f;
            vector X;
            switch (j % 4) {
            case 0:  // across the plane, inside and out
                X = A + u * (B - A) + v * (C - A);
                break;
            case 1:  // on an edge line, or a vertex
                X = e[j % 3] + u * (e[(j + 1) % 3] - e[j % 3]);
                if (j == 5) X = e[1];
                break;
            case 2:  // a little off the plane
                X = A + std::fabs(u) * 0.5f * (B - A) + std::fabs(v) * 0.5f * (C - A) + punkt(groesse * 0.01f);
                break;
            default:  // anywhere near, or far
                X = M + punkt(groesse * (j < 8 ? 1.3f : 50));
                break;
            }
            const bool soll = summe(A, B, C, X);
            drin += soll;
            fern += !soll;
            ASSERT_EQ(patchtree::hitinpoly(A, B, C, X), soll) << k << " " << j;
            ASSERT_TRUE(!patchtree::sicherinnen(A, B, C, X) || soll) << k << " " << j;
        }
        // Inside, near the edges and a hair off the plane: where the sure answer is given
        // without arc cosines, the angle sum gives it too.
        for (int j = 0; j < 12; ++j) {
            float u = 0.5f * (eins(zufall) + 1), v = 0.5f * (eins(zufall) + 1);
            if (u + v > 1) {
                u = 1 - u;
                v = 1 - v;
            }
            vector X = A + u * (B - A) + v * (C - A) + punkt(groesse * (j < 6 ? 1e-6f : 1e-4f));
            const bool soll = summe(A, B, C, X);
            ASSERT_EQ(patchtree::hitinpoly(A, B, C, X), soll) << k << " " << j;
            if (patchtree::sicherinnen(A, B, C, X)) {
                ++sicher;
                ASSERT_TRUE(soll) << k << " " << j;
            }
        }
    }
    EXPECT_GT(drin, 5000);
    EXPECT_GT(fern, 20000);
    EXPECT_GT(sicher, 10000);  // the shortcut answers points well inside
}

TEST_F(Netz, RayAgainstElement) {
    Handnetz h(vector(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0));
    patchtree t(1, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    vector x;
    EXPECT_TRUE(t.hit_in(&x, vector(0.25f, 0.25f, 3), vector(0, 0, -1)));
    expectNear(x, 0.25f, 0.25f, 0);
    // Behind the start point counts as well.
    EXPECT_TRUE(t.hit_in(&x, vector(0.25f, 0.25f, 3), vector(0, 0, 1)));
    expectNear(x, 0.25f, 0.25f, 0);
    EXPECT_FALSE(t.hit_in(&x, vector(2, 2, 3), vector(0, 0, -1)));
    // Parallel to the plane: the start point is tested.
    EXPECT_TRUE(t.hit_in(&x, vector(0.2f, 0.2f, 0), vector(1, 0, 0)));
    EXPECT_FALSE(t.hit_in(&x, vector(0.2f, 0.2f, 5), vector(1, 0, 0)));
    expectNear(x, 0.2f, 0.2f, 5);
    // A vertex is outside, but inside the slightly enlarged triangle.
    EXPECT_FALSE(t.hit_in(&x, vector(0, 0, 1), vector(0, 0, -1)));
    EXPECT_TRUE(t.hit_inplus(&x, vector(0, 0, 1), vector(0, 0, -1)));
}

TEST_F(Netz, ColourOfLeafInterpolatesOverSixteenPieces) {
    Handnetz h(vector(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0));
    patchtree t(1, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    // Unused vertices count as black.
    expectColor(t.getpatchcolor(vector(0.2f, 0.2f, 0)), 0, 0, 0);
    // Means red, green and blue (sums over two and four contributions).
    h.v[0]->summe.r = 2;
    h.v[0]->anzahl = 2;
    h.v[1]->summe.g = 4;
    h.v[1]->anzahl = 4;
    h.v[2]->summe.b = 3;
    h.v[2]->anzahl = 3;
    expectColor(t.getpatchcolor(vector(0.05f, 0.05f, 0)), 5.0f / 6, 1.0f / 12, 1.0f / 12);
    // The centroid lies in the middle piece of the middle piece: the plain mean.
    expectColor(t.getpatchcolor(vector(1.0f / 3, 1.0f / 3, 0)), 1.0f / 3, 1.0f / 3, 1.0f / 3);
    // Vertex means above 1 are clamped first.
    h.v[0]->summe.r = 8;
    expectColor(t.getpatchcolor(vector(0.05f, 0.05f, 0)), 5.0f / 6, 1.0f / 12, 1.0f / 12);

    patchtree innen(0.1f, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    expectColor(innen.getpatchcolor(vector(0.05f, 0.05f, 0)), 0, 0, 0);
}

TEST_F(Netz, VertexColourSumsAndReceivedLight) {
    Handnetz h(vector(0, 0, 0), vector(2, 0, 0), vector(0, 2, 0));
    patchtree t(2, 3, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    h.v[1]->anzahl = 4294967295u;
    h.v[1]->summe = color(0.5f, 0.5f, 0.5f);
    t.farbe.r = 2;
    t.farbe.g = 1;
    t.setpatchtreecolor(0.5f);
    t.setpatchtreecolor(0.5f);
    EXPECT_EQ(h.v[0]->anzahl, 2u);
    expectColor(h.v[0]->summe, 2, 1, 0);
    EXPECT_EQ(h.v[1]->anzahl, 4294967295u);
    expectColor(h.v[1]->summe, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(h.v[2]->anzahl, 2u);

    // Area 2, energy 6: the colour grows by c times 3, or by c times x/2.
    t.farbe = color();
    t.addpatchtreecolor(color(0.1f, 0.2f, 0.5f));
    expectColor(t.farbe, 0.3f, 0.6f, 1.5f);
    t.addpatchtreecff(color(1, 0, 0), 4);
    expectColor(t.farbe, 2.3f, 0.6f, 1.5f);
}

TEST_F(Netz, TreeColourTakesNearerHalfAndFirstOnTie) {
    // Split at p2-p3 into a lower half towards p2 and an upper half towards p3.
    Handnetz h(vector(0, 0, 0), vector(1, -1, 0), vector(1, 1, 0));
    h.v[1]->summe = color(1, 0, 0);
    h.v[1]->anzahl = 1;
    h.v[2]->summe = color(0, 0, 1);
    h.v[2]->anzahl = 1;
    patchtree t(0.9f, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    ASSERT_FALSE(t.blatt());
    color c;
    float dist = 0;
    // Inside the first half only.
    ASSERT_TRUE(t.getpatchtreecolor(&c, &dist, vector(0.7f, -0.3f, 2), vector(0, 0, -1)));
    EXPECT_FLOAT_EQ(dist, 2);
    EXPECT_GT(c.r, 0.3f);
    EXPECT_EQ(c.b, 0);
    // On the edge the halves share, both are hit at the same distance: the first stays.
    vector x(0.5f, 0, 0);
    ASSERT_TRUE(t.getpatchtreecolor(&c, &dist, vector(0.5f, 0, 1), vector(0, 0, -1)));
    color erste = t.teil1->getpatchcolor(x);
    color zweite = t.teil2->getpatchcolor(x);
    EXPECT_NE(erste.r, zweite.r);
    expectColor(c, erste.r, erste.g, erste.b);
    // Outside the root: nothing, and the outputs keep their values.
    c = color(0.25f, 0.25f, 0.25f);
    EXPECT_FALSE(t.getpatchtreecolor(&c, &dist, vector(3, 3, 1), vector(0, 0, -1)));
    expectColor(c, 0.25f, 0.25f, 0.25f);
}

TEST(PointList, AppendDumpAndDeepTeardown) {
    pointlist* l = pointlist::add(nullptr, vector(0, 0, 0), color(0, 0, 0));
    pointlist* z = l->add(vector(1, 0.5f, -2), color(2, 0, 0));
    EXPECT_EQ(l->naechst, z);
    EXPECT_EQ(z->anzahl, 0u);
    EXPECT_EQ(z->summe.r, 1.0f);  // the colour was clamped when it was made, not by add
    testing::internal::CaptureStderr();
    l->listpointlist();
    z->printpoint();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Liste: P = 1; 0 0 0\nListe: P = 2; 1 0.5 -2\nPoint = 1 0.5 -2");
    // A list far deeper than the stack is freed without recursion.
    pointlist* ende = z;
    for (int i = 0; i < 1000000; i++) ende = pointlist::add(ende, vector(), color());
    delete l;
}

TEST_F(Netz, TreeDump) {
    Handnetz h(vector(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0));
    patchtree t(1, 0, nullptr, &h.p, h.v[0], h.v[1], h.v[2], vector(0, 0, 1));
    patchtree leer(1, 0, nullptr, &h.p, h.v[0], nullptr, h.v[2], vector(0, 0, 1));
    testing::internal::CaptureStderr();
    patchtree::listtree(&t);
    patchtree::listtree(&leer);
    patchtree::listtree(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Point = 0 0 0Point = 1 0 0Point = 0 1 0"
              "Point = 0 0 0Tree: P2 = NULL\nPoint = 0 1 0");
}

// ---- polygons ----

TEST_F(Netz, UnitSquareTwoSidedElementsShareVertices) {
    polypatch q(1, 2, 4, vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0));
    std::vector<pointlist*> v = ecken(q);
    ASSERT_EQ(v.size(), 4u);
    expectNear(v[3]->punkt, 0, 1, 0);
    std::vector<patchtree*> w = wurzeln(q);
    ASSERT_EQ(w.size(), 4u);
    pointlist* soll[4][3] = {{v[0], v[1], v[2]}, {v[0], v[1], v[2]}, {v[0], v[2], v[3]},
                             {v[0], v[2], v[3]}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(w[i]->p1, soll[i][0]);
        EXPECT_EQ(w[i]->p2, soll[i][1]);
        EXPECT_EQ(w[i]->p3, soll[i][2]);
        expectNear(w[i]->normale, 0, 0, i % 2 == 0 ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(w[i]->flaeche, 0.5f);
        EXPECT_FLOAT_EQ(w[i]->energie, 1.0f);
        EXPECT_TRUE(w[i]->blatt());
    }
}

TEST_F(Netz, UnitSquareSplitOncePerElement) {
    polypatch q(0.25f, 0, 4, vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0));
    // Each of the four elements halves its long diagonal with a midpoint of its own.
    std::vector<pointlist*> v = ecken(q);
    ASSERT_EQ(v.size(), 8u);
    for (int i = 4; i < 8; i++) expectNear(v[i]->punkt, 0.5f, 0.5f, 0);
    std::vector<patchtree*> b = blaetter(q);
    ASSERT_EQ(b.size(), 8u);
    for (patchtree* t : b) EXPECT_FLOAT_EQ(t->flaeche, 0.25f);
    patchtree* w = q.baeume->baum;
    EXPECT_EQ(w->teil1->p1, v[2]);
    EXPECT_EQ(w->teil1->p2, v[4]);
    EXPECT_EQ(w->teil1->p3, v[1]);
    EXPECT_EQ(w->teil2->p2, v[0]);
}

TEST_F(Netz, QuadrilateralShapes) {
    struct Fall {
        const char* name;
        vector a, b, c, d;
        size_t paare;
        size_t punkte;
    } faelle[] = {
        {"square", vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0), 2, 4},
        {"rhombus", vector(0, 0, 0), vector(2, 0, 0), vector(3, std::sqrt(3.0f), 0),
         vector(1, std::sqrt(3.0f), 0), 2, 4},
        {"trapezoid", vector(0, 0, 0), vector(1, 0, 0), vector(1, 3, 0), vector(0, 2.5f, 0), 2, 4},
        // Two squares and the rest of length 1 as two triangles.
        {"1x3", vector(0, 0, 0), vector(1, 0, 0), vector(1, 3, 0), vector(0, 3, 0), 6, 8},
        {"3x1", vector(0, 0, 0), vector(3, 0, 0), vector(3, 1, 0), vector(0, 1, 0), 6, 8},
        // One square of 4 and a rest of 2, exactly half a square.
        {"4x6", vector(0, 0, 0), vector(4, 0, 0), vector(4, 6, 0), vector(0, 6, 0), 4, 6},
        // Opposite sides equal within 0.0001.
        {"almost", vector(0, 0, 0), vector(1, 0, 0), vector(1.00005f, 3, 0), vector(0, 3, 0), 6, 8},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        polypatch q(100, 0, 4, f.a, f.b, f.c, f.d);
        EXPECT_EQ(wurzeln(q).size(), 2 * f.paare);
        EXPECT_EQ(ecken(q).size(), f.punkte);
    }
}

TEST_F(Netz, StripOfSquaresInOrder) {
    polypatch q(100, 0, 4, vector(0, 0, 0), vector(1, 0, 0), vector(1, 3, 0), vector(0, 3, 0));
    std::vector<pointlist*> v = ecken(q);
    ASSERT_EQ(v.size(), 8u);
    expectNear(v[4]->punkt, 1, 1, 0);
    expectNear(v[5]->punkt, 0, 1, 0);
    expectNear(v[6]->punkt, 1, 2, 0);
    expectNear(v[7]->punkt, 0, 2, 0);
    std::vector<patchtree*> w = wurzeln(q);
    pointlist* soll[6][3] = {{v[0], v[1], v[4]}, {v[0], v[4], v[5]}, {v[5], v[4], v[6]},
                             {v[5], v[6], v[7]}, {v[7], v[6], v[2]}, {v[7], v[2], v[3]}};
    for (int i = 0; i < 6; i++) {
        for (int s = 0; s < 2; s++) {
            patchtree* t = w[2 * i + s];
            EXPECT_EQ(t->p1, soll[i][0]);
            EXPECT_EQ(t->p2, soll[i][1]);
            EXPECT_EQ(t->p3, soll[i][2]);
            EXPECT_FLOAT_EQ(t->normale.z, s == 0 ? 1 : -1);
            EXPECT_FLOAT_EQ(t->flaeche, 0.5f);
        }
    }
    // The long side first in corner order: the strip runs from side d-a.
    polypatch r(100, 0, 4, vector(0, 0, 0), vector(3, 0, 0), vector(3, 1, 0), vector(0, 1, 0));
    std::vector<pointlist*> u = ecken(r);
    expectNear(u[4]->punkt, 1, 0, 0);
    expectNear(u[5]->punkt, 1, 1, 0);
    EXPECT_EQ(r.baeume->baum->p1, u[3]);
    EXPECT_EQ(r.baeume->baum->p2, u[0]);
}

TEST_F(Netz, NeedleTriangleIsSlicedFromTheBase) {
    vector a(0, 0, 0), b(1, 0, 0), c(0.5f, 3, 0);
    polypatch n(0.75f, 0, 3, a, b, c, vector());
    std::vector<pointlist*> v = ecken(n);
    ASSERT_EQ(v.size(), 5u);
    float l = std::sqrt(9.25f);
    expectNear(v[3]->punkt, 1 - 0.5f / l, 3 / l, 0);  // b moved 1 towards c
    expectNear(v[4]->punkt, 0.5f / l, 3 / l, 0);      // a moved 1 towards c
    std::vector<patchtree*> w = wurzeln(n);
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0]->p3, v[3]);
    EXPECT_EQ(w[2]->p1, v[3]);
    EXPECT_EQ(w[2]->p2, v[4]);
    EXPECT_EQ(w[4]->p1, v[4]);
    EXPECT_EQ(w[4]->p3, v[2]);
    EXPECT_EQ(blaetter(n).size(), 6u);
    // The slices still cover the triangle, once per side.
    EXPECT_NEAR(summeflaeche(w), 3.0f, 1e-5);

    for (float m : {0.76f, 1.5f}) {
        polypatch ganz(m, 0, 3, a, b, c, vector());
        std::vector<patchtree*> g = wurzeln(ganz);
        ASSERT_EQ(g.size(), 2u);
        std::vector<pointlist*> u = ecken(ganz);
        EXPECT_EQ(g[1]->p1, u[0]);
        EXPECT_EQ(g[1]->p2, u[1]);
        EXPECT_EQ(g[1]->p3, u[2]);
    }
}

// A quadrilateral that is not convex or not plane is meshed as the two triangles the tracer
// draws, whatever vertex its corner order starts from and whichever way it runs. The dart
// (-3,0,-3) (0,0,3) (3,0,-3) (0,0,1) is the triangle of area 18 less its notch of 12, the bow
// tie's lobes meet at (1, 1, 0), each of area 1: every leaf lies inside the polygon made of the
// same corners, and together they cover it once per side. The bent square is split along the
// diagonal from its first corner, each half in its own plane: from (0,0,0) or (1,1,0.3) two halves
// of area sqrt(1.09) / 2, from (1,0,0) or (0,1,0) the halves sqrt(1.18) / 2 and 1/2.
TEST_F(Netz, DartBowTieAndBentQuadMeshAsTheTracerDrawsThem) {
    struct Fall {
        const char* name;
        vector e[4];
        float flaeche[2];  // of one side, starting from an even or an odd corner
        bool gebogen;
    } faelle[] = {
        {"dart", {{-3, 0, -3}, {0, 0, 3}, {3, 0, -3}, {0, 0, 1}}, {6, 6}, false},
        {"bow tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {2, 2}, false},
        {"bent square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3f}, {0, 1, 0}},
         {std::sqrt(1.09f), (std::sqrt(1.18f) + 1) / 2}, true},
    };
    for (const Fall& f : faelle)
        for (int start = 0; start < 4; start++)
            for (int richtung : {1, 3}) {
                vector e[4];
                for (int i = 0; i < 4; i++) e[i] = f.e[(start + richtung * i) % 4];
                SCOPED_TRACE(std::string(f.name) + " from corner " + std::to_string(start) +
                             (richtung == 1 ? " forwards" : " backwards"));
                polygon p;
                p.set(&e[0], &e[1], &e[2], &e[3], nullptr);
                polypatch q(100, 0, 4, e[0], e[1], e[2], e[3]);
                std::vector<patchtree*> w = wurzeln(q);
                ASSERT_EQ(w.size(), 4u);
                EXPECT_NEAR(summeflaeche(w), 2 * f.flaeche[start % 2], 1e-5f);
                for (patchtree* t : w) {
                    // The normal stands on the element's own edges.
                    EXPECT_NEAR(dot(t->normale, t->p2->punkt - t->p1->punkt), 0, 1e-6f);
                    EXPECT_NEAR(dot(t->normale, t->p3->punkt - t->p1->punkt), 0, 1e-6f);
                    if (f.gebogen) continue;
                    // Seen along the normal, the element's centroid lies on the polygon.
                    vector m = schwer(t), H1, N1, H2, N2;
                    EXPECT_TRUE(p.hit_object(m + t->normale, -t->normale, false, &H1, &N1, &H2, &N2))
                        << m.x << " " << m.y << " " << m.z;
                }
                // Front copy, then back copy.
                for (int i = 0; i < 4; i += 2) expectNear(w[i]->normale + w[i + 1]->normale, 0, 0, 0);
                if (f.gebogen) {
                    EXPECT_LT(dot(w[0]->normale, w[2]->normale), 0.99f);
                }
            }
}

TEST_F(Netz, PolygonWithOtherCornerCount) {
    testing::internal::CaptureStderr();
    polypatch q(1, 0, 5, vector(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0), vector());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fehler Polygon mit <> 3 oder 4 Punkte!\n");
    EXPECT_EQ(q.baeume, nullptr);
    EXPECT_EQ(ecken(q).size(), 3u);
    // Nothing to look at: black.
    expectColor(q.getpatchcolor(vector(), vector(0.2f, 0.2f, 0), vector(0, 0, -1)), 0, 0, 0);
}

// ---- blocks ----

namespace {
const vector WUERFEL[8] = {vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0),
                           vector(0, 0, 1), vector(1, 0, 1), vector(1, 1, 1), vector(0, 1, 1)};
}

TEST_F(Netz, CubeFacesWithOutwardNormals) {
    const vector* e = WUERFEL;
    blockpatch b(1, 0, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
    std::vector<pointlist*> v = ecken(b);
    ASSERT_EQ(v.size(), 8u);  // the face meshes share the corners and add nothing
    std::vector<patchtree*> w = wurzeln(b);
    ASSERT_EQ(w.size(), 24u);
    vector normale[6] = {vector(0, 0, -1), vector(0, 0, 1), vector(1, 0, 0),
                         vector(0, 1, 0), vector(-1, 0, 0), vector(0, -1, 0)};
    int erste[6] = {0, 4, 1, 3, 4, 0};  // first corner of each face
    for (int f = 0; f < 6; f++) {
        for (int i = 0; i < 4; i++) {
            patchtree* t = w[4 * f + i];
            float s = i % 2 == 0 ? 1.0f : -1.0f;
            expectNear(t->normale, s * normale[f].x, s * normale[f].y, s * normale[f].z);
            EXPECT_EQ(t->p1, v[erste[f]]);
        }
    }
    EXPECT_NEAR(summeflaeche(w), 12, 1e-5);
}

TEST_F(Netz, BlockFaceMeshesDoNotShareTheirOwnVertices) {
    // 1 x 1 x 3: the four long faces are strips of three squares each.
    vector e[8] = {vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0),
                   vector(0, 0, 3), vector(1, 0, 3), vector(1, 1, 3), vector(0, 1, 3)};
    blockpatch b(100, 0, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
    EXPECT_EQ(wurzeln(b).size(), 2u * (2 + 2 + 4 * 6));
    EXPECT_EQ(ecken(b).size(), 8u + 4 * 4);
    EXPECT_NEAR(summeflaeche(wurzeln(b)), 2 * 14, 1e-4);

    const vector* c = WUERFEL;
    blockpatch fein(0.25f, 0, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    EXPECT_EQ(blaetter(fein).size(), 48u);
    EXPECT_EQ(ecken(fein).size(), 32u);
}

// ---- curved surfaces ----

TEST_F(Netz, SmallSphereHasTwelveSectors) {
    vector M(1, 2, 3);
    spherepatch s(10, 0, M, 1);
    std::vector<pointlist*> v = ecken(s);
    std::vector<patchtree*> w = wurzeln(s);
    ASSERT_EQ(w.size(), 264u);
    ASSERT_EQ(v.size(), 266u);
    expectNear(v[0]->punkt, 1, 3, 3);
    expectNear(v[1]->punkt, 1, 1, 3);
    for (pointlist* p : v) EXPECT_NEAR(abs(p->punkt - M), 1, 1e-5);
    int oben = 0, unten = 0;
    for (patchtree* t : w) {
        EXPECT_TRUE(t->blatt());
        EXPECT_NEAR(abs(t->normale), 1, 1e-5);
        EXPECT_GT(dot(t->normale, schwer(t) - M), 0);
        oben += t->p1 == v[0];
        unten += t->p3 == v[1];
    }
    EXPECT_EQ(oben, 12);
    EXPECT_EQ(unten, 12);
    // Top cap: apex T, ring 1 at height 5/6 with radius sqrt(11)/6, 30 degrees wide.
    double rho = std::sqrt(11.0) / 6, halb = M_PI / 12;
    double kappe =
        rho * std::sin(halb) * std::sqrt(1.0 / 36 + rho * rho * std::cos(halb) * std::cos(halb));
    EXPECT_NEAR(w[0]->flaeche, kappe, 1e-5);
    // The first ring-1 vertex and the last sector's right one are separate objects in one place.
    EXPECT_EQ(w[0]->p2, v[2]);
    pointlist* zu = w[w.size() - 22]->p3;  // top cap of the last sector
    EXPECT_NE(zu, v[2]);
    expectNear(zu->punkt, v[2]->punkt.x, v[2]->punkt.y, v[2]->punkt.z);
}

TEST_F(Netz, SphereCountFollowsAreaAndIsRefined) {
    // r = 3: rbar^2 = 3, 4*pi*3/3 / 0.1 = 125.7, sqrt 11.2: n = 13.
    spherepatch s(0.1f, 2, vector(0, 0, 0), 3);
    std::vector<patchtree*> w = wurzeln(s);
    ASSERT_EQ(w.size(), 13u * 24);
    std::vector<patchtree*> b = blaetter(s);
    size_t teilungen = b.size() - w.size();
    EXPECT_GT(teilungen, 0u);
    // Every split added one vertex to the 2 + 13 * 24 of the grid.
    EXPECT_EQ(ecken(s).size(), 314 + teilungen);
    EXPECT_NEAR(summeflaeche(b), summeflaeche(w), 1e-3);
    for (patchtree* t : b) {
        EXPECT_LE(t->flaeche, 0.1f);
        EXPECT_NEAR(t->energie, 2 * t->flaeche, 1e-6);
    }
}

TEST_F(Netz, EllipsoidRingsLieOnTheSurface) {
    ellippatch e(10, 0, vector(0, 0, 0), vector(2, 1, 1), vector(0, 0, 0));
    std::vector<pointlist*> v = ecken(e);
    ASSERT_EQ(v.size(), 266u);
    for (pointlist* p : v) {
        vector q = p->punkt;
        EXPECT_NEAR(q.x * q.x / 4 + q.y * q.y + q.z * q.z, 1, 1e-5);
    }
    // Its surface point straight out along x.
    vector s;
    ASSERT_TRUE(e.calc_obj(&s, vector(0, 0.5f, 0), vector(1, 0, 0)));
    expectNear(s, std::sqrt(3.0f), 0.5f, 0);
    EXPECT_FALSE(e.calc_obj(&s, vector(5, 0, 0), vector(1, 0, 0)));  // wholly behind
}

TEST_F(Netz, EllipsoidWithoutPolesIsReportedAndEmpty) {
    testing::internal::CaptureStderr();
    ellippatch e(1, 0, vector(0, 0, 0), vector(0, 1, 1), vector(0, 0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Interner Fehler in void ellippatch::genelem(void)\n"
              "Interner Fehler in void ellippatch::genelem(void)\n");
    EXPECT_EQ(e.baeume, nullptr);
    EXPECT_EQ(e.punkte, nullptr);
}

TEST_F(Netz, TorusCounts) {
    struct Fall {
        float minflaeche;
        size_t elemente, punkte;
    } faelle[] = {
        {100, 2 * 12 * 6, 1 + 6 * (1 + 2 * 12)},   // the lower limits
        {0.1f, 2 * 43 * 21, 1 + 21 * (1 + 2 * 43)},  // F = 65.8: nu = 43, nv = 21
    };
    for (const Fall& f : faelle) {
        toruspatch t(f.minflaeche, 0, vector(1, 1, 1), 2, 0.5f, vector(0, 0, 0));
        std::vector<patchtree*> w = wurzeln(t);
        EXPECT_EQ(w.size(), f.elemente);
        EXPECT_EQ(blaetter(t).size(), f.elemente);
        std::vector<pointlist*> v = ecken(t);
        EXPECT_EQ(v.size(), f.punkte);
        for (pointlist* p : v) {
            vector q = p->punkt - vector(1, 1, 1);
            float ring = std::sqrt(q.x * q.x + q.z * q.z) - 2;
            EXPECT_NEAR(std::sqrt(ring * ring + q.y * q.y), 0.5f, 1e-5);
        }
        for (patchtree* e : w) {
            vector g = schwer(e) - vector(1, 1, 1);
            vector kreis = unit(vector(g.x, 0, g.z)) * 2.0f;
            EXPECT_GT(dot(e->normale, unit(g - kreis)), 0.5f);
        }
    }
}

TEST_F(Netz, CylinderMantleHasNoCaps) {
    zylinderpatch z(100, 0, vector(0, 0, 0), vector(0, 0, 3), 1, 1);
    std::vector<patchtree*> w = wurzeln(z);
    ASSERT_EQ(w.size(), 36u);
    EXPECT_EQ(ecken(z).size(), 40u);
    // Six unit squares per band: the hexagonal prism's mantle.
    for (patchtree* t : w) {
        EXPECT_NEAR(t->flaeche, 0.5f, 1e-5);
        vector g = schwer(t);
        EXPECT_GT(dot(t->normale, unit(vector(g.x, g.y, 0))), 0.9f);
    }
    for (pointlist* p : ecken(z)) EXPECT_NEAR(std::hypot(p->punkt.x, p->punkt.y), 1, 1e-5);
}

TEST_F(Netz, ConeApexBandHasEmptyTriangles) {
    // rho = 0.5: trunc(3 / 0.5236) + 1 = 6 bands.
    zylinderpatch z(100, 0, vector(0, 0, 0), vector(0, 0, 3), 1, 0);
    std::vector<patchtree*> w = wurzeln(z);
    ASSERT_EQ(w.size(), 72u);
    for (int k = 0; k < 6; k++) {
        EXPECT_NEAR(w[60 + 2 * k + 1]->flaeche, 0, 1e-6);
        EXPECT_GT(w[60 + 2 * k]->flaeche, 0.01f);
    }
}

TEST_F(Netz, ZeroLengthAxisEndsTheProgram) {
    EXPECT_EXIT(zylinderpatch(1, 0, vector(1, 1, 1), vector(1, 1, 1.00009f), 1, 1),
                ::testing::ExitedWithCode(255),
                "^Fehler: zylinderpatch::fehler\\(char \\*str\\)hoehe=0!\n$");
    zylinderpatch kurz(1, 0, vector(0, 0, 0), vector(0, 0, 0.0001f), 1, 1);
    EXPECT_EQ(wurzeln(kurz).size(), 12u);
}

// ---- look-ups of the display and the gloss term ----

TEST_F(Netz, ViewColourOfTwoSidedSquare) {
    polypatch q(1, 0, 4, vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0));
    std::vector<patchtree*> w = wurzeln(q);
    w[0]->farbe = color(1, 0, 0);
    w[1]->farbe = color(0, 0, 1);
    w[2]->farbe = color(0, 1, 0);
    w[3]->farbe = color(0, 0, 1);
    for (patchtree* t : w) t->setpatchtreecolor(1);
    // Vertex means: a and c (1,1,2)/4, b (1,0,1)/2, d (0,1,1)/2.
    std::vector<pointlist*> v = ecken(q);
    EXPECT_EQ(v[0]->anzahl, 4u);
    EXPECT_EQ(v[1]->anzahl, 2u);
    vector oben(0, 0, -1), unten(0, 0, 1);
    vector g(2.0f / 3, 1.0f / 3, 0);
    expectColor(q.getpatchcolor(vector(), g, oben), 1.0f / 3, 1.0f / 6, 0.5f);
    // Both sides share the vertices, so both show the same colour.
    expectColor(q.getpatchcolor(vector(), g, unten), 1.0f / 3, 1.0f / 6, 0.5f);
    expectColor(q.getpatchcolor(vector(), vector(1.0f / 3, 2.0f / 3, 0), oben), 1.0f / 6, 1.0f / 3,
                0.5f);
    // Seen edge-on nothing faces the viewer.
    expectColor(q.getpatchcolor(vector(), g, vector(1, 0, 0)), 0, 0, 0);
}

TEST_F(Netz, ViewColourOnSharedEdgeTakesEarlierElement) {
    // A square standing on a corner: the diagonal a-c runs along the x axis.
    polypatch q(10, 0, 4, vector(0, 0, 0), vector(1, -1, 0), vector(2, 0, 0), vector(1, 1, 0));
    std::vector<pointlist*> v = ecken(q);
    v[1]->summe = color(1, 0, 0);
    v[1]->anzahl = 1;
    v[3]->summe = color(0, 0, 1);
    v[3]->anzahl = 1;
    std::vector<patchtree*> w = wurzeln(q);
    vector x(0.5f, 0, 0);
    color erste = w[0]->getpatchcolor(x);
    EXPECT_GT(erste.r, 0);
    EXPECT_GT(w[2]->getpatchcolor(x).b, 0);
    color c = q.getpatchcolor(vector(), x, vector(0, 0, -1));
    expectColor(c, erste.r, erste.g, erste.b);
}

TEST_F(Netz, ViewColourOffTheMeshMovesTowardsNearestLeaf) {
    polypatch q(1, 0, 4, vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0));
    std::vector<pointlist*> v = ecken(q);
    v[1]->summe = color(1, 0, 0);
    v[1]->anzahl = 1;
    v[3]->summe = color(0, 0, 1);
    v[3]->anzahl = 1;
    color c = q.getpatchcolor(vector(), vector(1.5f, 0.5f, 0), vector(0, 0, -1));
    EXPECT_GT(c.r, 0.1f);
    EXPECT_EQ(c.b, 0);
    c = q.getpatchcolor(vector(), vector(-0.5f, 0.5f, 0), vector(0, 0, -1));
    EXPECT_EQ(c.r, 0);
    EXPECT_GT(c.b, 0.1f);
}

TEST_F(Netz, SphereSeenFromOutsideShowsVertexMeans) {
    spherepatch s(0.1f, 0, vector(1, 0, 0), 2);
    for (patchtree* t : blaetter(s)) {
        t->farbe.r = 0.5f;
        t->farbe.g = 0.25f;
        t->farbe.b = 1.5f;
        t->setpatchtreecolor(0.5f);
    }
    for (pointlist* p : ecken(s)) ASSERT_GT(p->anzahl, 0u);
    vector richtungen[] = {vector(0.6f, 0, 0.8f), vector(0, 1, 0), vector(-0.48f, 0.6f, -0.64f)};
    for (vector r : richtungen) {
        vector p = vector(1, 0, 0) + r * 2.0f;
        color c = s.getpatchcolor(p + r * 5.0f, p, -r);
        expectColor(c, 0.25f, 0.125f, 0.75f);
    }
}

TEST_F(Netz, LeavesCarryWhatTheGlossTermReads) {
    polypatch q(0.1f, 3, 3, vector(0, 0, 0), vector(2, 0, 0), vector(0, 1, 0), vector());
    std::vector<patchtree*> b = blaetter(q);
    EXPECT_NEAR(summeflaeche(b), 2, 1e-5);
    for (patchtree* t : b) {
        ASSERT_NE(t->mitte, nullptr);
        vector g = schwer(t);
        expectNear(*t->mitte, g.x, g.y, g.z);
        EXPECT_NEAR(t->energie / t->flaeche, 3, 1e-5);
        EXPECT_EQ(std::fabs(t->normale.z), 1);
    }
}

// ---- limits ----

TEST_F(Netz, NonPositiveMinimumAreaCountsAsSmallestArea) {
    for (float m : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        polypatch q(m, 0, 4, vector(0, 0, 0), vector(1, 0, 0), vector(1, 1, 0), vector(0, 1, 0));
        EXPECT_EQ(minA, KLEINSTEFLAECHE);
        // 0.5 halved six times is the first area not above 0.01.
        std::vector<patchtree*> b = blaetter(q);
        EXPECT_EQ(b.size(), 4u * 64);
        for (patchtree* t : b) EXPECT_FLOAT_EQ(t->flaeche, 0.0078125f);
    }
}

TEST_F(Netz, UnmeasurableElementsStayWhole) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    polypatch q(0.01f, 0, 3, vector(0, 0, 0), vector(1, 0, 0), vector(nan, 1, 0), vector());
    EXPECT_EQ(blaetter(q).size(), 2u);
    // A strip of squares too narrow to shorten it, and a needle without a base.
    polypatch s(0.01f, 0, 4, vector(0, 0, 0), vector(0, 0, 0), vector(0, 1, 0), vector(0, 1, 0));
    EXPECT_EQ(wurzeln(s).size(), 4u);
    polypatch n(0.01f, 0, 3, vector(0, 0, 0), vector(0.003f, 0, 0), vector(0, 100, 0), vector());
    EXPECT_EQ(wurzeln(n).size(), 2u);
}

TEST_F(Netz, MeshesFreeEveryElement) {
    unsigned long vorher = lebendeelemente();
    {
        const vector* e = WUERFEL;
        blockpatch b(0.05f, 0, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
        spherepatch s(0.1f, 0, vector(), 1);
        EXPECT_GT(lebendeelemente(), vorher + 500);
        blaetter(b)[3]->teileff();
    }
    EXPECT_EQ(lebendeelemente(), vorher);
}

TEST_F(Netz, EndlessRefinementEndsAsMemoryShortage) {
    EXPECT_EXIT(polypatch(1e-9f, 0, 3, vector(0, 0, 0), vector(10, 0, 0), vector(0, 10, 0),
                          vector()),
                ::testing::ExitedWithCode(1),
                "^Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n$");
}
