// Reading the geometric entries of the scene file, the octree build and the teardown.
#include "scene/world.h"

#include <gtest/gtest.h>

#include <climits>
#include <pthread.h>
#include <string>
#include <vector>

#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/gif.h"
#include "geometry/muster.h"
#include "geometry/obj.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/text3d.h"
#include "geometry/torus.h"
#include "geometry/tree.h"
#include "geometry/wave.h"
#include "render/lamp.h"
#include "render/lichtpoly.h"
#include "render/spot.h"
#include "support/geomtest.h"
#include "support/weltbau.h"

namespace {

const std::string WELLE = "wave\n1 0\n";
// The entries put before the objects are numbered from 1 in file order. The last number of an
// object entry names its cover, and 0 means none. Each scene here that uses COVER puts WELLE ahead
// of it.
const std::string COVER = "cover\n0 0 0 1 0 1\n0 0 0 0\n0 0 0 0\n1\n0\n";

// These casts check nothing at run time, so a test must know the kind of the object first: typ is
// 1 for a sphere, 0 for a polygon and 6 for a star.
sphere* kugel(obj* o) { return static_cast<sphere*>(o->geometrie); }
polygon* poly(obj* o) { return static_cast<polygon*>(o->geometrie); }
star* stern(obj* o) { return static_cast<star*>(o->geometrie); }

}  // namespace

TEST_F(Welt, OpeningPartnerBecomesMainObjectAndDropsItsGeometry) {
    // The letter S asks for a partner, but no main object precedes it. Cover 1 does exist, so the
    // null oberflaeche below comes from the entry being a partner and not from a failed lookup.
    bauen(WELLE + COVER + "sphere\n" + objzeile('S') + "1 2 3 4 0 0\n1\n");
    obj* o = w->objekte;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->rolle, 0);
    EXPECT_EQ(o->typ, 1);
    EXPECT_EQ(o->partner, nullptr);
    EXPECT_EQ(o->oberflaeche, nullptr);
    EXPECT_EQ(kugel(o)->radius, 0);
    expectVec(kugel(o)->mitte, 0, 0, 0);
}

TEST_F(Welt, PartnersJoinTheLastMainObjectInFileOrder) {
    // The main sphere reaches 1+4, 2+4, 3+4 = (5, 6, 7). The last sphere, centred there with
    // radius 1, would push the octree's maximum to (6, 7, 8) if partners counted. Its letter is X
    // instead of S, and it still becomes a partner.
    bauen("sphere\n" + objzeile('N', "2 0.5 -1") + "1 2 3 4 0.25 0.5\n0\n"
          "polygon\n" + objzeile('S') + "3\n0 0 0\n1 0 0\n0 1 0\n0\n"
          "sphere\n0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.5 1.6 X\n5 6 7 1 0 0\n0\n");
    EXPECT_EQ(ausgabe, "Lade Daten\nKugel gelesen\nPolygon gelesen\nlese Vektoren 3\nKugel gelesen\n"
                       "Anzahl der Objekte = 1\n");
    obj* m = w->objekte;
    ASSERT_NE(m, nullptr);
    // Partners hang on the partner pointer of their main object and stay out of the naechst list,
    // which is why three entries are reported as one object.
    EXPECT_EQ(m->naechst, nullptr);
    EXPECT_EQ(m->rolle, 0);
    // The colour is kept above 1 and below 0.
    EXPECT_EQ(m->farbe.r, 2);
    EXPECT_EQ(m->farbe.b, -1);
    expectVec(kugel(m)->mitte, 1, 2, 3);
    EXPECT_EQ(kugel(m)->radius, 4);
    EXPECT_EQ(kugel(m)->uwinkel, 0.25f);
    EXPECT_EQ(kugel(m)->vwinkel, 0.5f);

    obj* p1 = m->partner;
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->rolle, 1);
    EXPECT_EQ(p1->typ, 0);
    EXPECT_EQ(p1->naechst, nullptr);
    EXPECT_EQ(poly(p1)->ebene, 1);
    EXPECT_EQ(poly(p1)->anzahl, 3);
    expectVec(poly(p1)->punkt[1], 1, 0, 0);
    // The normal follows from the vertex order: edge (1, 0, 0) crossed with edge (0, 1, 0) gives
    // (0, 0, 1).
    expectVec(poly(p1)->normale, 0, 0, 1);

    obj* p2 = p1->partner;
    ASSERT_NE(p2, nullptr);
    // rolle is the position in the partner chain: 0 for the main object, then 1 and 2.
    EXPECT_EQ(p2->rolle, 2);
    EXPECT_EQ(p2->partner, nullptr);
    expectVec(kugel(p2)->mitte, 5, 6, 7);
    // The eleven numbers in file order: colour, emission, local, reflection, transmission,
    // diffuse, gloss, exponent, index.
    EXPECT_EQ(p2->farbe.g, 0.2f);
    EXPECT_EQ(p2->eigenstrahlung, 0.4f);
    EXPECT_EQ(p2->lokal, 0.5f);
    EXPECT_EQ(p2->reflexion, 0.6f);
    EXPECT_EQ(p2->transmission, 0.7f);
    EXPECT_TRUE(p2->durchsichtig);
    EXPECT_EQ(p2->diffus, 0.8f);
    EXPECT_EQ(p2->glanz, 0.9f);
    EXPECT_EQ(p2->glanzexp, 1.5f);
    EXPECT_EQ(p2->brechzahl, 1.6f);
    // A partner's box does not widen the octree.
    expectVec(ptree->max, 5, 6, 7);
}

TEST_F(Welt, CoverNumbersAreLookedUpForMainObjectsOnly) {
    std::string s = WELLE + COVER + COVER + COVER;
    s += "sphere\n" + objzeile('N') + "0 0 0 1 0 0\n2\n";   // the second cover
    // A number without a matching cover is no error; the object is built and its oberflaeche stays
    // null.
    s += "sphere\n" + objzeile('N') + "3 0 0 1 0 0\n9\n";   // no cover numbered 9
    s += "sphere\n" + objzeile('S') + "3 0 0 1 0 0\n1\n";   // partner: nothing set
    s += "sphere\n" + objzeile('N') + "6 0 0 1 0 0\n0\n";
    bauen(s);
    cover* c2 = w->oberflaechen->naechst;
    ASSERT_NE(c2, nullptr);
    obj* a = w->objekte;
    obj* b = a->naechst;
    obj* c = b->naechst;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->oberflaeche, c2);
    EXPECT_EQ(b->oberflaeche, nullptr);
    EXPECT_EQ(b->partner->oberflaeche, nullptr);
    EXPECT_EQ(c->oberflaeche, nullptr);
}

TEST_F(Welt, PlanetEntries) {
    std::string s = WELLE + COVER;
    s += "sphere\n" + objzeile('N') + "0 0 0 1 0 0\n0\n";
    // Planet 3 yields no object, but its cover number still has to be consumed, or the 1 would be
    // taken for the next keyword.
    s += "star\n" + objzeile('N') + "3 20 1 1\n1\n";   // the earth: nothing, cover ignored
    s += "star\n" + objzeile('S', "2 0.5 -1") + "11 100 5 1.5\n0\n";
    // Numbers 0 and 12 are reported as undefined, yet both still become star objects, and the
    // cover of the first is set.
    s += "star\n" + objzeile('N') + "0 7 1 1\n1\n";
    s += "star\n" + objzeile('N') + "12 8 1 1\n0\n";
    bauen(s);
    EXPECT_NE(ausgabe.find("Kugel gelesen\nStern gelesen Erde wird nicht dargestellt!\n"
                           "Stern gelesen Sonne gelesen\nSonne\n"
                           "Stern gelesen Planet nicht definiert!\n"
                           "Stern gelesen Planet nicht definiert!\n"),
              std::string::npos)
        << ausgabe;
    obj* k = w->objekte;
    // The sphere is the object before the earth entry. Its null cover shows that the earth's cover
    // number was not applied to the object read last.
    EXPECT_EQ(k->oberflaeche, nullptr);
    // Stars stay at the root, in file order behind the sphere.
    obj* o[4] = {};
    int n = 0;
    // The root may hold other objects too, so the stars are picked by typ. The array has room for
    // one more than expected, so a surplus star makes the count check fail without writing past
    // the end.
    for (obj* e = ptree->objekte; e != nullptr; e = e->naechst)
        if (e->typ == 6 && n < 4) o[n++] = e;
    ASSERT_EQ(n, 3);
    EXPECT_EQ(stern(o[0])->planet, 11);
    EXPECT_EQ(o[0]->rolle, 0);  // a main object despite its letter
    EXPECT_EQ(o[0]->farbe.r, 2);
    expectVec(stern(o[0])->mitte, 0, 0, 100);
    EXPECT_EQ(stern(o[0])->radius, 5);
    EXPECT_EQ(stern(o[0])->abstand, 100);
    EXPECT_EQ(stern(o[0])->sternradius, 5);
    EXPECT_EQ(stern(o[1])->planet, 0);
    EXPECT_EQ(o[1]->oberflaeche, w->oberflaechen);
    EXPECT_EQ(stern(o[2])->planet, 12);

    // The sun's lamp sits at the distance less twice the radius, its colour clamped.
    lamp* l = w->lampen;
    ASSERT_NE(l, nullptr);
    // Only the sun adds a lamp; the two undefined planets leave the list at one element.
    EXPECT_EQ(l->naechst, nullptr);
    EXPECT_EQ(l->typ, 7);
    // Distance 100 less twice the radius 5 gives 90.
    expectVec(l->ort, 0, 0, 90);
    EXPECT_EQ(l->staerke, 1.5f);
    EXPECT_EQ(l->farbe.r, 1);
    EXPECT_EQ(l->farbe.g, 0.5f);
    // The clamp works at the top only: red 2 becomes 1, while blue -1 passes unchanged. The star
    // object itself keeps its red of 2.
    EXPECT_EQ(l->farbe.b, -1);
}

TEST_F(Welt, TextWhereANumberIsDueEndsTheEntryAndIsReadAsKeyword) {
    // The sphere stops after its radius; "ambient" then opens the next entry.
    bauen("sphere\n" + objzeile('N') + "1 2 3 4\nambient\n0.5 0.25 2\n");
    expectVec(kugel(w->objekte)->mitte, 1, 2, 3);
    EXPECT_EQ(kugel(w->objekte)->radius, 4);
    EXPECT_EQ(kugel(w->objekte)->uwinkel, 0);
    EXPECT_EQ(w->ambient.g, 0.25f);
}

TEST_F(Welt, FileEndingInsideAnEntryStillBuildsIt) {
    // The text stops after two of the three centre coordinates. What was not read counts as 0, and
    // the missing cover number as no cover.
    bauen("sphere\n" + objzeile('N') + "1 2");
    ASSERT_NE(w->objekte, nullptr);
    expectVec(kugel(w->objekte)->mitte, 1, 2, 0);
    EXPECT_EQ(kugel(w->objekte)->radius, 0);
    EXPECT_EQ(w->objekte->oberflaeche, nullptr);
}

TEST_F(Welt, FileEndingInsideTheObjectLineMakesAMainObject) {
    // The second object line breaks off before its letter. Without a letter the entry is a main
    // object, so it lands in naechst and not in the first sphere's partner chain.
    bauen("sphere\n" + objzeile('N') + "0 0 0 1 0 0\n0\nsphere\n0.5 0.5");
    obj* b = w->objekte->naechst;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rolle, 0);
    EXPECT_EQ(b->farbe.g, 0.5f);
    EXPECT_EQ(b->lokal, 0);
}

TEST_F(Welt, EmptySceneBuildsOneEmptyNode) {
    fflush(stderr);
    ::testing::internal::CaptureStderr();
    // Blank lines and lines of spaces are skipped and do not count as unknown keywords.
    bauen("\n\n  \n");
    std::string fehler = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ausgabe, "Lade Daten\nAnzahl der Objekte = 0\n");
    EXPECT_EQ(fehler, "keine Objekte im Blatt 1.\n");
    ASSERT_NE(ptree, nullptr);
    EXPECT_EQ(ptree->objekte, nullptr);
    for (tree* k : ptree->kinder) EXPECT_EQ(k, nullptr);
    expectVec(ptree->min, 0, 0, 0);
    expectVec(ptree->max, 0, 0, 0);
}

TEST_F(Welt, OctreeCountsMainObjectsAndCoversTheirBoxes) {
    std::string s;
    for (int i = 0; i < 4; i++)
        s += "sphere\n" + objzeile('N') + std::to_string(i) + " 0 0 0.25 0 0\n0\n";
    // This partner belongs to the fourth small sphere. With radius 50 it would stretch the box to
    // 50 on each axis and raise the count to 6 if partners were included.
    s += "sphere\n" + objzeile('S') + "0 0 0 50 0 0\n0\n";
    s += "sphere\n" + objzeile('N') + "-10 -10 -10 1 0 0\n0\n";
    fflush(stderr);
    ::testing::internal::CaptureStderr();
    bauen(s);
    std::string fehler = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(ausgabe.find("Anzahl der Objekte = 5\n"), std::string::npos);
    // The far sphere sets the minimum, -10 - 1 = -11. The last small one sets the maximum in x, 3
    // + 0.25 = 3.25.
    expectVec(ptree->min, -11, -11, -11);
    expectVec(ptree->max, 3.25f, 0.25f, 0.25f);
    // The four small spheres go to a child of the root, the far one stays.
    EXPECT_EQ(fehler, "1 Objekte im Blatt 1.\n4 Objekte im Blatt 2.\n");
}

namespace {

// Thread entry point with the signature pthread_create demands. It takes over the world and
// destroys it on the calling thread's stack.
void* loeschen(void* w) {
    delete static_cast<world*>(w);
    return nullptr;
}

}  // namespace

// Every list of the world is long; the teardown runs on a small stack, which a teardown that
// recursed along the lists would overflow.
TEST_F(Welt, TeardownOfLongListsNeedsLittleStack) {
    // An empty scene supplies a world whose lists are then filled by hand. Each local pointer
    // below holds the tail of its list, so appending 4000 elements needs no walk from the head.
    bauen("");
    const int N = 4000;
    texture3d* t3 = nullptr;
    muster* m = nullptr;
    texture* t = nullptr;
    cover* c = nullptr;
    lamp* l = nullptr;
    spot* s = nullptr;
    lichtpoly* lp = nullptr;
    wave* wv = nullptr;
    for (int i = 0; i < N; i++) {
        // The constructors of texture3d and muster receive the previous element, so the loop sets
        // no next pointer for these two lists and records only the first element as head.
        t3 = new texture3d(t3, 1, 0, 1, false, 1, 0.1f, vector(1, 1, 1), vector(0, 0, 1),
                           color(1, 1, 1), color(0, 0, 0));
        if (w->texturen3d == nullptr) w->texturen3d = t3;
        m = new muster(m, 1, 0, false, 1, 1, 1, color(1, 1, 1), color(0, 0, 0));
        if (w->musterliste == nullptr) w->musterliste = m;
        texture* tn = new texture;
        // Each texture gets its own pixel array, so the teardown also runs over textures that hold
        // memory.
        tn->bildpunkte = new unsigned char[4];
        (t != nullptr ? t->naechst : w->texturen) = tn;
        t = tn;
        cover* cn = new cover;
        // All covers point to the first texture. A teardown that deleted textures through the
        // covers would free it once per cover.
        cn->textur = w->texturen;  // covers share what they point to
        (c != nullptr ? c->naechst : w->oberflaechen) = cn;
        c = cn;
        lamp* ln = new lamp;
        (l != nullptr ? l->naechst : w->lampen) = ln;
        l = ln;
        // This list is chained through snaechst, not naechst as the others linked in this loop.
        spot* sn = new spot;
        (s != nullptr ? s->snaechst : w->strahler) = sn;
        s = sn;
        lichtpoly* lpn = new lichtpoly;
        lpn->initmatrix();
        (lp != nullptr ? lp->naechst : w->lichtflaechen) = lpn;
        lp = lpn;
        wave* wn = new wave(1);
        wn->setwave(vector(0, 0, 0), 1, 1, 1, 1);
        (wv != nullptr ? wv->naechst : w->wellenliste) = wn;
        wv = wn;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Even at 16 bytes a call, 4000 nested calls would take 64,000 bytes, well over 16 KiB. The
    // size is raised to PTHREAD_STACK_MIN where that is larger, because pthread_attr_setstacksize
    // refuses anything smaller.
    size_t klein = 16 * 1024;
    if (klein < size_t(PTHREAD_STACK_MIN)) klein = PTHREAD_STACK_MIN;
    ASSERT_EQ(pthread_attr_setstacksize(&attr, klein), 0);
    pthread_t th;
    ASSERT_EQ(pthread_create(&th, &attr, loeschen, w), 0);
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
    // The thread has deleted the world and been joined, so the pointer dangles. Clearing it keeps
    // later code from deleting the world a second time.
    w = nullptr;
}

TEST(WeltDeathTest, UnknownKeywordGivesItsLine) {
    struct Fall {
        // The words show that a keyword must match as a whole and in its exact case, and that a
        // very long word or a number is reported in the same way. The line counter starts at 1,
        // and nebel, its value and the bad word add three, giving 4.
        std::string wort;
        const char* zeile;
    } faelle[] = {{"spheres", "4"}, {"Sphere", "4"}, {"SPHERE", "4"},
                  {std::string(120, 'a'), "4"}, {"1.5", "4"}};
    for (const Fall& f : faelle) {
        TempDir dir;
        dir.write("raytrace_1", EINSTELLUNGEN);
        dir.write("scene", "nebel\n2.5\n" + f.wort + "\nnebel\n1\n");
        // EXPECT_EXIT matches only what the child process writes to stderr. The text expected here
        // begins with the progress line from stdout, so it relies on MIT_STDOUT.
        EXPECT_EXIT(MIT_STDOUT(world w), ::testing::ExitedWithCode(1),
                    std::string("^Lade Daten\nundefinierten Objekttyp gelesen! Zeile=") +
                        f.zeile + "\n$")
            << f.wort;
    }
}

TEST(WeltDeathTest, MissingSceneFile) {
    TempDir dir;
    // The settings file is present, so the scene file is the only one of the two that can be
    // missing.
    dir.write("raytrace_1", EINSTELLUNGEN);
    EXPECT_EXIT(world w, ::testing::ExitedWithCode(1),
                "^quolve: Fehler beim öffnen der Datei 'scene'\n$");
}

TEST(WeltDeathTest, PolygonVertexCountOutsideThreeToFour) {
    // The last count exceeds the 32-bit range and must be refused too, not wrapped into a valid
    // one. The pattern accepts any digits, so the number printed for it is left open.
    for (const char* n : {"2", "5", "0", "99999999999"}) {
        TempDir dir;
        dir.write("raytrace_1", EINSTELLUNGEN);
        dir.write("scene", "polygon\n" + objzeile('N') + n + "\n0 0 0\n1 0 0\n0 1 0\n0\n");
        EXPECT_EXIT(world w, ::testing::ExitedWithCode(1),
                    "^quolve: Polygon mit [0-9]+ Ecken, erlaubt sind 3 oder 4! Zeile=4\n$")
            << n;
    }
}

TEST_F(Welt, SolidEntriesHandTheirNumbersToThePrimitive) {
    std::string s;
    s += "elipsoid\n" + objzeile('N') + "1 2 3 4 5 6 0 0 0\n0\n";
    s += "cone\n" + objzeile('N') + "0 0 0 0 0 2 0.5 0.7 0.25\n0\n";
    s += "torus\n" + objzeile('N') + "1 1 1 3 0.5 0 0 0\n0\n";
    // The eight corners all differ, so checking ecke[6] against the seventh triple (1, 1, 1) would
    // expose a shifted index.
    s += "block\n" + objzeile('N') +
         "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n0\n";
    bauen(s);
    obj* e = w->objekte;
    ASSERT_NE(e, nullptr);
    obj* c = e->naechst;
    obj* t = c->naechst;
    obj* b = t->naechst;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->naechst, nullptr);
    EXPECT_EQ(e->typ, 8);
    EXPECT_EQ(c->typ, 9);
    EXPECT_EQ(t->typ, 10);
    EXPECT_EQ(b->typ, 11);
    // The file gives centre, radii, angles; the ellipsoid takes centre, angles, radii.
    elipsoid* el = static_cast<elipsoid*>(e->geometrie);
    expectVec(el->mitte, 1, 2, 3);
    expectVec(el->radien, 4, 5, 6);
    expectVec(el->drehung, 0, 0, 0);
    cone* co = static_cast<cone*>(c->geometrie);
    expectVec(co->punkta, 0, 0, 0);
    expectVec(co->punktb, 0, 0, 2);
    EXPECT_FLOAT_EQ(co->radius, 0.5f);
    EXPECT_FLOAT_EQ(co->reserve, 0.7f);
    EXPECT_FLOAT_EQ(co->uwinkel, 0.25f);
    torus* to = static_cast<torus*>(t->geometrie);
    expectVec(to->mitte, 1, 1, 1);
    EXPECT_FLOAT_EQ(to->ringradius, 3);
    EXPECT_FLOAT_EQ(to->rohrradius, 0.5f);
    expectVec(static_cast<block*>(b->geometrie)->ecke[6], 1, 1, 1);
    for (const char* m : {"Elipsoid gelesen\n", "ellip gesetzt m=", "Zylinder gelesen\n",
                          "Torus gelesen\n", "Block gelesen\nlese 8 Vektoren\n"})
        EXPECT_NE(ausgabe.find(m), std::string::npos) << m;
}

// Four corners of the base, the grid size 3 by 2, two rows of three heights, and cover number 2.
const std::string YPUFFER = "ybuffer\n" + objzeile('N') +
                            "0 0 0\n2 0 0\n2 0 1\n0 0 1\n3 2\n0 0 0\n0 0 0\n2\n";

TEST_F(Welt, BuilderEntriesGiveEveryTriangleTheirCover) {
    // Sixteen control points in four rows of four form a flat patch in the plane z = 0. The test
    // fixes no triangle count for it, only that there are some.
    const std::string bezier = "bezier\n" + objzeile('N') + "2 2\n" +
                               "0 0 0 1 0 0 2 0 0 3 0 0\n0 1 0 1 1 0 2 1 0 3 1 0\n"
                               "0 2 0 1 2 0 2 2 0 3 2 0\n0 3 0 1 3 0 2 3 0 3 3 0\n2\n";
    for (const std::string& eintrag : {YPUFFER, bezier}) {
        bauen(WELLE + COVER + COVER + eintrag);
        cover* c2 = w->oberflaechen->naechst;
        unsigned n = 0;
        for (obj* o = w->objekte; o != nullptr; o = o->naechst, n++) {
            EXPECT_EQ(o->typ, 0);
            EXPECT_EQ(o->oberflaeche, c2);
        }
        if (eintrag == YPUFFER) {
            EXPECT_EQ(n, 4u);  // 3 x 2 heights: two cells of two triangles
        }
        // With an empty object list the loop above would check nothing and pass, so at least one
        // triangle is required.
        EXPECT_GT(n, 0u);
        // Each round builds its own world, so the old one is released before the next call of
        // bauen replaces the pointer.
        delete w;
        w = nullptr;
    }
}

// All objects of the octree below t.
static void sammle(const tree* t, std::vector<obj*>* v) {
    // Objects can sit at inner nodes as well as in leaves, so each node's own list is taken before
    // its children, which may be null.
    for (obj* o = t->objekte; o != nullptr; o = o->naechst) v->push_back(o);
    for (const tree* k : t->kinder)
        if (k != nullptr) sammle(k, v);
}

// A 3 x 3 grid over (0, 0, 0)..(2, 0, 2), lifted along +y, whose file ends after four heights
// 0, 0, 1, 5: the other five are 0. Cells (0, 0) and (0, 1) have the larger sum on their B-D
// pair and are cut along A-C; cells (1, 0) and (1, 1) along B-D.
TEST_F(Welt, HeightFieldCutShortByTheEndOfTheFileIsBuiltFromTheHeightsRead) {
    // The cell pairs above name the row along z first. Cell (0, 1) spans x 1..2 and z 0..1 with A,
    // B, C, D = 0, 1, 0, 0: B+D = 1 exceeds A+C = 0, so the cut is A-C. In cell (1, 0) A is 5, so
    // the cut is B-D. Cell (1, 1) is all 0, and the tie also goes to B-D.
    bauen("ybuffer\n" + objzeile('N') + "0 0 0\n2 0 0\n2 0 2\n0 0 2\n3 3\n0 0 1\n5");
    std::vector<obj*> v;
    sammle(ptree, &v);
    ASSERT_EQ(v.size(), 8u);
    const vector dreiecke[8][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{0, 0, 0}, {1, 0, 1}, {0, 5, 1}},
        {{1, 0, 0}, {2, 1, 0}, {2, 0, 1}}, {{1, 0, 0}, {2, 0, 1}, {1, 0, 1}},
        {{0, 5, 1}, {1, 0, 1}, {0, 0, 2}}, {{1, 0, 1}, {1, 0, 2}, {0, 0, 2}},
        {{1, 0, 1}, {2, 0, 1}, {1, 0, 2}}, {{2, 0, 1}, {2, 0, 2}, {1, 0, 2}}};
    // Eight triangles exist in total and each of the eight expected ones must occur exactly once,
    // so there can be no extra or doubled triangle. Vertices are compared in order, so a reversed
    // winding fails as well.
    for (const auto& d : dreiecke) {
        int gefunden = 0;
        for (obj* o : v) {
            const polygon* p = poly(o);
            // The file ends before the cover number, so each triangle must be without a cover.
            bool gleich = o->typ == 0 && p->anzahl == 3 && o->oberflaeche == nullptr;
            for (int k = 0; k < 3; k++)
                gleich = gleich && p->punkt[k].x == d[k].x && p->punkt[k].y == d[k].y && p->punkt[k].z == d[k].z;
            gefunden += gleich;
        }
        EXPECT_EQ(gefunden, 1) << d[0].x << " " << d[0].y << " " << d[0].z;
    }
}

TEST(WeltDeathTest, HeightFieldRowsCountLinesAndAHugeGridIsRefused) {
    TempDir dir;
    dir.write("raytrace_1", EINSTELLUNGEN);
    // The counter starts at 1; keyword, object line, four corners, the counts, two rows and the
    // cover add ten, the next keyword one more.
    dir.write("scene", YPUFFER + "spheres\n");
    // Messages of the height field come before this text, so the pattern is anchored only at its
    // end.
    EXPECT_EXIT(MIT_STDOUT(world w), ::testing::ExitedWithCode(1),
                "undefinierten Objekttyp gelesen! Zeile=12\n$");
    // Eight thousand million triangles: more than any memory, whatever the file holds.
    dir.write("scene", "ybuffer\n" + objzeile('N') + "0 0 0\n2 0 0\n2 0 1\n0 0 1\n65535 65535\n1 2 3\n");
    // Two triangles for each of 65534 x 65534 cells make 8,589,410,312, which does not fit in 32
    // bits. A count that wrapped could slip past the memory check.
    EXPECT_EXIT(world w, ::testing::ExitedWithCode(1),
                "^Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n$");
}

TEST(WeltDeathTest, QuadrilateralOffItsPlaneEndsWithThePolygonMessage) {
    TempDir dir;
    dir.write("raytrace_1", EINSTELLUNGEN);
    // The first three corners lie in the plane z = 0 and the fourth at z = 1. Four corners are an
    // allowed count, so the entry gets past that check and fails on the plane.
    dir.write("scene", "polygon\n" + objzeile('N') + "4\n0 0 0\n1 0 0\n1 1 0\n0 1 1\n0\n");
    EXPECT_EXIT(world w, ::testing::ExitedWithCode(1),
                "^ray: Vektoren des Polygons bilden keine Ebene!\n$");
}
