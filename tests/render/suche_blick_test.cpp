// The views of the node spheres from frequent origins, which the search statistics count
// through: the cones of directions that may meet a node sphere by the octree's test, and the
// cells that list them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/sphere.h"
#include "geometry/tree.h"
#include "render/ray.h"
#include "render/suche.h"
#include "render/suche_daten.h"
#include "support/geomtest.h"
#include "render/suche_hilfe.h"

// While knapp is set, every allocation that may fail (new (std::nothrow)) fails; else it takes
// its memory where new does, so that delete gives it back there.
static bool knapp = false;
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (knapp) return nullptr;
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    if (knapp) return nullptr;
    try {
        return ::operator new[](n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using suchhilfe::kugel;
using suchhilfe::Wuerfel;

// Angle between the lines along a and b, in double.
double linienwinkel(vector a, vector b) {
    double x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
    double k[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    double d = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    return std::atan2(std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]), std::fabs(d));
}

// A node sphere: a tree of no objects over the box lo..hi.
struct Knotenkugel {
    tree t;
    Knotenkugel(vector c, float h) : t(c - vector(h, h, h), c + vector(h, h, h), nullptr) {}
};

}  // namespace

// Lines from S that graze a node sphere, near and far, small and large, by a hair inside and
// outside and where the octree's float test is unsure: whatever the test answers, a line it
// takes lies within the cone, and every line within the kernel is taken. Very close by, with
// |D|^2 at its least, the test's threshold on the discriminant alone takes lines that miss.
TEST(Sichtkegel, HoldsEveryLineTheSphereTestTakes) {
    Wuerfel w{17};
    int angenommen = 0, ausserhalb = 0, kern = 0;
    for (int fall = 0; fall < 400; fall++) {
        const bool dicht = fall % 4 == 1;
        float l = fall % 4 == 0 ? w.gleich(0.5f, 5) : dicht ? w.gleich(0.003f, 0.03f) : w.gleich(5, 3000);
        Knotenkugel k(vector(w.gleich(-50, 50), w.gleich(-50, 50), w.gleich(-50, 50)),
                      l * w.gleich(1e-5f, 0.25f));
        const tree& t = k.t;
        vector S = t.mitte + vorbei(vector(0, 0, 0), vector(w.gleich(-1, 1), w.gleich(-1, 1), 1), 0, 0) * l;
        if (fall % 7 == 0) S = vector(static_cast<float>(fall), 0, 0);
        double kegel = sichtkegel(S, t.mitte, t.radius), kernw = sichtkern(S, t.mitte, t.radius);
        if (kegel < 0) continue;
        for (int j = -40; j <= 40; j++) {
            double q = t.radius * (1 + j * 0.01) + (j % 3) * 1e-4 * l;
            vector D = vorbei(S, t.mitte, q < 0 ? 0 : q, w.gleich(0, 6.3f));
            if (j % 2 != 0) D = -D;  // the line runs behind S as well
            if (j % 5 == 0) D = D * w.gleich(0.5f, 2);
            if (dicht) {
                // q^2 - r^2 up to 1.2e-8, where 4 |D|^2 (q^2 - r^2) stays below the threshold 1e-8
                double r = t.radius;
                D = vorbei(S, t.mitte, std::sqrt(r * r + (j + 41) * 1.5e-10), w.gleich(0, 6.3f));
                D = D * (0.5f / abs(D));
            }
            double winkel = linienwinkel(D, t.mitte - S);
            bool ja = t.hit_object(S, D);
            if (ja) {
                angenommen++;
                ASSERT_LE(winkel, kegel) << "case " << fall << " line " << j;
                // The float test takes lines the exact geometry would miss.
                if (winkel > std::asin(std::min(1.0, static_cast<double>(t.radius) / abs(t.mitte - S)))) ausserhalb++;
            }
            if (kernw >= 0 && winkel <= kernw) {
                kern++;
                ASSERT_TRUE(ja) << "case " << fall << " line " << j;
            }
        }
    }
    // The cases reach every side of the test.
    EXPECT_GT(angenommen, 1000);
    EXPECT_GT(ausserhalb, 50);
    EXPECT_GT(kern, 1000);
}

TEST(Sichtkegel, NoConeFromInsideOrNearTheSphere) {
    Knotenkugel k(vector(1, 2, 3), 1);  // radius sqrt(3)
    EXPECT_LT(sichtkegel(vector(1, 2, 3), k.t.mitte, k.t.radius), 0);
    EXPECT_LT(sichtkegel(vector(1, 2, 6), k.t.mitte, k.t.radius), 0);  // within twice the radius
    EXPECT_GT(sichtkegel(vector(1, 2, 13), k.t.mitte, k.t.radius), 0);
    EXPECT_LT(sichtkern(vector(1, 2, 3), k.t.mitte, k.t.radius), 0);
    // A point-like sphere far away has a cone but no kernel.
    Knotenkugel p(vector(0, 0, 100), 0);
    EXPECT_GT(sichtkegel(vector(0, 0, 0), p.t.mitte, p.t.radius), 0);
    EXPECT_LT(sichtkern(vector(0, 0, 0), p.t.mitte, p.t.radius), 0);
}

namespace {

// Many small spheres in clusters around the origin, so that the octree has many nodes of every
// size, some of them around the points the views are seen from.
class Sichtfeld : public ::testing::Test {
protected:
    void SetUp() override {
        obj *kopf = nullptr, *ende = nullptr;
        Wuerfel w{5};
        for (int h = 0; h < 12; h++) {
            vector m(w.gleich(-20, 20), w.gleich(-20, 20), w.gleich(-20, 20));
            float weite = w.gleich(0.5f, 6);
            for (int i = 0; i < 60; i++)
                kugel(&kopf, &ende,
                      m + vector(w.gleich(-1, 1), w.gleich(-1, 1), w.gleich(-1, 1)) * weite,
                      w.gleich(0.01f, 0.3f) * weite * 0.3f);
        }
        kugel(&kopf, &ende, vector(0, 0, 0), 30);  // one around everything, kept at the root
        baum = new tree(vector(-1e5f, -1e5f, -1e5f), vector(1e5f, 1e5f, 1e5f), kopf);
        index = new suchdaten(baum);
    }
    void TearDown() override {
        wache.setze(nullptr);
        delete index;
        delete baum;
    }
    // The tree and a new index of it as ptree and psuche (in place of the one before, which
    // goes; the world's come back at the end).
    void einsetzen() {
        delete index;
        index = nullptr;
        wache.setze(baum);
    }
    // Every node sphere the walk's test says a line meets is tested through the view, and
    // every node it lists as sure is met.
    void pruefe(const suchdaten::blick& f, vector S, vector D, int* sicher) {
        std::vector<int> gelistet(index->knotenzahl, 0);
        for (uint32_t j = 0; j < f.immerzahl; j++) gelistet[f.knoten[j]] = 1;
        const suchdaten::blick::zelle* zellen[suchdaten::MAXSTUFE + 1];
        unsigned n = index->zellenvon(f, D, zellen);
        uint32_t listensumme = 0;
        for (unsigned k = 0; k < n; k++) {
            const suchdaten::blick::zelle* z = zellen[k];
            listensumme += z->summe;
            for (uint32_t j = 0; j < z->zahl; j++) {
                uint32_t i = f.knoten[z->anfang + j];
                ASSERT_EQ(gelistet[i], 0);
                gelistet[i] = j < z->sicher ? 2 : 1;
            }
        }
        uint32_t summe = 0;
        for (uint32_t i = 0; i < index->knotenzahl; i++) {
            const tree* t = index->baumknoten[i];
            bool ja = t->hit_object(S, D);
            if (t->anzahl == 0) continue;
            if (ja) {
                ASSERT_NE(gelistet[i], 0) << "node " << i;
            }
            if (gelistet[i] == 2) {
                ASSERT_TRUE(ja) << "node " << i;
                summe += t->anzahl;
                ++*sicher;
            }
        }
        EXPECT_EQ(listensumme, summe);
    }
    // Whether the search from S along D through psuche answers as the walk does, with the
    // statistics their counters too.
    bool wielauf(vector S, vector D) {
        vector P1, N1, P2, N2;
        float d1 = 0, d2 = 0;
        pray.gespart = pray.mehr = 0;
        obj* mit = pray.show_trace(ptree, S, D, &P1, &N1, &d1);
        const uint64_t gespart = pray.gespart, mehr = pray.mehr;
        pray.gespart = pray.mehr = 0;
        obj* ohne = pray.baumlauf(ptree, S, D, &P2, &N2, &d2);
        return mit == ohne && (mit == nullptr || d1 == d2) &&
               (!suchstatistik || (gespart == pray.gespart && mehr == pray.mehr));
    }
    Weltwache wache;
    tree* baum = nullptr;
    suchdaten* index = nullptr;
};

}  // namespace

// From points outside, inside and among the clusters, at the finest cells and at coarse ones:
// lines toward and past every node sphere, on both sides of the origin, along the axes and
// the faces' borders, where the cells meet.
TEST_F(Sichtfeld, ListsEveryNodeSphereALineMeets) {
    const vector orte[] = {vector(0, 0, -60), vector(0.5f, -0.25f, 0.125f), vector(33, -2, 7),
                           index->kugeln[index->knotenzahl - 1].mitte};
    Wuerfel w{9};
    int sicher = 0, zeilen = 0;
    for (vector S : orte)
        for (size_t grenze : {size_t(1) << 26, size_t(40000)}) {
            suchdaten::blick f;
            ASSERT_TRUE(index->baueblick(&f, S, grenze));
            EXPECT_LE(f.bytes, grenze);
            zeilen += f.zellzahl;
            std::vector<vector> richtungen = {vector(1, 0, 0), vector(0, -1, 0), vector(0, 0, 1),
                                              vector(1, 1, 0), vector(-1, 1, 1), vector(1, -1, 0.5f)};
            const float g = static_cast<float>(1u << f.stufe);
            for (int i = 0; i < 40; i++) {
                // Where cells meet: u and v on the grid's lines.
                float u = -1 + 2 * std::floor(w.gleich(0, g)) / g, v = -1 + 2 * std::floor(w.gleich(0, g)) / g;
                richtungen.push_back(vector(1, u, v));
                richtungen.push_back(vector(v, -1, u));
            }
            for (uint32_t k = 0; k < index->knotenzahl; k++) {
                const suchdaten::kugel& s = index->kugeln[k];
                for (int j = 0; j < 3; j++) {
                    vector D = vorbei(S, s.mitte, s.radius * (0.9 + 0.1 * j), w.gleich(0, 6.3f));
                    richtungen.push_back(j == 1 ? -D : D);
                }
            }
            for (vector D : richtungen) {
                pruefe(f, S, D, &sicher);
                if (HasFatalFailure()) return;
            }
            index->gibfrei(&f);
        }
    EXPECT_GT(sicher, 1000);
    EXPECT_GT(zeilen, 0);
}

// Origins that take turns, with the statistics (masks and views) and without (masks only):
// once the first rounds have served them, the index builds no more, whichever it keeps, its
// masks and views stay within their budget, and every answer stays the walk's.
TEST_F(Sichtfeld, OriginsTakingTurnsDoNotRebuildWithoutEnd) {
    for (bool statistik : {true, false}) {
        SCOPED_TRACE(statistik ? "with the statistics" : "without");
        suchstatistik = statistik;
        einsetzen();
        const size_t basis = psuche->bytes();
        Wuerfel w{21};
        uint64_t anfangs = 0;
        int anders = 0;
        size_t meiste = 0;
        const int RUNDEN = 60;
        for (int runde = 0; runde < RUNDEN; runde++) {
            if (runde == RUNDEN / 2) anfangs = psuche->zahlen().bauten;
            for (int k = 0; k < 7; k++) {
                vector S(static_cast<float>(k) * 3 - 9, 0.5f, -40);
                for (int i = 0; i < 400; i++)
                    anders += !wielauf(S, vector(w.gleich(-0.4f, 0.4f), w.gleich(-0.4f, 0.4f), 1));
                meiste = std::max(meiste, psuche->bytes());
            }
        }
        const suchbaum::bericht b = psuche->zahlen();
        EXPECT_EQ(anders, 0);
        EXPECT_GT(anfangs, 0u);
        EXPECT_GE(b.masken, 1u);
        EXPECT_EQ(b.blicke > 0, statistik);
        EXPECT_EQ(b.bauten, anfangs);
        EXPECT_LE(meiste, basis + psuche->vorrat());
        EXPECT_LE(psuche->bytes(), psuche->spitze());
    }
}

// More origins than the index has places for, each with a mask and a view built on purpose
// (taking the place of another) and searched from in turns with the one before: the masks and
// views together stay within their budget, and every answer stays the walk's.
TEST_F(Sichtfeld, MasksAndViewsOfManyOriginsStayWithinTheirBudget) {
    einsetzen();
    const size_t basis = psuche->bytes();
    Wuerfel w{8};
    vector vorher;
    for (int k = 0; k < 20; k++) {
        const vector neu(w.gleich(-30, 30), w.gleich(-30, 30), w.gleich(-30, 30));
        ASSERT_TRUE(psuche->maskefuer(neu));
        ASSERT_TRUE(psuche->blickfuer(neu));
        EXPECT_LE(psuche->bytes(), basis + psuche->vorrat()) << "origin " << k;
        for (int i = 0; i < 200; i++) {
            const vector S = k > 0 && i % 2 == 1 ? vorher : neu;
            ASSERT_TRUE(wielauf(S, vector(w.gleich(-1, 1), w.gleich(-1, 1), w.gleich(-1, 1))))
                << "origin " << k << " ray " << i;
        }
        vorher = neu;
    }
    EXPECT_GE(psuche->zahlen().masken, 1u);
    EXPECT_GE(psuche->zahlen().blicke, 1u);
}

// An origin searched from once, whose count fades while another is searched from, loses its
// place to a third with a mask and a view built on purpose (seen from the far side): the
// first one's searches are still answered like the walk, not through the third one's.
TEST_F(Sichtfeld, AnOriginThatLostItsPlaceIsNotAnsweredThroughAnother) {
    einsetzen();
    const vector erster(0.5f, 0.5f, -60), anderer(33, -2, 7), dritter(0.5f, 0.5f, 60);
    Wuerfel w{13};
    auto hin = [&w] { return vector(w.gleich(-0.4f, 0.4f), w.gleich(-0.4f, 0.4f), 1); };
    int anders = 0;
    for (int runde = 0; runde < 4; runde++) {
        anders += !wielauf(erster, hin());
        for (int i = 0; i < 300; i++) anders += !wielauf(anderer, hin());
        ASSERT_TRUE(psuche->maskefuer(dritter));
        ASSERT_TRUE(psuche->blickfuer(dritter));
        for (int i = 0; i < 300; i++)
            anders += i % 2 == 0 ? !wielauf(erster, hin()) : !wielauf(dritter, -hin());
    }
    EXPECT_EQ(anders, 0);
}

// A view or a mask whose memory cannot be had is not built: the origin goes without, and
// every answer and count stays the walk's.
TEST_F(Sichtfeld, WithoutMemoryForAViewOrAMaskTheSearchGoesOnWithout) {
    einsetzen();
    const vector S(0.5f, -0.25f, -60);
    knapp = true;
    const bool blick = psuche->blickfuer(S), maske = psuche->maskefuer(S);
    knapp = false;
    EXPECT_FALSE(blick);
    EXPECT_FALSE(maske);
    const suchbaum::bericht b = psuche->zahlen(S);
    EXPECT_FALSE(b.blick);
    EXPECT_FALSE(b.maske);
    Wuerfel w{3};
    for (int i = 0; i < 300; i++)
        ASSERT_TRUE(wielauf(S, vector(w.gleich(-0.4f, 0.4f), w.gleich(-0.4f, 0.4f), 1))) << "ray " << i;
}

// A camera moving along a path, as the frames of an animation: each origin in turn sends
// searches until it is served (a mask, and with the statistics a view), and then none. Every one
// is served, though there are more frames than places for origins, the memory stays within its
// budget, and every answer stays the walk's.
TEST_F(Sichtfeld, ACameraPathServesEveryFrameAndFreesThePlacesItLeaves) {
    for (bool statistik : {true, false}) {
        SCOPED_TRACE(statistik ? "with the statistics" : "without");
        suchstatistik = statistik;
        einsetzen();
        const size_t basis = psuche->bytes();
        Wuerfel w{31};
        int anders = 0;
        for (int bild = 0; bild < 2 * static_cast<int>(suchdaten::ORTE); bild++) {
            const vector S(0.1f * static_cast<float>(bild) - 0.6f, 0.5f, -40);
            auto bedient = [&] {
                const suchbaum::bericht b = psuche->zahlen(S);
                return b.maske && b.blick == statistik;
            };
            // Far more searches than any origin needs to earn its structures.
            int i = 0;
            for (; i < 1000000 && !(i % 64 == 0 && i > 0 && bedient()); i++) {
                vector D(w.gleich(-0.4f, 0.4f), w.gleich(-0.4f, 0.4f), 1), P, N;
                float e;
                if (i % 64 == 0)
                    anders += !wielauf(S, D);
                else
                    pray.show_trace(ptree, S, D, &P, &N, &e);
            }
            ASSERT_TRUE(bedient()) << "frame " << bild << " after " << i << " searches";
            EXPECT_LE(psuche->bytes(), basis + psuche->vorrat()) << "frame " << bild;
        }
        EXPECT_EQ(anders, 0);
    }
}
