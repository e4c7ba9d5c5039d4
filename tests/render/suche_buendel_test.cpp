// The objects the index names for a bundle of rays from one origin towards a region where one
// object, the floor, is met: every other object with a hit no farther than the floor's must be
// among them, with a box the ray's segment meets; objects off the bundle are not named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "geometry/polygon.h"
#include "radiosity/sichtbuendel.h"
#include "suche_hilfe.h"

namespace {

using suchhilfe::Eigenbaum;
using suchhilfe::Zufall;

class Buendel : public Eigenbaum {
protected:
    void SetUp() override {
        suchhilfe::viereck(&kopf, &ende, vector(-5, 0, -5), vector(5, 0, -5), vector(5, 0, 5),
                           vector(-5, 0, 5));
        boden = kopf;
    }
    // The others named for rays from S into the box lo..hi of the floor.
    bool frage(vector S, const float lo[3], const float hi[3]) {
        const tree* k;
        return psuche->buendel(S, lo, hi, boden, andere, 16, &zahl, &k);
    }
    const suchbaum::anderes* genannt(obj* o) const {
        const suchbaum::anderes* e = std::find_if(
            andere, andere + zahl, [o](const suchbaum::anderes& a) { return a.o == o; });
        return e == andere + zahl ? nullptr : e;
    }
    obj* kopf = nullptr;
    obj* ende = nullptr;
    obj* boden = nullptr;
    suchbaum::anderes andere[16];
    unsigned zahl = 0;
};

TEST_F(Buendel, NamesWhatLiesBetweenTheOriginAndTheRegionOnly) {
    obj* mitte = suchhilfe::kugel(&kopf, &ende, vector(0, 1, 0), 0.3f);
    obj* seite = suchhilfe::kugel(&kopf, &ende, vector(3, 1, 3), 0.3f);
    bauen(kopf);
    const vector S(0, 3, 0);
    // Below the origin: the segments pass the sphere at the centre, far from the other.
    const float lo1[3] = {-0.5f, -0.01f, -0.5f}, hi1[3] = {0.5f, 0.01f, 0.5f};
    ASSERT_TRUE(frage(S, lo1, hi1));
    EXPECT_NE(genannt(mitte), nullptr);
    EXPECT_EQ(genannt(seite), nullptr);
    // Towards the corner: at height 1 the segments pass (3, 1, 3), where the other sphere is.
    const float lo2[3] = {4.3f, -0.01f, 4.3f}, hi2[3] = {4.7f, 0.01f, 4.7f};
    ASSERT_TRUE(frage(S, lo2, hi2));
    EXPECT_EQ(genannt(mitte), nullptr);
    EXPECT_NE(genannt(seite), nullptr);
    // Too many to name.
    const tree* k;
    EXPECT_FALSE(psuche->buendel(S, lo1, hi1, boden, andere, 0, &zahl, &k));
    // An object the index does not hold has no entry to be asked about.
    EXPECT_FALSE(psuche->buendel(S, lo1, hi1, nullptr, andere, 16, &zahl, &k));
}

// A sphere cut by a whole clip plane keeps its hits in its box only for rays that cross the plane
// at a fair angle: a bundle whose rays may run nearly along it names the sphere as reaching
// anywhere, also far from its box.
TEST_F(Buendel, AnObjectWithAClipPlaneIsNamedWithoutItsBox) {
    obj* kugel = suchhilfe::kugel(&kopf, &ende, vector(3, 1, 3), 0.3f);
    obj* ebene = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 0, 1);
    vector a(3, 1, 3), b(4, 1, 3), c(3, 1, 4);
    static_cast<polygon*>(ebene->geometrie)->set(&a, &b, &c, static_cast<vector*>(nullptr));
    static_cast<polygon*>(ebene->geometrie)->ebene = 1;
    kugel->sobj(ebene);
    bauen(kopf);
    const float lo[3] = {-0.5f, -0.01f, -0.5f}, hi[3] = {0.5f, 0.01f, 0.5f};
    ASSERT_TRUE(frage(vector(0, 3, 0), lo, hi));
    const suchbaum::anderes* e = genannt(kugel);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(suchbaum::streckentrifft(vector(0, 3, 0), vector(0, 0, 0), e->box));
}

// The bundle answers most rays into the region itself, the same as the search asked whether the
// floor comes first: unhindered ones, and ones that a named sphere hides.
TEST_F(Buendel, TheBundleDecidesRaysAsTheSearchDoes) {
    suchhilfe::kugel(&kopf, &ende, vector(0, 1, 0), 0.3f);
    bauen(kopf);
    const bool statistik = suchstatistik;
    suchstatistik = false;
    const vector S(0.05f, 3, -0.02f);
    const float lo[3] = {-0.8f, -1e-3f, -0.8f}, hi[3] = {0.8f, 1e-3f, 0.8f};
    sichtbuendel b;
    ASSERT_TRUE(b.fasse(boden, S, lo, hi));
    Zufall z(11);
    int frei = 0, verdeckt = 0;
    for (int r = 0; r < 400; r++) {
        const vector D = unit(vector(z.gleich(-0.7f, 0.7f), 0, z.gleich(-0.7f, 0.7f)) - S);
        vector P, N, Q, M;
        bool ja = false;
        if (!b.entscheide(S, D, &P, &N, &ja)) continue;
        obj* g = nullptr;
        float weite;
        ASSERT_TRUE(psuche->suche(&pray, S, D, false, &Q, &M, &weite, &g, boden, suchbaum::ZUERST));
        EXPECT_EQ(ja, g == boden) << "ray " << r;
        if (ja) {
            EXPECT_EQ(std::memcmp(&P, &Q, sizeof P), 0) << "ray " << r;
        }
        (ja ? frei : verdeckt)++;
    }
    suchstatistik = statistik;
    EXPECT_GT(frei, 100);
    EXPECT_GT(verdeckt, 10);
}

// Many small spheres over the floor and rays from one origin into random regions: every sphere
// with a hit no farther than the floor's is named, and the segment to the floor's hit meets its
// box. The floor's node is the one that keeps it.
TEST_F(Buendel, EveryObjectThatCanComeFirstIsNamed) {
    Zufall z(7);
    std::vector<obj*> kugeln;
    for (int i = 0; i < 60; i++)
        kugeln.push_back(suchhilfe::kugel(
            &kopf, &ende, vector(z.gleich(-4, 4), z.gleich(0.2f, 2.5f), z.gleich(-4, 4)),
            z.gleich(0.05f, 0.4f)));
    bauen(kopf);
    const vector S(0.3f, 3.2f, -0.2f);
    int getroffen = 0, verdeckt = 0;
    for (int b = 0; b < 200; b++) {
        const float x = z.gleich(-4.5f, 4), w = z.gleich(-4.5f, 4), g = z.gleich(0.05f, 1);
        const float lo[3] = {x, -1e-3f, w}, hi[3] = {x + g, 1e-3f, w + g};
        const tree* knoten = nullptr;
        if (!psuche->buendel(S, lo, hi, boden, andere, 16, &zahl, &knoten)) continue;
        bool gehalten = false;
        for (obj* o = knoten->objekte; o != nullptr; o = o->naechst) gehalten |= o == boden;
        EXPECT_TRUE(gehalten);
        for (int r = 0; r < 20; r++) {
            const vector Z(z.gleich(lo[0], hi[0]), 0, z.gleich(lo[2], hi[2]));
            const vector D = unit(Z - S);
            vector Q, M;
            ASSERT_TRUE(pray.hit(boden, S, D, &Q, &M));
            ++getroffen;
            const float bd = distanz(Q, S);
            for (obj* k : kugeln) {
                vector Q2, M2;
                if (!pray.hit(k, S, D, &Q2, &M2) || distanz(Q2, S) > bd) continue;
                ++verdeckt;
                const suchbaum::anderes* e = genannt(k);
                ASSERT_NE(e, nullptr) << "bundle " << b << " ray " << r;
                EXPECT_TRUE(suchbaum::streckentrifft(S, Q, e->box));
            }
        }
    }
    // The cases met what they are about.
    EXPECT_GT(getroffen, 1000);
    EXPECT_GT(verdeckt, 50);
}

}  // namespace
