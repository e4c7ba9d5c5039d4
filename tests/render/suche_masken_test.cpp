// The direction masks of the search index: a mask built for an origin on purpose, wherever the
// origin lies (before the objects, on a box face, on a sphere's surface, inside a sphere),
// answers every ray from there as the octree walk does, through its lists and through the
// hierarchy behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/suche_hilfe.h"
#include "render/suche_masken.h"

namespace {

using namespace suchhilfe;

// Clusters of spheres, a few squares and a floor that reaches far, as the octree and its index
// over them; ptree and psuche point to them while the test runs.
class Maske : public Eigenbaum {
protected:
    void SetUp() override {
        obj *kopf = nullptr, *ende = nullptr;
        Wuerfel w{3};
        for (int h = 0; h < 10; h++) {
            vector m(w.gleich(-8, 8), w.gleich(-8, 8), w.gleich(2, 20));
            for (int i = 0; i < 40; i++)
                kugel(&kopf, &ende, m + vector(w.gleich(-1, 1), w.gleich(-1, 1), w.gleich(-1, 1)),
                      w.gleich(0.05f, 0.4f));
        }
        // Two spheres of one size side by side touch: exact ties in the cells between them.
        kugel(&kopf, &ende, vector(-1, 0, 6), 1);
        kugel(&kopf, &ende, vector(1, 0, 6), 1);
        for (int i = 0; i < 6; i++) {
            float x = w.gleich(-6, 6), y = w.gleich(-6, 6), z = w.gleich(3, 15), s = w.gleich(0.3f, 2);
            viereck(&kopf, &ende, vector(x - s, y - s, z), vector(x + s, y - s, z), vector(x + s, y + s, z),
                    vector(x - s, y + s, z));
        }
        viereck(&kopf, &ende, vector(-2e4f, -9, -2e4f), vector(2e4f, -9, -2e4f), vector(2e4f, -9, 2e4f),
                vector(-2e4f, -9, 2e4f));
        bauen(kopf);
    }
    // A failed assertion leaves the loop that switches the lists off.
    void TearDown() override {
        maskenlisten = true;
        Eigenbaum::TearDown();
    }
    Treffer frage(bool mit, vector S, vector D) {
        vector P(9, 9, 9), N(9, 9, 9);
        float d = 99;
        obj* o = erstes(mit, S, D, &P, &N, &d);
        return Treffer{o, {P.x, P.y, P.z}, {N.x, N.y, N.z}, d};
    }
};

}  // namespace

TEST_F(Maske, BuiltOnPurposeAnswersLikeTheWalk) {
    const vector orte[] = {
        vector(0, 0, 0),        // before everything
        vector(0, 0, 6),        // where the two touching spheres meet
        vector(-1, 0, 5),       // on a sphere's surface
        vector(-1, 0.2f, 6.1f), // inside a sphere
        vector(0.5f, -9, 9),    // on the floor
        vector(3, 4, 40),       // behind everything
    };
    Wuerfel w{11};
    for (vector S : orte) {
        SCOPED_TRACE(testing::Message() << "origin " << S.x << " " << S.y << " " << S.z);
        ASSERT_TRUE(psuche->maskefuer(S));
        std::vector<vector> richtungen = {vector(1, 0, 0), vector(0, -1, 0), vector(0, 0, 1), vector(1, 1, 1),
                                          vector(-1, 1, 0), vector(0, 0, -1)};
        for (int i = 0; i < 1500; i++) {
            vector D(w.gleich(-1, 1), w.gleich(-1, 1), w.gleich(-1, 1));
            if (i % 5 == 0) D.x = D.z;  // along the cube's diagonals and edges
            if (i % 7 == 0) D.y = 0;
            if (dot(D, D) < 0.01f) D = vector(0.1f, 0.2f, 1);
            richtungen.push_back(D);
        }
        for (int listen = 0; listen < 2; listen++) {
            maskenlisten = listen == 1;
            for (size_t i = 0; i < richtungen.size(); i++)
                ASSERT_TRUE(frage(true, S, richtungen[i]) == frage(false, S, richtungen[i]))
                    << "ray " << i << (listen ? " through the lists" : " through the hierarchy");
        }
        maskenlisten = true;
    }
    EXPECT_GE(psuche->zahlen().masken, 1u);
}

namespace {

// A few spheres in an octree of their own.
class Paar : public Eigenbaum {
protected:
    void kugeln(const std::vector<std::pair<vector, float>>& liste) {
        obj *kopf = nullptr, *ende = nullptr;
        for (const auto& k : liste) kugel(&kopf, &ende, k.first, k.second);
        bauen(kopf);
    }
    obj* erstes(vector S, vector D, bool mit, float* d) {
        vector P, N;
        return Eigenbaum::erstes(mit, S, D, &P, &N, d);
    }
};

}  // namespace

// Along +z from the origin: the large sphere's box begins at z = 9.44, so its leaf comes first
// in the mask's list, but the line meets it only at z = 10.004; the small sphere, whose box
// begins at 10 less its margins, is met at 10. A list cut a hair before the best hit loses it.
TEST_F(Paar, MaskListGoesOnUpToTheBestHit) {
    kugeln({{vector(0.9f, 0, 10.4399f), 1}, {vector(0, 0, 10.5f), 0.5f}, {vector(5, 5, 20), 0.5f},
           {vector(-5, 5, 20), 0.5f}, {vector(5, -5, 20), 0.5f}});
    const vector S(0, 0, 0), D(0, 0, 1);
    ASSERT_TRUE(psuche->maskefuer(S));
    float d = 0, dwalk = 0;
    obj* o = erstes(S, D, true, &d);
    obj* walk = erstes(S, D, false, &dwalk);
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(dwalk, 10);
    EXPECT_EQ(o, walk);
    EXPECT_EQ(d, dwalk);
}

// From the origin, hits 0.001 and 0.0015 ahead both count as distance 0, and the walk keeps the
// one it finds first: the farther sphere, which comes first in its list. A search that prunes
// beyond a best hit at distance 0 drops it, through the hierarchy or through a mask's list (a
// mask lists the small pair by direction; the large one it tests for every ray).
TEST_F(Paar, HitsAtDistanceZeroKeepTheWalksOrder) {
    const std::vector<std::pair<vector, float>> paare[] = {
        {{vector(0, 0, 1.0005f), 0.999f}, {vector(0, 0, 1), 0.999f}},
        {{vector(0, 0, 0.0017f), 2e-4f}, {vector(0, 0, 0.0012f), 2e-4f}},
    };
    for (const auto& paar : paare)
        for (bool maske : {false, true}) {
            kugeln(paar);
            if (maske) {
                ASSERT_TRUE(psuche->maskefuer(vector(0, 0, 0)));
            }
            float d = 1, dwalk = 1;
            obj* walk = erstes(vector(0, 0, 0), vector(0, 0, 1), false, &dwalk);
            obj* o = erstes(vector(0, 0, 0), vector(0, 0, 1), true, &d);
            ASSERT_NE(walk, nullptr);
            EXPECT_EQ(dwalk, 0);
            EXPECT_EQ(walk, ptree->objekte);  // the first of the list
            EXPECT_EQ(o, walk) << "radius " << paar[0].second << (maske ? ", with a mask" : "");
        }
}
