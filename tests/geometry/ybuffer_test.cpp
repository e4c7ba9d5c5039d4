#include "geometry/ybuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/polygon.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "scene/world.h"
#include "support/adressraum.h"
#include "support/geomtest.h"
#include "support/bauliste.h"
#include "support/heapzaehler.h"
#include "support/testdir.h"
#include "support/weltwache.h"

namespace {

// The unit square in the xz plane; heights lift along +y.
float BASIS[12] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};

ybuffer* builder(Szene& s, float* ecken, unsigned short nx, unsigned short ny, char zeichen) {
    return new ybuffer(ecken, nx, ny, &s.liste, &s.haupt, &s.partner, nullptr, MAT[0], MAT[1],
                       MAT[2], MAT[3], MAT[4], MAT[5], MAT[6], MAT[7], MAT[8], MAT[9], MAT[10],
                       zeichen);
}

// The scene reader's sequence: construct, write the heights, set the cover, build, free.
void hoehenfeld(Szene& s, float* ecken, unsigned short nx, unsigned short ny,
                std::vector<float> h, char zeichen = 'N', cover* c = nullptr) {
    ybuffer* y = builder(s, ecken, nx, ny, zeichen);
    ASSERT_EQ(h.size(), size_t(nx) * ny);
    for (size_t k = 0; k < h.size(); k++) y->hoehen[k] = h[k];
    y->oberflaeche = c;
    y->maketri();
    delete[] y->hoehen;
    delete y;
}

}  // namespace

TEST(Ybuffer, ConstructorStoresEntryAndLiftDirection) {
    Szene s;
    ybuffer* y = builder(s, BASIS, 3, 2, 'S');
    expectVec(y->ecken[2], 1, 0, 1);
    expectVec(y->normale, 0, 1, 0);
    EXPECT_EQ(y->nx, 3);
    EXPECT_EQ(y->ny, 2);
    EXPECT_EQ(y->liste, &s.liste);
    EXPECT_EQ(y->letzteshaupt, &s.haupt);
    EXPECT_EQ(y->letztespartner, &s.partner);
    EXPECT_EQ(y->material[10], MAT[10]);
    EXPECT_EQ(y->zeichen, 'S');
    EXPECT_NE(y->hoehen, nullptr);
    delete[] y->hoehen;
    delete y;

    // (P2 - P0) x (P1 - P0) with the base in the xy plane points down the z axis.
    float flach[12] = {1, 2, 3, 3, 2, 3, 3, 5, 3, 1, 5, 3};
    y = builder(s, flach, 2, 2, 'N');
    expectVec(y->normale, 0, 0, -1);
    delete[] y->hoehen;
    delete y;
    EXPECT_EQ(s.liste, nullptr);
}

struct Diagonale {
    const char* name;
    std::vector<float> h;  // h00, h01, h10, h11 (row by row)
    vector t1[3], t2[3];
};

TEST(Ybuffer, DiagonalJoinsTheCornersOfSmallerHeightSum) {
    const vector O(0, 0, 0), X(1, 0, 0), XZ(1, 0, 1), Z(0, 0, 1);
    const Diagonale faelle[] = {
        {"flat: tie cuts B-D", {0, 0, 0, 0}, {O, X, Z}, {X, XZ, Z}},
        {"h01 raised: A-C", {0, 1, 0, 0}, {O, vector(1, 1, 0), XZ}, {O, XZ, Z}},
        {"h00 raised: B-D", {1, 0, 0, 0}, {vector(0, 1, 0), X, Z}, {X, XZ, Z}},
        {"h11 raised: B-D", {0, 0, 0, 1}, {O, X, Z}, {X, vector(1, 1, 1), Z}},
        {"h10 raised: A-C", {0, 0, 1, 0}, {O, X, XZ}, {O, XZ, vector(0, 1, 1)}},
        {"h00 lowered: A-C", {-1, 0, 0, 0}, {vector(0, -1, 0), X, XZ}, {vector(0, -1, 0), XZ, Z}},
    };
    for (const Diagonale& f : faelle) {
        SCOPED_TRACE(f.name);
        Szene s;
        hoehenfeld(s, BASIS, 2, 2, f.h);
        std::vector<obj*> d = kette(s.liste, &obj::naechst);
        ASSERT_EQ(d.size(), 2u);
        expectDreieck(d[0], f.t1[0], f.t1[1], f.t1[2]);
        expectDreieck(d[1], f.t2[0], f.t2[1], f.t2[2]);
        EXPECT_EQ(poly(d[0])->glatt, 0);
    }
}

TEST(Ybuffer, GridStepsSpanTheEdgesAndCellsRunRowByRow) {
    Szene s;
    hoehenfeld(s, BASIS, 3, 2, {0, 0, 0, 0, 0, 0});
    std::vector<obj*> d = kette(s.liste, &obj::naechst);
    ASSERT_EQ(d.size(), 4u);
    expectDreieck(d[0], vector(0, 0, 0), vector(0.5f, 0, 0), vector(0, 0, 1));
    expectDreieck(d[1], vector(0.5f, 0, 0), vector(0.5f, 0, 1), vector(0, 0, 1));
    expectDreieck(d[2], vector(0.5f, 0, 0), vector(1, 0, 0), vector(0.5f, 0, 1));
    expectDreieck(d[3], vector(1, 0, 0), vector(1, 0, 1), vector(0.5f, 0, 1));
    // The triangles keep the builder's vertex order, so they face against the lift direction.
    expectVec(poly(d[0])->normale, 0, -1, 0);
}

TEST(Ybuffer, RectangularGridLiftsAlongTheBaseNormal) {
    // 2 by 3 units in the plane z = 3, steps of 1; heights lift towards -z.
    float flach[12] = {1, 2, 3, 3, 2, 3, 3, 5, 3, 1, 5, 3};
    std::vector<float> h(12, 0);
    h[2 * 3 + 2] = 2;  // row 2, column 2
    Szene s;
    hoehenfeld(s, flach, 3, 4, h);
    std::vector<obj*> d = kette(s.liste, &obj::naechst);
    ASSERT_EQ(d.size(), 12u);
    // Cell row 1, column 1 (triangles 6 and 7): the raised corner is C, so B-D.
    expectDreieck(d[6], vector(2, 3, 3), vector(3, 3, 3), vector(2, 4, 3));
    expectDreieck(d[7], vector(3, 3, 3), vector(3, 4, 1), vector(2, 4, 3));
    // Cell row 2, column 1 (the last): the raised corner is B, so A-C.
    expectDreieck(d[10], vector(2, 4, 3), vector(3, 4, 1), vector(3, 5, 3));
    expectDreieck(d[11], vector(2, 4, 3), vector(3, 5, 3), vector(2, 5, 3));
}

TEST(Ybuffer, MainEntryLinksEveryTriangleBehindTheLastWithTheCover) {
    cover c;
    for (bool erstes : {true, false}) {
        SCOPED_TRACE(erstes ? "first entry of the scene" : "after a main object");
        Szene s;
        obj* m = erstes ? nullptr : s.hauptobjekt();
        hoehenfeld(s, BASIS, 3, 2, std::vector<float>(6, 0), 'N', &c);
        std::vector<obj*> d = kette(erstes ? s.liste : m->naechst, &obj::naechst);
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(s.liste, erstes ? d[0] : m);
        EXPECT_EQ(s.haupt, d[3]);
        EXPECT_EQ(s.partner, nullptr);
        for (obj* o : d) {
            EXPECT_EQ(o->rolle, 0);
            EXPECT_EQ(o->oberflaeche, &c);
            EXPECT_EQ(o->partner, nullptr);
            EXPECT_EQ(poly(o)->ebene, 0);
        }
        expectMaterial(d[0]);
    }
}

TEST(Ybuffer, PartnerEntryAppendsToTheChainOfTheLastMainObject) {
    for (char zeichen : {'S', 'X'}) {
        SCOPED_TRACE(zeichen);
        Szene s;
        obj* frueher = s.hauptobjekt();
        obj* fremd = new obj(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1);
        frueher->sobj(fremd);
        obj* m = s.hauptobjekt();
        obj* p = new obj(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1);
        m->sobj(p);
        // The partner cursor still points into the earlier object's chain.
        s.partner = fremd;
        hoehenfeld(s, BASIS, 3, 2, std::vector<float>(6, 0), zeichen);
        std::vector<obj*> kettem = kette(m->partner, &obj::partner);
        ASSERT_EQ(kettem.size(), 5u);
        EXPECT_EQ(kettem[0], p);
        EXPECT_EQ(s.partner, kettem[4]);
        EXPECT_EQ(s.haupt, m);
        EXPECT_EQ(m->naechst, nullptr);
        EXPECT_EQ(fremd->partner, nullptr);
        expectDreieck(kettem[1], vector(0, 0, 0), vector(0.5f, 0, 0), vector(0, 0, 1));
        expectDreieck(kettem[4], vector(1, 0, 0), vector(1, 0, 1), vector(0.5f, 0, 1));
        for (size_t k = 1; k < kettem.size(); k++) {
            obj* o = kettem[k];
            EXPECT_EQ(o->rolle, zeichen == 'S' ? 1 : 2);
            EXPECT_EQ(poly(o)->ebene, 1);
            EXPECT_EQ(o->naechst, nullptr);
            EXPECT_EQ(o->oberflaeche, nullptr);
        }
    }
}

TEST(Ybuffer, PartnerEntryOpeningTheSceneMakesItsFirstTriangleTheMainObject) {
    Szene s;
    hoehenfeld(s, BASIS, 3, 2, std::vector<float>(6, 0), 'S');
    ASSERT_NE(s.liste, nullptr);
    EXPECT_EQ(s.haupt, s.liste);
    EXPECT_EQ(s.liste->rolle, 0);
    EXPECT_EQ(s.liste->naechst, nullptr);
    EXPECT_EQ(poly(s.liste)->ebene, 0);
    std::vector<obj*> p = kette(s.liste->partner, &obj::partner);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(s.partner, p[2]);
    for (obj* o : p) {
        EXPECT_EQ(o->rolle, 1);
        EXPECT_EQ(poly(o)->ebene, 1);
    }
}

TEST(Ybuffer, GridWithoutCellMakesNoTriangle) {
    const unsigned short groessen[][2] = {{1, 2}, {2, 1}, {0, 0}, {0, 5}, {65535, 1}, {1, 65535}};
    for (auto& g : groessen) {
        SCOPED_TRACE(::testing::Message() << g[0] << " x " << g[1]);
        Szene s;
        obj* m = s.hauptobjekt();
        hoehenfeld(s, BASIS, g[0], g[1], std::vector<float>(size_t(g[0]) * g[1], 0));
        EXPECT_EQ(s.haupt, m);
        EXPECT_EQ(m->naechst, nullptr);
        EXPECT_EQ(s.partner, nullptr);
    }
}

TEST(YbufferDeathTest, CornersThatFormNoPlane) {
    const char* msg = "^ray: Vektoren des Y-Buffer bilden keine Ebene!\n$";
    auto versuch = [](float* ecken) {
        Szene s;
        builder(s, ecken, 2, 2, 'N');
    };
    float schief[12] = {0, 0, 0, 1, 0, 0, 1, 0.5f, 1, 0, 0, 1};
    float doppelt[12] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    EXPECT_EXIT(versuch(schief), ::testing::ExitedWithCode(1), msg);
    EXPECT_EXIT(versuch(doppelt), ::testing::ExitedWithCode(1), msg);
}

TEST(YbufferDeathTest, HeightArrayBeyondMemoryEndsWithTheMemoryMessage) {
    MIT_ADRESSRAUMGRENZE();
    auto versuch = [] {
        wenigSpeicher();
        Szene s;
        builder(s, BASIS, 65535, 65535, 'N');  // 16 GiB of heights
        std::exit(0);
    };
    EXPECT_EXIT(versuch(), ::testing::ExitedWithCode(1),
                "^Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n$");
}

// What the triangles of a height field or a Bezier patch really take, counted on the heap while the
// world reads the scene, builds the octree and the search index over them and traces a small
// picture from the camera: never more than the memory check before the builder asks for.
TEST(Dreieckspeicher, CheckAsksForAtLeastWhatTheTrianglesTake) {
    const int n = 160, m = 151;  // height field n x n; Bezier patch of m x m points
    std::string hoehenfeld = "ybuffer\n1 1 1 0 1 0 0 1 0 1 1 N\n-8 0 -8\n8 0 -8\n8 0 8\n-8 0 8\n" +
                             std::to_string(n) + " " + std::to_string(n) + "\n";
    char zahl[32];
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            std::snprintf(zahl, sizeof zahl, "%.3f ",
                          std::sin(i * 0.3) * std::cos(j * 0.2) + 0.1 * std::sin(i * j * 0.01));
            hoehenfeld += zahl;
        }
        hoehenfeld += "\n";
    }
    hoehenfeld += "0\n";
    // Edges of 30 units: the 150 cells asked for along each are kept.
    std::string bezierflaeche =
        "bezier\n1 1 1 0 1 0 0 1 0 1 1 N\n" + std::to_string(m - 1) + " " + std::to_string(m - 1) + "\n";
    for (int r = 0; r < 4; r++) {
        for (int k = 0; k < 4; k++)
            bezierflaeche += std::to_string(10 * k - 15) + " " + std::to_string((k * 7 + r * 3) % 5 - 2) +
                             " " + std::to_string(10 * r - 15) + " ";
        bezierflaeche += "\n";
    }
    bezierflaeche += "0\n";
    const struct Fall {
        const char* name;
        std::string eintrag;
        unsigned long long geprueft;  // what the builder's check asks for
    } faelle[] = {
        {"height field", hoehenfeld, 1ull * n * n * (sizeof(float) + 2 * DREIECKBYTES)},
        {"Bezier patch", bezierflaeche, 1ull * m * m * (2 * sizeof(vector) + 2 * DREIECKBYTES)},
    };
    Weltwache wache;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        dir.write("raytrace_1",
                  "x1:0 y1:0 x2:80 y2:60\nx1:0 y1:0 x2:80 y2:60\nx:1 m:RY p:0 a:1 t:0 d:0\n"
                  "Meth:N Pixel:1 Blende:0 Entf:10");
        dir.write("scene", "lampe\n0 30 -10\n1 1 1\n100\n" + f.eintrag);
        dir.write("scene_kameras", "1\n0 12 -20 0 -0.6 1\n");
        std::string planeten;
        for (int k = 0; k < 11; k++) planeten += "0 0 0 0 0 0\n";
        dir.write("star_erg", planeten);
        // The world's constructor deletes the index it finds, and puts its own in its place.
        wache.setze(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        heapzaehler::neuespitze();
        const size_t vorher = heapzaehler::jetzt();
        world* w = new world;
        pwelt = w;
        w->step(1);
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 80; x++) {
                color c;
                pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y), w, &c);
            }
        const size_t genommen = heapzaehler::spitze() - vorher;
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        delete w;
        EXPECT_LE(genommen, f.geprueft);
        // A bound, not a guess far off: the triangles take most of it.
        EXPECT_GE(genommen, f.geprueft / 2);
    }
}
