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
