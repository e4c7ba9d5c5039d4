#include "geometry/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/cone.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "support/geomtest.h"

namespace {

// A new object of type typ appended behind *ende (or starting the list when it is null).
obj* neu(obj** kopf, obj** ende, unsigned char typ) {
    obj* o = new obj(*ende, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, typ, 0);
    if (*kopf == nullptr) *kopf = o;
    *ende = o;
    return o;
}

obj* kugel(obj** kopf, obj** ende, vector c, float r) {
    obj* o = neu(kopf, ende, 1);
    static_cast<sphere*>(o->geometrie)->setsphere(c, r, 0, 0);
    return o;
}

obj* stern(obj** kopf, obj** ende, float abstand, float r) {
    obj* o = neu(kopf, ende, 6);
    star* s = static_cast<star*>(o->geometrie);
    s->setsphere(vector(0, 0, abstand), r, 0, 0);
    s->abstand = abstand;
    s->sternradius = r;
    return o;
}

obj* dreieck(obj** kopf, obj** ende, vector a, vector b, vector c) {
    obj* o = neu(kopf, ende, 0);
    static_cast<polygon*>(o->geometrie)->set(&a, &b, &c, static_cast<vector*>(nullptr));
    return o;
}

int laenge(obj* o) {
    int n = 0;
    for (; o != nullptr; o = o->naechst) n++;
    return n;
}

int kinderzahl(const tree& t) {
    int n = 0;
    for (tree* k : t.kinder) n += k != nullptr;
    return n;
}

std::string drucke(const tree& t) {
    unsigned long k = 1;
    ::testing::internal::CaptureStderr();
    t.print(&k);
    return ::testing::internal::GetCapturedStderr();
}

const vector NULLV(0, 0, 0);

}  // namespace

TEST(Tree, EmptyListKeepsOfferedBox) {
    tree t(vector(-1, -2, -3), vector(1, 2, 3), nullptr);
    EXPECT_EQ(t.objekte, nullptr);
    EXPECT_EQ(t.anzahl, 0u);
    EXPECT_EQ(kinderzahl(t), 0);
    expectVec(t.min, -1, -2, -3);
    expectVec(t.max, 1, 2, 3);
    expectVec(t.mitte, 0, 0, 0);
    EXPECT_FLOAT_EQ(t.radius, std::sqrt(14.0f));
    EXPECT_EQ(drucke(t), "keine Objekte im Blatt 1.\n");
}

TEST(Tree, TwoObjectsMakeOneNodeWithTheirBox) {
    obj *kopf = nullptr, *ende = nullptr;
    kugel(&kopf, &ende, vector(0, 0, 0), 1);
    kugel(&kopf, &ende, vector(4, 0, 0), 1);
    tree t(NULLV, NULLV, kopf);
    EXPECT_EQ(t.anzahl, 2u);
    EXPECT_EQ(kinderzahl(t), 0);
    expectVec(t.min, -1, -1, -1);
    expectVec(t.max, 5, 1, 1);
    expectVec(t.mitte, 2, 0, 0);
    EXPECT_FLOAT_EQ(t.radius, std::sqrt(11.0f));
    EXPECT_EQ(drucke(t), "2 Objekte im Blatt 1.\n");
}

TEST(Tree, ThreeSmallInCornerGetAChild) {
    obj *kopf = nullptr, *ende = nullptr;
    obj* gross = kugel(&kopf, &ende, vector(0, 0, 0), 10);
    obj* a = kugel(&kopf, &ende, vector(-8, -8, -8), 0.5f);
    obj* b = kugel(&kopf, &ende, vector(-7, -8, -8), 0.5f);
    obj* c = kugel(&kopf, &ende, vector(-8, -7, -8), 0.5f);
    tree t(NULLV, NULLV, kopf);
    EXPECT_EQ(t.anzahl, 1u);
    EXPECT_EQ(t.objekte, gross);
    EXPECT_EQ(gross->naechst, nullptr);
    ASSERT_NE(t.kinder[0], nullptr);
    EXPECT_EQ(kinderzahl(t), 1);
    const tree& k = *t.kinder[0];
    EXPECT_EQ(k.anzahl, 3u);
    // The child keeps the order and measures its own, tighter box.
    EXPECT_EQ(k.objekte, a);
    EXPECT_EQ(a->naechst, b);
    EXPECT_EQ(b->naechst, c);
    EXPECT_EQ(c->naechst, nullptr);
    expectVec(k.min, -8.5f, -8.5f, -8.5f);
    expectVec(k.max, -6.5f, -6.5f, -7.5f);
    expectVec(k.mitte, -7.5f, -7.5f, -8);
    EXPECT_FLOAT_EQ(k.radius, 1.5f);
    EXPECT_EQ(kinderzahl(k), 0);
    EXPECT_EQ(drucke(t), "1 Objekte im Blatt 1.\n3 Objekte im Blatt 2.\n");
}

TEST(Tree, TwoAndTwoMakeNoChild) {
    obj *kopf = nullptr, *ende = nullptr;
    kugel(&kopf, &ende, vector(-8, -8, -8), 1);
    kugel(&kopf, &ende, vector(-6, -8, -8), 1);
    kugel(&kopf, &ende, vector(8, 8, 8), 1);
    kugel(&kopf, &ende, vector(6, 8, 8), 1);
    tree t(NULLV, NULLV, kopf);
    EXPECT_EQ(t.anzahl, 4u);
    EXPECT_EQ(kinderzahl(t), 0);
    EXPECT_EQ(laenge(t.objekte), 4);
}

TEST(Tree, FlatObjectsInDividingPlaneGoToFirstOctant) {
    obj *kopf = nullptr, *ende = nullptr;
    kugel(&kopf, &ende, vector(0, 0, 0), 10);
    for (int i = 0; i < 3; i++)
        dreieck(&kopf, &ende, vector(0, -9, -9 + i), vector(0, -5, -9 + i), vector(0, -7, -6));
    tree t(NULLV, NULLV, kopf);
    // The triangles' boxes reach 0.001 past x = 0, but their vertices decide.
    ASSERT_NE(t.kinder[0], nullptr);
    EXPECT_EQ(t.kinder[0]->anzahl, 3u);
    EXPECT_EQ(t.kinder[1], nullptr);
    EXPECT_EQ(t.anzahl, 1u);
}

TEST(Tree, StarsStayAtRoot) {
    obj *kopf = nullptr, *ende = nullptr;
    for (int i = 0; i < 3; i++) stern(&kopf, &ende, 5, 1);
    for (int i = 0; i < 3; i++) kugel(&kopf, &ende, vector(-5 + 0.5f * i, -5, -5), 0.2f);
    tree t(NULLV, NULLV, kopf);
    EXPECT_EQ(t.anzahl, 3u);
    for (obj* o = t.objekte; o != nullptr; o = o->naechst) EXPECT_EQ(o->typ, 6);
    expectVec(t.min, -6, -6, -6);
    ASSERT_NE(t.kinder[0], nullptr);
    EXPECT_EQ(t.kinder[0]->anzahl, 3u);
}

TEST(Tree, PrintNumbersInPreOrder) {
    obj *kopf = nullptr, *ende = nullptr;
    kugel(&kopf, &ende, vector(0, 0, 0), 10);
    for (int i = 0; i < 3; i++) kugel(&kopf, &ende, vector(5 + i, -5, 5), 0.25f);  // octant 2
    for (int i = 0; i < 4; i++) kugel(&kopf, &ende, vector(5, 5 + i, -5), 0.25f);  // octant 5
    tree t(NULLV, NULLV, kopf);
    ASSERT_NE(t.kinder[2], nullptr);
    ASSERT_NE(t.kinder[5], nullptr);
    EXPECT_EQ(kinderzahl(t), 2);
    EXPECT_EQ(drucke(t),
              "1 Objekte im Blatt 1.\n3 Objekte im Blatt 2.\n4 Objekte im Blatt 3.\n");
}

TEST(Tree, RepeatedPointObjectsStopSplitting) {
    // Spheres of radius 0 at one point: a box without extent.
    obj *kopf = nullptr, *ende = nullptr;
    for (int i = 0; i < 5; i++) kugel(&kopf, &ende, vector(1, 2, 3), 0);
    tree t(NULLV, NULLV, kopf);
    EXPECT_EQ(kinderzahl(t), 0);
    EXPECT_EQ(t.anzahl, 5u);

    // Triangles shrunk to a point: their boxes keep an extent of 0.002 at every level.
    obj *k2 = nullptr, *e2 = nullptr;
    vector p(1, 1, 1);
    for (int i = 0; i < 4; i++) dreieck(&k2, &e2, p, p, p);
    tree u(NULLV, NULLV, k2);
    unsigned int tiefe = 0;
    const tree* n = &u;
    for (;;) {
        ASSERT_LE(kinderzahl(*n), 1);
        const tree* kind = nullptr;
        for (tree* k : n->kinder)
            if (k != nullptr) kind = k;
        if (kind == nullptr) break;
        n = kind;
        tiefe++;
    }
    EXPECT_EQ(tiefe, MAXTIEFE);
    EXPECT_EQ(n->anzahl, 4u);
}

TEST(Tree, TestobjAndNewobjSplitInOrder) {
    obj *kopf = nullptr, *ende = nullptr;
    obj* a = kugel(&kopf, &ende, vector(0, 0, 0), 1);
    obj* b = kugel(&kopf, &ende, vector(9, 9, 9), 1);
    obj* c = kugel(&kopf, &ende, vector(1, 1, 1), 1);
    obj* d = kugel(&kopf, &ende, vector(9, 0, 0), 1);
    tree t(NULLV, NULLV, kopf);  // four objects, none shares an octant with two others
    ASSERT_EQ(t.anzahl, 4u);
    unsigned long aussen = 9, innen = 9;
    t.testobj(&aussen, &innen, vector(-1, -1, -1), vector(2, 2, 2));
    EXPECT_EQ(innen, 2u);
    EXPECT_EQ(aussen, 2u);
    obj *drin, *draussen;
    t.newobj(&drin, &draussen, vector(-1, -1, -1), vector(2, 2, 2));
    EXPECT_EQ(drin, a);
    EXPECT_EQ(a->naechst, c);
    EXPECT_EQ(c->naechst, nullptr);
    EXPECT_EQ(draussen, b);
    EXPECT_EQ(b->naechst, d);
    EXPECT_EQ(d->naechst, nullptr);
    // Hand the lists back so that the node frees all four.
    c->naechst = b;
    t.objekte = a;
}

TEST(Tree, NewpolOctants) {
    tree t(vector(0, 0, 0), vector(2, 4, 6), nullptr);
    struct Case {
        char i;
        vector lo, hi;
    } cases[] = {{0, {0, 0, 0}, {1, 2, 3}}, {1, {1, 0, 0}, {2, 2, 3}}, {2, {1, 0, 3}, {2, 2, 6}},
                 {3, {0, 0, 3}, {1, 2, 6}}, {4, {0, 2, 0}, {1, 4, 3}}, {5, {1, 2, 0}, {2, 4, 3}},
                 {6, {1, 2, 3}, {2, 4, 6}}, {7, {0, 2, 3}, {1, 4, 6}}};
    for (const Case& c : cases) {
        vector lo, hi;
        t.newpol(&lo, &hi, c.i);
        SCOPED_TRACE(static_cast<int>(c.i));
        expectVec(lo, c.lo.x, c.lo.y, c.lo.z);
        expectVec(hi, c.hi.x, c.hi.y, c.hi.z);
    }
}

TEST(Tree, BoundingSphereMeetsLine) {
    obj *kopf = nullptr, *ende = nullptr;
    kugel(&kopf, &ende, vector(0, 0, 0), 1);  // box radius sqrt(3) = 1.732
    tree t(NULLV, NULLV, kopf);
    EXPECT_TRUE(t.hit_object(vector(1.7f, 0, -10), vector(0, 0, 1)));
    EXPECT_FALSE(t.hit_object(vector(1.75f, 0, -10), vector(0, 0, 1)));
    // The line counts, not the ray: a sphere behind the start meets it too.
    EXPECT_TRUE(t.hit_object(vector(0, 0, 10), vector(0, 0, 1)));
}

TEST(Tree, GlobalRootStartsNull) { EXPECT_EQ(ptree, nullptr); }

// A clip plane through q whose face normal is the unit vector n: the side n points to is cut.
static void schnitt(obj* o, vector q, vector n) {
    obj* p = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, nullptr, 0, 1);
    polygon* e = static_cast<polygon*>(p->geometrie);
    e->ebene = 1;
    vector u = unit(cross(n, std::fabs(n.x) < 0.9f ? vector(1, 0, 0) : vector(0, 1, 0)));
    vector v = cross(n, u);  // u x v = n
    e->setvector(0, q);
    e->setvector(1, q + u);
    e->setvector(2, q + v);
    o->sobj(p);
}

// The surface of a cylinder or cone goes on beyond its axis points. Its box in the octree is
// the stretch of axis that its clip planes keep, widened like the primitive's own box by the
// largest radius there plus 0.01 on every side, and at least the primitive's box; where no
// plane stops the surface it reaches WEIT along the axis.
TEST(Tree, CylinderOrConeReachesAsFarAsItsClipPlanes) {
    const vector oben(0, 0, 3), unten(0, 0, -3), plusz(0, 0, 1), minusz(0, 0, -1);
    const float s = std::sqrt(0.5f), w = WEIT + 1.01f;
    struct Ebene {
        vector q, n;
    };
    struct Fall {
        const char* name;
        float r;  // negative: a double cone, apex at the origin, B = (0, 0, 0.5)
        std::vector<Ebene> ebenen;
        vector min, max;
    } faelle[] = {
        // The primitive's box alone is (-1.01, -1.01, -1.01)..(1.01, 1.01, 1.51).
        {"both ends", 1, {{oben, plusz}, {unten, minusz}}, {-1.01f, -1.01f, -4.01f}, {1.01f, 1.01f, 4.01f}},
        // x + z <= 1 keeps the wall up to z = 2 at x = -1.
        {"tilted top", 1, {{vector(0, 0, 1), vector(s, 0, s)}, {unten, minusz}}, {-1.01f, -1.01f, -4.01f}, {1.01f, 1.01f, 3.01f}},
        // A plane along the axis stops nothing along it.
        {"lengthwise", 1, {{oben, plusz}, {vector(0.5f, 0, 0), vector(1, 0, 0)}}, {-1.01f, -1.01f, -w}, {1.01f, 1.01f, 4.01f}},
        {"unclipped", 1, {}, {-1.01f, -1.01f, -w}, {1.01f, 1.01f, w}},
        // Slope 2: from the apex up to z = 3 the radius grows to 6.
        {"cone", -1, {{oben, plusz}, {vector(0, 0, 0), minusz}}, {-6.01f, -6.01f, -6.01f}, {6.01f, 6.01f, 9.01f}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        obj *kopf = nullptr, *ende = nullptr;
        obj* o = neu(&kopf, &ende, 9);
        static_cast<cone*>(o->geometrie)->setcone(vector(0, 0, 0), vector(0, 0, 0.5f), f.r, 0, 0);
        for (const Ebene& e : f.ebenen) schnitt(o, e.q, e.n);
        tree t(vector(0, 0, 0), vector(0, 0, 0), kopf);
        expectVec(t.min, f.min.x, f.min.y, f.min.z);
        expectVec(t.max, f.max.x, f.max.y, f.max.z);
    }
    // A plane at a shallower slope than the cone's cuts a nappe lengthwise: no end there.
    obj *kopf = nullptr, *ende = nullptr;
    obj* o = neu(&kopf, &ende, 9);
    static_cast<cone*>(o->geometrie)->setcone(vector(0, 0, 0), vector(0, 0, 0.5f), -1, 0, 0);
    schnitt(o, vector(0, 0, 0), minusz);
    schnitt(o, vector(1, 0, 1), unit(vector(1, 0, 0.2f)));
    tree t(vector(0, 0, 0), vector(0, 0, 0), kopf);
    EXPECT_GE(t.max.z, WEIT);
    EXPECT_LE(t.min.x, -WEIT);
}

namespace {

// A small generator of its own, so that the cases do not depend on the library's.
struct Wuerfel {
    unsigned z;
    float gleich(float a, float b) {
        z = z * 1103515245u + 12345u;
        return a + (b - a) * static_cast<float>((z >> 8) & 0xffffff) / 16777216.0f;
    }
};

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
// takes lies within the cone, and every line within the kernel is taken.
TEST(Sichtkegel, HoldsEveryLineTheSphereTestTakes) {
    Wuerfel w{17};
    int angenommen = 0, ausserhalb = 0, kern = 0;
    for (int fall = 0; fall < 400; fall++) {
        float l = fall % 4 == 0 ? w.gleich(0.5f, 5) : w.gleich(5, 3000);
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
        index = new suchbaum(baum);
    }
    void TearDown() override {
        delete index;
        delete baum;
    }
    // Every node sphere the walk's test says a line meets is tested through the view, and
    // every node it lists as sure is met.
    void pruefe(const suchbaum::blick& f, vector S, vector D, int* sicher) {
        std::vector<int> gelistet(index->knotenzahl, 0);
        for (uint32_t j = 0; j < f.immerzahl; j++) gelistet[f.knoten[j]] = 1;
        const suchbaum::blick::zelle* zellen[suchbaum::MAXSTUFE + 1];
        unsigned n = index->zellenvon(f, D, zellen);
        uint32_t listensumme = 0;
        for (unsigned k = 0; k < n; k++) {
            const suchbaum::blick::zelle* z = zellen[k];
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
    tree* baum = nullptr;
    suchbaum* index = nullptr;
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
            suchbaum::blick f;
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
                const suchbaum::kugel& s = index->kugeln[k];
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

// Origins earn a view by being searched from often; four views at most, and a view in use is
// not given up for a new origin until it has fallen out of use. The memory is counted.
TEST_F(Sichtfeld, ViewsGoToFrequentOriginsAndMakeRoom) {
    const size_t leer = index->bytes;
    auto ort = [](int k) { return vector(static_cast<float>(k), 0.5f, -40); };
    auto gleich = [](vector a, vector b) { return std::memcmp(&a, &b, sizeof(vector)) == 0; };
    auto frage = [&](int k, uint32_t n) {
        const suchbaum::blick* f = nullptr;
        for (uint32_t i = 0; i < n; i++) f = index->blickvon(ort(k));
        return f;
    };
    const uint32_t s = index->schwelle;
    ASSERT_GT(s, 1u);
    EXPECT_EQ(frage(0, s - 1), nullptr);
    const suchbaum::blick* f0 = frage(0, 1);
    ASSERT_NE(f0, nullptr);
    EXPECT_TRUE(gleich(f0->ursprung, ort(0)));
    EXPECT_EQ(index->bytes, leer + f0->bytes);
    // -0 is not 0: views are kept by the origin's exact figures.
    EXPECT_EQ(index->blickvon(vector(-0.0f, 0.5f, -40)), nullptr);
    for (int k = 1; k < 4; k++) ASSERT_NE(frage(k, s), nullptr);
    size_t vier = 0;
    for (const suchbaum::blick& f : index->blicke) {
        ASSERT_TRUE(f.belegt);
        vier += f.bytes;
    }
    EXPECT_EQ(index->bytes, leer + vier);
    EXPECT_GE(index->spitze, index->bytes);
    // A fifth origin as busy as the four others gets no view while they stay in use.
    for (int runde = 0; runde < 20; runde++)
        for (int k = 0; k < 5; k++) EXPECT_EQ(frage(k, s) == nullptr, k == 4) << "round " << runde;
    // Once origin 0 has not been searched from for a while, it makes room.
    const suchbaum::blick* f4 = nullptr;
    for (int runde = 0; runde < 200 && f4 == nullptr; runde++) {
        for (int k = 1; k < 4; k++) frage(k, s);
        f4 = frage(4, s);
    }
    ASSERT_NE(f4, nullptr);
    EXPECT_TRUE(gleich(f4->ursprung, ort(4)));
    for (int k = 1; k < 5; k++) EXPECT_NE(frage(k, 1), nullptr);
    size_t jetzt = 0;
    for (const suchbaum::blick& f : index->blicke) jetzt += f.bytes;
    EXPECT_EQ(index->bytes, leer + jetzt);
}
