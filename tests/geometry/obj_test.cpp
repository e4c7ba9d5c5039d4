/*
 * Checks the scene object class obj: what its constructor stores, how objects are linked and
 * freed, and how colour, bump and patch requests reach the primitive in geometrie. Most objects
 * come from make(). Where a test must see or steer the call to the primitive, fake() swaps in a
 * recorder that keeps its arguments and answers preset colours. The last test leaves obj aside and
 * fires the same rays at real primitives with and without the exit normal.
 */
#include "geometry/obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/torus.h"
#include "scene/world.h"
#include "support/geomtest.h"
#include "support/testdir.h"

namespace {

// A primitive that records what the object hands it and answers fixed colours.
struct Fake : grobj {
    // Shared by all tests in the process and raised by each Fake destroyed, so a test that counts
    // must reset it first.
    static int zerstoert;
    color textur = color(1, 1, 1);  // what slot 2 multiplies in
    color relief = color(1, 1, 1);  // what slot 2 answers while the bump members stand in
    // Compared by address only. While it is null, a cover with a non-null textur gets the textur
    // answer.
    texture* reliefmarke = nullptr;
    // Stays null until surfaceCol is called, which lets a test prove that the primitive was not
    // asked.
    cover* gesehen = nullptr;
    texture* gesehenetextur = nullptr;
    color patchfarbe;
    // Both start at a value no test expects, so a createpatch that never arrives shows up as -1.
    float minA = -1, e = -1;
    ~Fake() override { zerstoert++; }
    // Multiplies into the caller's colour instead of overwriting it, so the result also depends on
    // what the object passed in. The textur pointer is noted during the call because the object
    // may change the cover back afterwards.
    void surfaceCol(color* c, vector, cover* k) override {
        gesehen = k;
        gesehenetextur = k->textur;
        *c = *c * (k->textur == reliefmarke ? relief : textur);
    }
    bool hit_object(vector, vector, bool, vector*, vector*, vector*, vector*) override { return false; }
    bool testgrobj(vector*, vector*, vector, vector) override { return false; }
    bool getpoints(vector*, unsigned short) override { return false; }
    void createpatch(float a, float b) override {
        minA = a;
        e = b;
    }
    patchtreelist* getpatchlist() override { return nullptr; }
    color getpatchcolor(vector, vector, vector) override { return patchfarbe; }
};
int Fake::zerstoert = 0;

// Only the transmission t, the type code and the role vary. The fourth number, 0.4, is the
// emission that the createpatches test expects back.
obj* make(obj* prev, float t = 0, unsigned char typ = 0, unsigned char rolle = 0) {
    return new obj(prev, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, t, 0.8f, 0.9f, 10, 1.5f, nullptr, typ, rolle);
}

// The object owns its primitive, so the one built by the constructor is freed before it is
// replaced. The returned pointer is borrowed and dangles once the object is deleted.
Fake* fake(obj* o) {
    delete o->geometrie;
    Fake* f = new Fake;
    o->geometrie = f;
    return f;
}

// Stand-ins for records that are only pointed to, never read.
char marken[3];
// The three addresses are distinct, so a mix-up between texture, bump texture and pattern is
// visible in a pointer comparison. Dereferencing any of them would read a single char as a whole
// record.
texture* const TEX = reinterpret_cast<texture*>(&marken[0]);
texture* const RELIEF = reinterpret_cast<texture*>(&marken[1]);
muster* const MUSTER = reinterpret_cast<muster*>(&marken[2]);

}  // namespace

TEST(Obj, ConstructorStoresMaterialAndLinks) {
    obj* a = make(nullptr);
    obj* b = new obj(a, 2.5f, 0.5f, 1, 7, 0.25f, 0.5f, 0.0001f, 0.75f, 0.125f, 20, 1.33f, nullptr, 1, 0);
    EXPECT_EQ(a->naechst, b);
    EXPECT_EQ(b->naechst, nullptr);
    EXPECT_EQ(b->partner, nullptr);
    EXPECT_EQ(b->farbe.r, 2.5f);  // stored unclamped
    EXPECT_EQ(b->farbe.g, 0.5f);
    EXPECT_EQ(b->eigenstrahlung, 7);
    EXPECT_EQ(b->lokal, 0.25f);
    EXPECT_EQ(b->reflexion, 0.5f);
    EXPECT_EQ(b->transmission, 0.0001f);
    EXPECT_EQ(b->diffus, 0.75f);
    EXPECT_EQ(b->glanz, 0.125f);
    EXPECT_EQ(b->glanzexp, 20);
    EXPECT_EQ(b->brechzahl, 1.33f);
    EXPECT_EQ(b->typ, 1);
    EXPECT_EQ(b->rolle, 0);
    EXPECT_EQ(b->oberflaeche, nullptr);
    EXPECT_TRUE(b->durchsichtig);
    EXPECT_FALSE(a->durchsichtig);
    // Frees b as well, since b hangs on a through naechst; a second delete for b would free it
    // twice.
    delete a;
}

// The limit itself counts as transparent: 0.0001 passes and 0.000099 does not.
TEST(Obj, TransparencyThreshold) {
    obj* a = make(nullptr, 0.0001f);
    obj* b = make(nullptr, 0.000099f);
    EXPECT_TRUE(a->durchsichtig);
    EXPECT_FALSE(b->durchsichtig);
    delete a;
    delete b;
}

TEST(Obj, PrimitiveByTypeCode) {
    obj* p = make(nullptr, 0, 0);
    obj* s = make(nullptr, 0, 1);
    obj* st = make(nullptr, 0, 6);
    polygon* pg = dynamic_cast<polygon*>(p->geometrie);
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->anzahl, 0);
    EXPECT_EQ(pg->ebene, 0);
    EXPECT_EQ(pg->netz, nullptr);
    ASSERT_NE(dynamic_cast<sphere*>(s->geometrie), nullptr);
    EXPECT_EQ(dynamic_cast<star*>(s->geometrie), nullptr);
    ASSERT_NE(dynamic_cast<star*>(st->geometrie), nullptr);
    delete p;
    delete s;
    delete st;
}

// Roles 1, 2 and 1 stay in call order, so sobj does not sort or group by role. Partners hang on
// the partner chain alone, and their naechst stays null.
TEST(Obj, SobjAppendsInCallOrder) {
    obj* m = make(nullptr);
    obj* p1 = make(nullptr, 0, 0, 1);
    obj* p2 = make(nullptr, 0, 1, 2);
    obj* p3 = make(nullptr, 0, 1, 1);
    m->sobj(p1);
    m->sobj(p2);
    m->sobj(p3);
    EXPECT_EQ(m->partner, p1);
    EXPECT_EQ(p1->partner, p2);
    EXPECT_EQ(p2->partner, p3);
    EXPECT_EQ(p3->partner, nullptr);
    EXPECT_EQ(p1->naechst, nullptr);
    delete m;
}

TEST(Obj, DeletingHeadFreesPrimitivesPartnersAndLongLists) {
    Fake::zerstoert = 0;
    // Large enough that a destructor recursing once per link would risk exhausting the stack, so
    // both chains have to be taken down iteratively.
    const int N = 200000;
    obj* kopf = make(nullptr);
    fake(kopf);
    obj* o = kopf;
    for (int i = 1; i < N; i++) {
        o = make(o);
        fake(o);
    }
    // A partner chain as long as the list on the head, linked directly (sobj walks the chain),
    // and one partner on the last object.
    obj* ende = kopf;
    for (int i = 0; i < N; i++) {
        obj* p = make(nullptr, 0, 0, 1);
        fake(p);
        ende->partner = p;
        ende = p;
    }
    obj* q = make(nullptr, 0, 0, 2);
    fake(q);
    // The last object has no partner yet, so this sobj call has no chain to walk.
    o->sobj(q);
    delete kopf;
    // N objects in the list, N partners on the head and one on the last object: 400001 primitives,
    // each destroyed exactly once.
    EXPECT_EQ(Fake::zerstoert, 2 * N + 1);
}

TEST(Obj, SurfaceColMultipliesOwnColourAndCover) {
    obj* o = make(nullptr);
    o->farbe.r = 2;  // a colour above 1 scales the surface colour
    o->farbe.g = 0.5f;
    o->farbe.b = 0;
    Fake* f = fake(o);
    f->textur.r = 0.5f;
    f->textur.g = 0.25f;
    f->textur.b = 1;
    color c(0.25f, 1, 1);
    o->surfaceCol(&c, vector(0, 0, 0));
    // 0.25 * 2 = 0.5 in red, 1 * 0.5 = 0.5 in green and 1 * 0 = 0 in blue. The fake's own colour
    // plays no part without a cover.
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(f->gesehen, nullptr);

    // A cover with only bump members, ripples or turbulence leaves the colour to farbe.
    cover k;
    k.relieftextur = RELIEF;
    k.reliefmuster = MUSTER;
    o->oberflaeche = &k;
    c = color(0.25f, 1, 1);
    o->surfaceCol(&c, vector(0, 0, 0));
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(f->gesehen, nullptr);

    // With a colour texture the primitive works on white and its result multiplies in.
    k.textur = TEX;
    c = color(0.25f, 1, 1);
    o->surfaceCol(&c, vector(0, 0, 0));
    EXPECT_EQ(f->gesehen, &k);
    // Red is 0.25 * 2 * 0.5 = 0.25 and green is 1 * 0.5 * 0.25 = 0.125.
    EXPECT_EQ(c.r, 0.25f);
    EXPECT_EQ(c.g, 0.125f);
    delete o;
}

// musterCol lets the primitive see the bump texture in the textur slot, and the cover must hold
// its colour members again on return. Otherwise the next surfaceCol would paint with the bump
// pattern.
TEST(Obj, MusterColLendsBumpMembersForTheCallOnly) {
    obj* o = make(nullptr);
    Fake* f = fake(o);
    cover k;
    k.textur = TEX;
    k.relieftextur = RELIEF;
    k.reliefmuster = nullptr;
    k.farbmuster = MUSTER;
    // The cover is a local variable, so the object may only borrow it; its destructor must not
    // free oberflaeche.
    o->oberflaeche = &k;
    color c(1, 1, 1);
    o->musterCol(&c, vector(0, 0, 0));
    EXPECT_EQ(f->gesehenetextur, RELIEF);
    EXPECT_EQ(k.textur, TEX);
    EXPECT_EQ(k.farbmuster, MUSTER);
    delete o;
}

// Exact comparison is intended: the direction must come back untouched, not merely turned by a
// zero angle and rounded. The second half shows that a colour texture alone does not count as a
// bump.
TEST(Obj, CalcWaveWithoutBumpLeavesDirectionAlone) {
    obj* o = make(nullptr);
    vector v(0.3f, -0.7f, 0.1f);
    o->calc_wave(&v, vector(1, 2, 3), vector(0, 0, 1));
    EXPECT_EQ(v.x, 0.3f);
    EXPECT_EQ(v.y, -0.7f);
    EXPECT_EQ(v.z, 0.1f);
    cover k;
    k.textur = TEX;
    o->oberflaeche = &k;
    o->calc_wave(&v, vector(1, 2, 3), vector(0, 0, 1));
    EXPECT_EQ(v.x, 0.3f);
    EXPECT_EQ(v.y, -0.7f);
    EXPECT_EQ(v.z, 0.1f);
    delete o;
}

TEST(Obj, CalcWaveTiltsAboutHitPoint) {
    obj* o = make(nullptr);
    Fake* f = fake(o);
    f->reliefmarke = RELIEF;
    f->relief = color(1, 0, 0);  // the bump pattern answers (1, 0, 0)
    cover k;
    k.relieftextur = RELIEF;
    o->oberflaeche = &k;
    // p - n = (1, 0, 0): a quarter turn about the x axis through p = (0, 1, 0).
    vector v(0, 0, 1);
    // The direction is turned as if it were a point. Relative to p, (0, 0, 1) is (0, -1, 1); the
    // quarter turn makes it (0, -1, -1), and adding p back gives (0, 0, -1).
    o->calc_wave(&v, vector(0, 1, 0), vector(-1, 1, 0));
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 0, 1e-6);
    EXPECT_NEAR(v.z, -1, 1e-6);
    delete o;
}

// Red is 2 * 1, cut to 1, while green and blue lie within the range and pass unchanged.
TEST(Obj, SurfaceColRadioClampsProduct) {
    obj* o = make(nullptr);
    o->farbe = color(1, 1, 1);
    Fake* f = fake(o);
    f->patchfarbe.r = 2;
    f->patchfarbe.g = 0.5f;
    f->patchfarbe.b = 0;
    color out;
    o->surfaceColRadio(&out, vector(0, 0, 0), vector(0, 0, 1), vector(0, 0, 1));
    EXPECT_EQ(out.r, 1);
    EXPECT_EQ(out.g, 0.5f);
    EXPECT_EQ(out.b, 0);
    delete o;
}

TEST(Obj, CreatepatchesHandsMinimumAreaAndEmission) {
    TempDir dir;
    dir.write("raytrace_1", "x1:0 y1:0 x2:8 y2:8\nx1:0 y1:0 x2:8 y2:8\nx:1 m:RD p:0 a:0.125 t:0 d:0\n");
    dir.write("scene", "");
    // pwelt is global, so the old world is kept and put back at the end for later tests. The
    // checks in between are EXPECT, which does not leave the test early and skip that step.
    world* alt = pwelt;
    fflush(stdout);
    pwelt = new world;
    obj* o = make(nullptr);
    Fake* f = fake(o);
    o->createpatches();
    // The area is the a:0.125 entry of the settings written above; the emission is the one make()
    // gives every object.
    EXPECT_EQ(f->minA, 0.125f);
    EXPECT_EQ(f->e, 0.4f);
    delete o;
    delete pwelt;
    pwelt = alt;
}

TEST(ObjDeathTest, Allocerror) {
    int x = 0;
    allocerror(&x);  // nothing happens
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
    // matches the message against its stderr.
    EXPECT_EXIT(allocerror(nullptr), ::testing::ExitedWithCode(1),
                "^Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n$");
}

// The nearest-hit test of an object without partners asks for no exit normal: every primitive
// then answers the same entry, entry normal and exit, bit for bit, from outside and inside.
TEST(Obj, EveryPrimitiveAnswersTheSameWithoutTheExitNormal) {
    sphere kugel(vector(0, 0, 6), 1.5f);
    polygon dreieck, knick;
    vector a(-1, -1, 6), b(2, -1, 6.5f), c(-1, 2, 5.5f);
    dreieck.set(&a, &b, &c, static_cast<vector*>(nullptr));
    vector k[4] = {vector(-1, -1, 6), vector(1, -1, 6), vector(1, 1, 6.04f), vector(-1, 1, 6)};
    knick.set(&k[0], &k[1], &k[2], &k[3]);
    // Makes sure the slightly raised third corner really yields a split quadrilateral with a cap;
    // without both flags that code path would go uncompared.
    ASSERT_EQ(knick.innenform & (polygon::TEILUNG | polygon::KAPPE), polygon::TEILUNG | polygon::KAPPE);
    block klotz;
    // The bits of i pick the side in x, y and z: corner 5 (binary 101) is (1, -1, 7).
    for (unsigned char i = 0; i < 8; i++)
        klotz.setvector(i, vector(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 7.0f : 5.0f));
    elipsoid ei;
    ei.setelip(vector(0, 0, 6), vector(0.4f, 1.1f, 0.2f), vector(1.5f, 0.7f, 1));
    torus ring;
    ring.settorus(vector(0, 0, 6), 1.2f, 0.4f, vector(0.9f, 0.3f, 0));
    cone zylinder, kegel;
    zylinder.setcone(vector(0, -2, 6), vector(0.3f, 2, 6), 1, 1, 0);
    kegel.setcone(vector(0, -2, 6), vector(0, 2, 6), -1, 1, 0);
    grobj* formen[] = {&kugel, &dreieck, &knick, &klotz, &ei, &ring, &zylinder, &kegel};
    for (size_t i = 0; i < sizeof formen / sizeof formen[0]; i++) {
        grobj* g = formen[i];
        int treffer = 0;
        for (vector O : {vector(0.1f, 0.2f, 0), vector(0.05f, 0.02f, 6)})
            strahlenraster(O, 1, 0.5f, 0.5f, 9, [&](vector S, vector D) {
                Hit mit = shoot(*g, S, D);
                Hit ohne{};
                ohne.ok = g->hit_object(S, D, false, &ohne.h1, &ohne.n1, &ohne.h2, nullptr);
                // A failed ASSERT returns from the lambda only, so the remaining rays are still
                // tested.
                ASSERT_EQ(ohne.ok, mit.ok);
                if (!mit.ok) return;
                treffer++;
                // Comparing bytes allows no tolerance and even tells -0 from 0, which == would
                // not.
                EXPECT_EQ(std::memcmp(&ohne.h1, &mit.h1, sizeof(vector)), 0);
                EXPECT_EQ(std::memcmp(&ohne.n1, &mit.n1, sizeof(vector)), 0);
                EXPECT_EQ(std::memcmp(&ohne.h2, &mit.h2, sizeof(vector)), 0);
            });
        // Guards against an empty pass: if nearly all rays missed, the comparisons above would
        // hardly run.
        EXPECT_GT(treffer, 10) << "primitive " << i;
    }
}
