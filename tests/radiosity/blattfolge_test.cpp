// The leaves in gathering order: every leaf of every mesh of the octree in the solver's order,
// with its centroid, plane, corners, normal, area and extent, and again after a leaf is halved.
#include "radiosity/blattfolge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "radiosity/radiosity.h"
#include "support/netzszene.h"

namespace {

class Blattfolge : public Netzszene {
protected:
    // Right triangle of legs l in the plane z = 0 with its right angle at (x, y, 0).
    obj* dreieck(obj* prev, float x, float y, float l) {
        obj* o = neuesobj(prev, Material{}, 0, 0);
        polygon* p = static_cast<polygon*>(o->geometrie);
        p->setvector(0, vector(x, y, 0));
        p->setvector(1, vector(x + l, y, 0));
        p->setvector(2, vector(x, y + l, 0));
        return o;
    }
};

// Legs 3 at the origin: one leaf per side, centroid (1, 1, 0), area 4.5; the far corners lie
// sqrt(5) from the centroid, the right angle sqrt(2).
TEST_F(Blattfolge, ATriangleGivesItsTwoLeavesWithWhatGatheringReads) {
    obj* o = dreieck(nullptr, 0, 0, 3);
    baue(o);
    o->createpatches();
    blattfolge f;
    const std::vector<blattzeile>& z = f.fuer(ptree);
    ASSERT_EQ(z.size(), 2u);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(z[k].o, o);
        EXPECT_TRUE(z[k].mitmitte);
        EXPECT_EQ(z[k].kern.x, 1.0f);
        EXPECT_EQ(z[k].kern.y, 1.0f);
        EXPECT_EQ(z[k].kern.z, 0.0f);
        EXPECT_EQ(z[k].ecken[1].x, 3.0f);
        EXPECT_EQ(z[k].ecken[2].y, 3.0f);
        EXPECT_EQ(z[k].ebene.z, 1.0f);
        EXPECT_EQ(z[k].flaeche, 4.5f);
        EXPECT_EQ(z[k].weite, std::sqrt(5.0f));
    }
    EXPECT_EQ(z[0].normale.z, 1.0f);  // the front copy first
    EXPECT_EQ(z[1].normale.z, -1.0f);
}

// Two triangles and a sphere: the rows hold the leaves of the objects in the octree's order, the
// roots of each mesh in list order; halving a leaf puts its two halves in its place, whether the
// halving was reported with the elements it made, out of order, with a wrong count or not at all.
TEST_F(Blattfolge, LeavesInTheSolversOrderAlsoAfterASplit) {
    w->minflaeche = 0.5f;
    obj* a = dreieck(nullptr, 0, 0, 2);
    obj* b = dreieck(a, 5, 0, 1);
    obj* k = kugel(b, vector(0, 0, 5), 0.5f);
    baue(a);
    radios r(0, 0, 4, 4, 1, 0, true, false);  // gives every object its mesh
    std::vector<patchtree*> erwartet;
    for (obj* o = ptree->objekte; o != nullptr; o = o->naechst) {
        std::vector<patchtree*> l = blaettervon(o);
        erwartet.insert(erwartet.end(), l.begin(), l.end());
    }
    ASSERT_EQ(ptree->objekte, a);
    for (tree* kind : ptree->kinder) EXPECT_EQ(kind, nullptr);
    blattfolge f;
    auto pruefe = [&](const std::vector<patchtree*>& soll) {
        const std::vector<blattzeile>& z = f.fuer(ptree);
        ASSERT_EQ(z.size(), soll.size());
        for (size_t i = 0; i < z.size(); i++) {
            SCOPED_TRACE(i);
            patchtree* t = z[i].t;
            EXPECT_EQ(t, soll[i]);
            ASSERT_NE(t->mitte, nullptr);
            EXPECT_EQ(z[i].kern.x, t->mitte->x);
            EXPECT_EQ(z[i].kern.y, t->mitte->y);
            EXPECT_EQ(z[i].kern.z, t->mitte->z);
            EXPECT_EQ(z[i].weite, r.ausdehnung(t));
            EXPECT_EQ(z[i].flaeche, t->flaeche);
        }
    };
    pruefe(erwartet);
    EXPECT_EQ(f.fuer(ptree)[0].o, a);
    EXPECT_EQ(f.fuer(ptree).back().o, k);

    // Halves the leaf of row i, reported as a gathering over the rows would (n elements made)
    // or not at all (n = 0).
    auto teile = [&](size_t i, unsigned long n) {
        patchtree* t = erwartet[i];
        t->teileff();
        ASSERT_FALSE(t->blatt());
        if (n > 0) f.geteilt(i, n);
        erwartet[i] = t->teil2;
        erwartet.insert(erwartet.begin() + i, t->teil1);
    };
    teile(1, 0);
    pruefe(erwartet);
    teile(0, 2);
    pruefe(erwartet);
    teile(erwartet.size() - 1, 2);
    teile(2, 2);  // reported out of order
    pruefe(erwartet);
    teile(3, 1);  // a count that does not match
    pruefe(erwartet);
}

}  // namespace
