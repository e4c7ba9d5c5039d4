// The gloss that radiosity elements send to a shaded point.
#include <gtest/gtest.h>

#include <cmath>

#include "support/netzszene.h"

namespace {

using Glanz = Netzszene;

// The floor o (z = 0, its own gloss 0.1 with exponent 7) is shaded at P = (1, 0, 0), N = +z, seen
// straight down. Above it the triangle q with centroid C = (0, 0, 2), gloss 0.5 and exponent 2;
// its upper leaf has received (1, 0.5, 0.2) and holds energy 2 per unit area, its lower one
// nothing. L = unit(P - C) = (1, 0, -2)/sqrt5, H = unit(-L - D), N.H = 0.973249, so
// g = 0.5 * N.H^2 = 0.473607; |P - C| = sqrt5 halves every 2 units: factor 0.460721.
// The floor's own leaves lie in its plane and cannot see P.
TEST_F(Glanz, LeafShinesOnAVisiblePoint) {
    Material boden, dreieck;
    boden.glanz = 0.1f;
    boden.glanzexp = 7;
    dreieck.glanz = 0.5f;
    dreieck.glanzexp = 2;
    obj* o = ebenez(nullptr, 0, true, 3, boden);
    obj* q = neuesobj(o, dreieck, 0, 0);
    polygon* p = static_cast<polygon*>(q->geometrie);
    p->setvector(0, vector(-0.5f, -0.5f, 2));
    p->setvector(1, vector(1, -0.5f, 2));
    p->setvector(2, vector(-0.5f, 1, 2));
    baue(o);
    const vector P(1, 0, 0), D(0, 0, -1), N(0, 0, 1);

    // Before any radiosity pass there is no mesh, and no gloss.
    expectFarbe(pray.diffglanz(P, D, N, o), 0, 0, 0);

    o->createpatches();
    q->createpatches();
    for (patchtreelist* l = o->geometrie->getpatchlist(); l != nullptr; l = l->naechst) {
        l->baum->farbe = color(1, 1, 1);
        l->baum->energie = 1;
    }
    patchtreelist* l = q->geometrie->getpatchlist();
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->naechst, nullptr);
    patchtree* oben = l->baum;
    ASSERT_TRUE(oben->blatt());
    expectNah(*oben->mitte, 0, 0, 2);
    oben->farbe = color(1, 0.5f, 0.2f);
    oben->energie = 2 * oben->flaeche;
    const float f = 0.473607f * 0.460721f;
    expectFarbe(pray.diffglanz(P, D, N, o), f, 0.5f * f, 0.2f * f);
    expectFarbe(pray.scan_glanz(oben, q, P, D, N, o), f, 0.5f * f, 0.2f * f);

    // A leaf whose light would exceed 1 is clamped before the falloff; the sum is not.
    oben->farbe = roh(4, 4, 4);
    l->naechst->baum->farbe = roh(4, 4, 4);
    l->naechst->baum->energie = 2 * oben->flaeche;
    expectFarbe(pray.diffglanz(P, D, N, o), 2 * 0.460721f, 2 * 0.460721f, 2 * 0.460721f);

    // Another object between the leaf and the point: nothing (and a mesh-less object is safe).
    baue(viereck(nullptr, vector(0.3f, -0.2f, 1), vector(0.7f, -0.2f, 1), vector(0.7f, 0.2f, 1),
                 vector(0.3f, 0.2f, 1)));
    expectFarbe(pray.diffglanz(P, D, N, o), 0, 0, 0);
}


// Every leaf's gloss is added to one running sum in the walk's order, also across octree nodes:
// in float 1 + 2^-24 + 2^-24 stays 1, while 1 + (2^-24 + 2^-24) would not. The wide triangle qa
// stays at the root with the floor; the three small ones share an octant and go to a child. Gloss
// 1 with exponent 0 makes g = 1, and a huge radiosity leaves no falloff.
TEST_F(Glanz, LeavesAddUpInWalkOrderAcrossNodes) {
    Material boden, dreieck;
    dreieck.glanz = 1;
    dreieck.glanzexp = 0;
    obj* o = ebenez(nullptr, 0, true, 3, boden);
    auto tri = [&](obj* prev, vector a, vector b, vector c) {
        obj* q = neuesobj(prev, dreieck, 0, 0);
        polygon* p = static_cast<polygon*>(q->geometrie);
        p->setvector(0, a);
        p->setvector(1, b);
        p->setvector(2, c);
        return q;
    };
    obj* qa = tri(o, vector(-0.5f, -0.5f, 2), vector(1, -0.5f, 2), vector(-0.5f, 1, 2));
    obj* q1 = tri(qa, vector(-2.6f, -2.6f, 0.5f), vector(-2.4f, -2.6f, 0.5f),
                  vector(-2.6f, -2.4f, 0.5f));
    obj* q2 = tri(q1, vector(-1.6f, -2.6f, 0.5f), vector(-1.4f, -2.6f, 0.5f),
                  vector(-1.6f, -2.4f, 0.5f));
    obj* q3 = tri(q2, vector(-2.6f, -1.6f, 0.5f), vector(-2.4f, -1.6f, 0.5f),
                  vector(-2.6f, -1.4f, 0.5f));
    baue(o);
    bool imkind = false;
    for (tree* k : ptree->kinder)
        if (k != nullptr) imkind = true;
    ASSERT_TRUE(imkind);
    for (obj* q : {o, qa, q1, q2, q3}) q->createpatches();
    const float klein = std::ldexp(1.0f, -24);
    auto setze = [](obj* q, float f) {
        patchtree* b = q->geometrie->getpatchlist()->baum;
        b->farbe = roh(f, f, f);
        b->energie = 1e30f * b->flaeche;
    };
    setze(qa, 1);
    setze(q1, klein);
    setze(q2, klein);
    const vector P(1, 0, 0), D(0, 0, -1), N(0, 0, 1);
    color c = pray.diffglanz(P, D, N, o);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 1.0f);
}

}  // namespace
