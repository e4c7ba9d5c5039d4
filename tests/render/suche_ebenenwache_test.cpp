// The guard of the clip planes: which bundles of plane normals a ray runs nearly along, against
// the plain test of every plane.
#include "render/suche_ebenenwache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "render/suche_hilfe.h"

namespace {

struct Ebenen {
    std::vector<uint32_t> wer;
    std::vector<vector> normalen;
    ebenenwache w;

    void dazu(uint32_t glied, vector n) {
        wer.push_back(glied);
        normalen.push_back(n);
    }
    void baue() { w.baue(wer.data(), normalen.data(), static_cast<uint32_t>(wer.size())); }
    // The members of the bundles the ray opens; each bundle has each member once.
    std::multiset<uint32_t> gemeldet(vector D) {
        std::multiset<uint32_t> r;
        bool halt = false;
        w.fuer(
            D,
            [&](uint32_t k) {
                std::set<uint32_t> eins;
                for (uint32_t i = w.anfang(k); i < w.ende(k); i++) {
                    EXPECT_TRUE(eins.insert(w.glied(i)).second);
                    r.insert(w.glied(i));
                }
            },
            halt);
        return r;
    }
    // The plain test: the members with a plane that D runs nearly along.
    std::set<uint32_t> soll(vector D) {
        std::set<uint32_t> r;
        for (size_t i = 0; i < wer.size(); i++)
            if (ebenenwache::flach(D, normalen[i])) r.insert(wer[i]);
        return r;
    }
};

// Worked out by hand: the planes y = const of members 0 and 1 (one normal up, one down, both one
// bundle) and the plane x = z of member 2. A level ray runs along the first two, one along
// (1, 0, 1) or (0, 1, 0) along the third; a ray tilted by twice the guard's angle out of a plane
// runs along none of its bundle, one by half of it along it.
TEST(Ebenenwache, RaysNearlyAlongAPlaneAndNoOthers) {
    Ebenen e;
    e.dazu(0, vector(0, 1, 0));
    e.dazu(1, vector(0, -1, 0));
    e.dazu(1, vector(0, 1, 0));
    const float h = std::sqrt(0.5f);
    e.dazu(2, vector(h, 0, -h));
    e.baue();
    EXPECT_EQ(e.w.buendel(), 2u);
    const float c = static_cast<float>(ebenenwache::FLACH);
    struct Fall {
        vector D;
        std::multiset<uint32_t> soll;
    };
    const Fall faelle[] = {
        {vector(0, 0, 1), {0, 1}},
        {vector(3, 0, -4), {0, 1}},
        {vector(0, 0.5f * c, 1), {0, 1}},
        {vector(0, 2 * c, 1), {}},
        {vector(0, 1, 0), {2}},
        {vector(1, 1, 0), {}},
        {vector(1, 0.5f, 1), {2}},
        {vector(1, 0, 1), {0, 1, 2}},
        {vector(1, 0, 1 + 3 * c), {0, 1}},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(e.gemeldet(f.D), f.soll) << f.D.x << " " << f.D.y << " " << f.D.z;
        EXPECT_EQ(e.gemeldet(f.D * 1e3f), f.soll) << "longer";
    }
    // Normals 0 or not finite cut nothing and belong to no bundle; a ray of no length opens all.
    Ebenen leer;
    leer.dazu(0, vector(0, 0, 0));
    leer.dazu(1, vector(NAN, 0, 0));
    leer.baue();
    EXPECT_EQ(leer.w.buendel(), 0u);
    EXPECT_TRUE(leer.gemeldet(vector(0, 0, 1)).empty());
    EXPECT_EQ(e.gemeldet(vector(0, 0, 0)), (std::multiset<uint32_t>{0, 1, 2}));
}

// Random sets, some of many planes alike (the normals of a scene's planes often are), against
// the plain test; rays at a hair of the guard's angle from a plane, and anywhere. The bundles
// leave out most members for most rays.
TEST(Ebenenwache, AsThePlainTestOfEveryPlaneOnRandomSets) {
    suchhilfe::Zufall r(17);
    long gemeldet = 0, alle = 0;
    for (int satz = 0; satz < 40; satz++) {
        Ebenen e;
        const int zahl = 1 + static_cast<int>(r.gleich(0, 300));
        // a few directions shared by many planes, turned by up to a little
        std::vector<vector> gemein;
        for (int k = 0; k < 4; k++) gemein.push_back(r.richtung());
        const float streu = satz % 3 == 0 ? 0 : satz % 3 == 1 ? 1e-4f : 0.05f;
        for (int i = 0; i < zahl; i++) {
            vector n = r.gleich(0, 1) < 0.7f ? gemein[static_cast<size_t>(r.gleich(0, 3.99f))] : r.richtung();
            n = unit(n + streu * r.richtung());
            if (r.gleich(0, 1) < 0.5f) n = -1.0f * n;
            e.dazu(static_cast<uint32_t>(r.gleich(0, 0.99f) * static_cast<float>(zahl)), n);
        }
        e.baue();
        for (int k = 0; k < 300; k++) {
            vector D = r.richtung();
            if (k % 2 == 0) {
                // at a hair of the guard's angle from one of the planes, on either side
                vector n = e.normalen[static_cast<size_t>(r.gleich(0, 0.999f) * static_cast<float>(zahl))];
                vector u = unit(cross(n, D));
                float w = static_cast<float>(ebenenwache::FLACH) * r.gleich(0.98f, 1.02f);
                D = unit(cross(u, n)) + (r.gleich(0, 1) < 0.5f ? w : -w) * n;
            }
            D = D * r.gleich(0.01f, 100);
            const std::multiset<uint32_t> g = e.gemeldet(D);
            for (uint32_t m : e.soll(D)) EXPECT_GT(g.count(m), 0u) << "member " << m << " of set " << satz;
            gemeldet += static_cast<long>(g.size());
            alle += zahl;
        }
    }
    EXPECT_LT(gemeldet, alle / 4);
}

}  // namespace
