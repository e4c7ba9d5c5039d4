// Nearest-hit search through the octree, and the recursive tracer.
#include <gtest/gtest.h>

#include "support/szene.h"

namespace {

using Suche = Szene;

struct Fund {
    obj* o;
    vector p, n;
    float d;
};

Fund suche(vector S, vector D) {
    Fund f{nullptr, vector(7, 7, 7), vector(7, 7, 7), 77};
    f.o = pray.show_trace(ptree, S, D, &f.p, &f.n, &f.d);
    return f;
}

// A large plane z = -1 that stays at the root, three spheres that go to the child of octant 5
// (high x, high y, low z) and a sphere far up that stretches the box.
struct Zweiknoten {
    obj *ebene, *b, *c, *e, *oben;
};

Zweiknoten zweiknoten() {
    Zweiknoten z;
    z.ebene = ebenez(nullptr, -1, false);
    z.b = kugel(z.ebene, vector(10, 10, 2), 3);
    z.c = kugel(z.b, vector(20, 10, 2), 0.5f);
    z.e = kugel(z.c, vector(10, 20, 2), 0.5f);
    z.oben = kugel(z.e, vector(0, 0, 100), 1);
    return z;
}

TEST_F(Suche, OctreeOfTheTestScene) {
    Zweiknoten z = zweiknoten();
    baue(z.ebene);
    ASSERT_NE(ptree->kinder[5], nullptr);
    EXPECT_EQ(ptree->anzahl, 2u);
    EXPECT_EQ(ptree->kinder[5]->anzahl, 3u);
}

TEST_F(Suche, MissLeavesOutputsAndCountsEveryNode) {
    baue(zweiknoten().ebene);
    uint32_t mehr = pray.mehr, gespart = pray.gespart;
    Fund f = suche(vector(500, 500, 500), vector(1, 0, 0));
    EXPECT_EQ(f.o, nullptr);
    expectNah(f.p, 7, 7, 7);
    expectNah(f.n, 7, 7, 7);
    EXPECT_EQ(f.d, 77);
    EXPECT_EQ(pray.mehr - mehr, 2u);
    // Both node spheres missed: the tests of all five objects saved.
    EXPECT_EQ(pray.gespart - gespart, 5u);
}

TEST_F(Suche, NearestHitAcrossNodes) {
    Zweiknoten z = zweiknoten();
    baue(z.ebene);
    uint32_t mehr = pray.mehr, gespart = pray.gespart;
    // Straight down onto the small sphere in the child, above the plane.
    Fund f = suche(vector(20, 10, 50), vector(0, 0, -1));
    EXPECT_EQ(f.o, z.c);
    expectNah(f.p, 20, 10, 2.5f);
    expectNah(f.n, 0, 0, 1);
    EXPECT_FLOAT_EQ(f.d, 47.5f);
    EXPECT_EQ(pray.mehr - mehr, 2u);
    EXPECT_EQ(pray.gespart - gespart, 0u);
    // The same line upwards from below the plane meets the plane first.
    f = suche(vector(20, 10, -5), vector(0, 0, 1));
    EXPECT_EQ(f.o, z.ebene);
    EXPECT_FLOAT_EQ(f.d, 4);
}

TEST_F(Suche, TieGoesToTheHitFoundFirst) {
    // The plane (root) and sphere b (child) both meet the ray at (10, 10, -1), distance 9:
    // the parent is searched first.
    Zweiknoten z = zweiknoten();
    baue(z.ebene);
    Fund f = suche(vector(10, 10, -10), vector(0, 0, 1));
    EXPECT_EQ(f.o, z.ebene);
    expectNah(f.p, 10, 10, -1);
    EXPECT_FLOAT_EQ(f.d, 9);
}

TEST_F(Suche, TieInOneNodeFollowsListOrder) {
    obj* a = kugel(nullptr, vector(0, 0, 0), 1);
    kugel(a, vector(0, 0, 0), 1);
    baue(a);
    EXPECT_EQ(suche(vector(0, 0, -5), vector(0, 0, 1)).o, a);
}

TEST_F(Suche, HitsCloserThanTheToleranceHaveDistanceZero) {
    obj* zwei = ebenez(nullptr, 0.002f, true);
    obj* eins = ebenez(zwei, 0.001f, true);
    baue(zwei);
    // From 0.0001 below: 0.0021 and 0.0011 away, squared below 0.00001, both distance 0. The
    // first found stays although the second is nearer.
    Fund f = suche(vector(0, 0, -0.0001f), vector(0, 0, 1));
    EXPECT_EQ(f.o, zwei);
    EXPECT_EQ(f.d, 0);
    expectNah(f.p, 0, 0, 0.002f);
    // From 0.003 below: squared 2.5e-5 and 1.6e-5, true distances: the nearer wins.
    f = suche(vector(0, 0, -0.003f), vector(0, 0, 1));
    EXPECT_EQ(f.o, eins);
    EXPECT_NEAR(f.d, 0.004f, 1e-6);
}

TEST_F(Suche, WithoutOctreeNothingIsFound) {
    EXPECT_EQ(suche(vector(0, 0, 0), vector(0, 0, 1)).o, nullptr);
}

}  // namespace

namespace {

// The tracer, seen from (0, 0, -10) along +z unless a test says otherwise.
class Tracer : public Szene {
protected:
    color trace(vector S = vector(0, 0, -10), vector D = vector(0, 0, 1), float* d = nullptr) {
        color c = roh(7, 7, 7);
        float r = pray.raytrace(S, D, 0, &c);
        if (d != nullptr) *d = r;
        return c;
    }
};

TEST_F(Tracer, MissTakesTheBackground) {
    w->hintergrund = color(0.2f, 0.4f, 0.6f);
    float d = -5;
    // Along the view direction +z: the horizon factor 1, no ambient.
    expectFarbe(trace(vector(0, 0, -10), vector(0, 0, 1), &d), 0.2f, 0.4f, 0.6f);
    EXPECT_EQ(d, 0);
}

TEST_F(Tracer, SphereUnderOneLamp) {
    // g = 0.5 * 1 + 0.25 * 1 at (0, 0, -1), halved over 4; plus ambient 0.1; times the colour.
    lampenkugel();
    float d = 0;
    expectFarbe(trace(vector(0, 0, -10), vector(0, 0, 1), &d), 0.475f, 0.2375f, 0.095f);
    EXPECT_FLOAT_EQ(d, 9);
    // Seen along the normal at (0.6, 0, -0.8): -L.N = 0.7071 (diffuse 0.3536), N.H = cos 22.5
    // deg (specular 0.2310), distance sqrt 18 at half-distance 4 (0.4794).
    vector n(0.6f, 0, -0.8f);
    expectFarbe(trace(n * 10, -n), 0.3802278f, 0.1901139f, 0.0760456f, 2e-5f);
}

TEST_F(Tracer, PlanetShowsItsOwnColourWhateverTheLights) {
    obj* o = neuesobj(nullptr, Material{roh(2, 0.5f, 0)}, 6, 0);
    static_cast<sphere*>(o->geometrie)->setsphere(vector(0, 0, 0), 1, 0, 0);
    baue(o);
    neuelampe(vector(0, 0, -5), color(1, 1, 1), 4);
    w->ambient = color(0.5f, 0.5f, 0.5f);
    // The clamped own colour, then tinted by the unclamped one.
    expectFarbe(trace(), 2, 0.25f, 0);
}

TEST_F(Tracer, MirrorReflectsAColouredObject) {
    // Mirror z = 0 facing the eye; a red sphere behind the eye at z = -20, lit by ambient only.
    Material spiegel;
    spiegel.farbe = color(0.8f, 1, 1);
    spiegel.lokal = 0;
    spiegel.reflexion = 1;
    obj* e = ebenez(nullptr, 0, false, 50, spiegel);
    Material rot;
    rot.farbe = color(1, 0, 0);
    kugel(e, vector(0, 0, -20), 1, rot);
    baue(e);
    w->ambient = color(0.5f, 0.5f, 0.5f);
    float d = 0;
    expectFarbe(trace(vector(0, 0, -10), vector(0, 0, 1), &d), 0.4f, 0, 0);
    EXPECT_FLOAT_EQ(d, 10);
}

TEST_F(Tracer, ReflectedDirection) {
    obj* o = kugel(nullptr, vector(0, 0, 0), 1);
    vector R;
    pray.ref_vector(o, vector(0, 0, 1), vector(0, 0, 1), unit(vector(1, 0, -1)), &R);
    expectNah(R, 0.7071068f, 0, 0.7071068f);
    delete o;
}

TEST_F(Tracer, RefractedDirection) {
    Material glas;
    glas.brechzahl = 1.5f;
    obj* o = kugel(nullptr, vector(0, 0, 0), 1, glas);
    vector T, N(0, 0, -1);
    // 45 degrees into index 1.5: sin 45 / 1.5 = 0.4714 across, cos = 0.8819 along.
    ASSERT_TRUE(pray.trans_vector(o, vector(), N, unit(vector(1, 0, 1)), &T));
    expectNah(T, 0.4714045f, 0, 0.8819171f);
    // Normal incidence and index 1 pass unchanged.
    ASSERT_TRUE(pray.trans_vector(o, vector(), N, vector(0, 0, 1), &T));
    expectNah(T, 0, 0, 1);
    o->brechzahl = 1;
    ASSERT_TRUE(pray.trans_vector(o, vector(), N, unit(vector(1, 2, 3)), &T));
    expectNah(T, 0.2672612f, 0.5345225f, 0.8017837f);
    // Index 0.5 at 45 degrees: 1 - 0.5/0.25 < 0, no refracted direction; T untouched.
    o->brechzahl = 0.5f;
    T = vector(7, 7, 7);
    EXPECT_FALSE(pray.trans_vector(o, vector(), N, unit(vector(1, 0, 1)), &T));
    expectNah(T, 7, 7, 7);
    delete o;
}

TEST_F(Tracer, TransparentPlaneRefractsOntoAGreenSphere) {
    // Glass plane z = 0 (index 1.5), the eye at (-10, 0, -10) looking at the origin under 45
    // degrees. The refracted ray meets z = 10 at x = 10 * 0.4714/0.8819 = 5.3452, where a small
    // green sphere waits; unrefracted it would pass at x = 10.
    Material glas;
    glas.farbe = color(1, 1, 0.5f);
    glas.lokal = 0;
    glas.transmission = 1;
    glas.brechzahl = 1.5f;
    obj* e = ebenez(nullptr, 0, false, 50, glas);
    Material gruen;
    gruen.farbe = color(0, 1, 0);
    kugel(e, vector(5.345225f, 0, 10.3f), 0.5f, gruen);
    baue(e);
    w->ambient = color(0.5f, 0.5f, 0.5f);
    w->hintergrund = color(0, 0, 1);
    vector S(-10, 0, -10), D = unit(vector(1, 0, 1));
    expectFarbe(trace(S, D), 0, 0.5f, 0);
    // Index 1: the ray passes straight on to the blue background; its gradient at d.y = 0
    // gives (0, 0, 1 + ambient) clamped to 1, tinted blue by half.
    e->brechzahl = 1;
    expectFarbe(trace(S, D), 0, 0, 0.5f);
    // Index 0.5: total internal reflection, no transmitted light at all.
    e->brechzahl = 0.5f;
    expectFarbe(trace(S, D), 0, 0, 0);
}

TEST_F(Tracer, TransparencyThresholdInSinglePrecision) {
    // 0.0001 read as float lies just below the double 0.0001 and still makes the object
    // transparent: a ray from inside then passes it.
    Material m;
    m.transmission = 0.0001f;
    obj* o = kugel(nullptr, vector(0, 0, 0), 1, m);
    EXPECT_TRUE(o->durchsichtig);
    baue(o);
    w->hintergrund = color(0, 0, 1);
    float d = 7;
    trace(vector(0, 0, 0), vector(0, 0, 1), &d);
    EXPECT_EQ(d, 0);
}

TEST_F(Tracer, Combine) {
    struct Fall {
        float wl, wr, wt;
        float r;
    } faelle[] = {
        {1, 0, 0, 0.5f},      // local alone
        {1, 1, 1, 1},         // saturates
        {1, 1, -0.25f, 0.75f},  // a negative weight darkens after the saturation
        {-1, 0, 0, -0.5f},    // and is not clamped at 0
        {0.5f, 0.5f, 0.5f, 1},
    };
    color cl(0.5f, 0.5f, 0.5f), cr(0.5f, 0.5f, 0.5f), ct(1, 1, 1);
    for (const Fall& f : faelle) {
        color out;
        pray.Combine(&out, &cl, f.wl, &cr, f.wr, &ct, f.wt);
        EXPECT_FLOAT_EQ(out.r, f.r) << f.wl << " " << f.wr << " " << f.wt;
    }
    // Each term is clamped before it is added: -0.5 + min(1.5, 1), not -0.5 + 1.5.
    color hell = roh(3, 3, 3), out;
    pray.Combine(&out, &cl, -1, &hell, 0.5f, &ct, 0);
    EXPECT_FLOAT_EQ(out.r, 0.5f);
}

TEST_F(Tracer, DepthLimitBetweenTwoMirrors) {
    // Mirrors z = 0 and z = -20 facing each other: depths 0 to 8 each search once.
    Material spiegel;
    spiegel.reflexion = 1;
    obj* a = ebenez(nullptr, 0, false, 50, spiegel);
    ebenez(a, -20, true, 50, spiegel);
    baue(a);
    uint32_t mehr = pray.mehr;
    trace();
    EXPECT_EQ(pray.mehr - mehr, 9u);
}

TEST_F(Tracer, ZBufferModeTestsItsObjectAtDepthZeroOnly) {
    obj* a = kugel(nullptr, vector(0, 0, 0), 1);
    obj* b = kugel(a, vector(5, 0, 0), 1);
    baue(a);
    pray.zmodus = true;
    pray.zobjekt = b;
    color c = roh(7, 7, 7);
    EXPECT_EQ(pray.raytrace(vector(0, 0, -10), vector(0, 0, 1), 0, &c), -1.0f);
    expectFarbe(c, 7, 7, 7);
    EXPECT_FLOAT_EQ(pray.raytrace(vector(5, 0, -10), vector(0, 0, 1), 0, &c), 9);
    // A secondary ray searches the octree.
    EXPECT_FLOAT_EQ(pray.raytrace(vector(0, 0, -10), vector(0, 0, 1), 1, &c), 9);
    pray.zmodus = false;
    pray.zobjekt = nullptr;
}

TEST_F(Tracer, TwoPassWithoutMeshUsesNoAmbient) {
    baue(kugel(nullptr, vector(0, 0, 0), 1, Material{{1, 1, 1}, 1, 0, 0, 0.5f, 0.25f}));
    neuelampe(vector(0, 0, -5), color(1, 1, 1), 4);
    w->ambient = color(0.5f, 0.5f, 0.5f);
    w->methode = 4;
    expectFarbe(trace(), 0.375f, 0.375f, 0.375f);
    w->direktlicht = 1;
    expectFarbe(trace(), 0.125f, 0.125f, 0.125f);
}

TEST_F(Tracer, MirrorSphereShowsNoSelfReflection) {
    // A half-mirror sphere under one lamp over a grey floor, sampled on a fine grid. Reflected
    // rays start on the surface; none may meet the sphere again at its own start point. The
    // same sphere with a tiny transmission weight never can (its inside test keeps the ray
    // out); the pictures must agree up to that weight.
    Material spiegel;
    spiegel.lokal = 0.5f;
    spiegel.reflexion = 0.5f;
    spiegel.diffus = 0.7f;
    spiegel.glanz = 0.3f;
    spiegel.glanzexp = 8;
    obj* k = kugel(nullptr, vector(0.3f, -0.2f, 0.1f), 1.3f, spiegel);
    Material grau;
    grau.farbe = color(0.5f, 0.5f, 0.5f);
    ebenez(k, 1.5f, false, 50, grau);
    baue(k);
    neuelampe(vector(-3, -4, -6), color(1, 1, 1), 20);
    w->hintergrund = color(0.1f, 0.3f, 0.6f);
    auto bild = [&](std::vector<color>& px) {
        for (int j = 0; j < 60; j++)
            for (int i = 0; i < 60; i++) {
                vector D = unit(vector((i - 30) * 0.005f, (j - 30) * 0.005f, 1));
                px.push_back(trace(vector(0.0137f, -0.0071f, -6), D));
            }
    };
    std::vector<color> opak, klar;
    bild(opak);
    k->transmission = 0.0001f;
    k->durchsichtig = true;
    bild(klar);
    int flecken = 0;
    for (size_t i = 0; i < opak.size(); i++)
        if (std::fabs(opak[i].r - klar[i].r) > 0.001f || std::fabs(opak[i].b - klar[i].b) > 0.001f)
            flecken++;
    EXPECT_EQ(flecken, 0);
}

}  // namespace
