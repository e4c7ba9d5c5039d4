// Tiny scenes built in code for the renderer tests: objects made with the object constructor,
// an octree over them, and a world read from an empty scene in a private directory.
#ifndef QUOLVE_TESTS_SZENE_H
#define QUOLVE_TESTS_SZENE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "geometry/obj.h"
#include "geometry/polygon.h"
#include "geometry/sphere.h"
#include "geometry/tree.h"
#include "render/lamp.h"
#include "render/lichtpoly.h"
#include "render/ray.h"
#include "render/spot.h"
#include "scene/world.h"
#include "support/testdir.h"

// A colour as given, not clamped.
inline color roh(float r, float g, float b) {
    color c;
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

struct Material {
    color farbe{1, 1, 1};
    float lokal = 1, reflexion = 0, transmission = 0;
    float diffus = 1, glanz = 0, glanzexp = 1, brechzahl = 1;
};

inline obj* neuesobj(obj* prev, const Material& m, unsigned char typ, unsigned char rolle) {
    return new obj(prev, m.farbe.r, m.farbe.g, m.farbe.b, 0, m.lokal, m.reflexion,
                   m.transmission, m.diffus, m.glanz, m.glanzexp, m.brechzahl, nullptr, typ,
                   rolle);
}

inline obj* kugel(obj* prev, vector c, float r, const Material& m = {}, unsigned char rolle = 0) {
    obj* o = neuesobj(prev, m, 1, rolle);
    static_cast<sphere*>(o->geometrie)->setsphere(c, r, 0, 0);
    return o;
}

// Quadrilateral a, b, c, d in cyclic order; its normal is unit((b - a) x (c - a)).
inline obj* viereck(obj* prev, vector a, vector b, vector c, vector d, const Material& m = {},
                    unsigned char rolle = 0) {
    obj* o = neuesobj(prev, m, 0, rolle);
    polygon* p = static_cast<polygon*>(o->geometrie);
    p->setvector(0, a);
    p->setvector(1, b);
    p->setvector(2, c);
    p->setvector(3, d);
    return o;
}

// Square of half-width h in the plane z = z0, normal +z or -z.
inline obj* ebenez(obj* prev, float z0, bool nachplus, float h = 50, const Material& m = {},
                   unsigned char rolle = 0) {
    vector a(-h, -h, z0), b(h, -h, z0), c(h, h, z0), d(-h, h, z0);
    return nachplus ? viereck(prev, a, b, c, d, m, rolle) : viereck(prev, a, d, c, b, m, rolle);
}

inline const char* const GRUNDEINSTELLUNG =
    "x1:0 y1:0 x2:4 y2:4\n"
    "x1:0 y1:0 x2:4 y2:4\n"
    "x:1 m:RY p:0 a:1 t:0 d:0\n"
    "Meth:N Pixel:1 Blende:0 Entf:10";

// A world of its own (pwelt) with an octree (ptree) over the objects handed to baue(). Leaves
// pwelt, ptree and the working directory as it found them.
class Szene : public ::testing::Test {
protected:
    void SetUp() override {
        altwelt = pwelt;
        altbaum = ptree;
        dir.write("raytrace_1", GRUNDEINSTELLUNG);
        dir.write("scene", "");
        fflush(stdout);
        ptree = nullptr;
        w = new world;
        pwelt = w;
        w->methode = 2;
    }
    void TearDown() override {
        delete w->lampen;
        w->lampen = nullptr;
        delete w->strahler;
        w->strahler = nullptr;
        delete w->lichtflaechen;
        w->lichtflaechen = nullptr;
        delete w;
        pwelt = altwelt;
        ptree = altbaum;
    }
    // Hands the list from erster on to a fresh octree. The objects of an earlier octree are
    // taken back first and put in front, so objects can be added to a built scene.
    void baue(obj* erster) {
        obj* liste = nullptr;
        if (ptree != nullptr) sammle(ptree, &liste);
        delete ptree;
        obj** ende = &liste;
        while (*ende != nullptr) ende = &(*ende)->naechst;
        *ende = erster;
        vector lo, hi;
        ptree = new tree(lo, hi, liste);
    }
    static void sammle(tree* t, obj** liste) {
        while (t->objekte != nullptr) {
            obj* o = t->objekte;
            t->objekte = o->naechst;
            o->naechst = *liste;
            *liste = o;
        }
        for (tree* k : t->kinder)
            if (k != nullptr) sammle(k, liste);
    }
    // Unit sphere at the origin, specular exponent 1, in its own octree.
    obj* einheitskugel(float diffus, float glanz) {
        Material m;
        m.diffus = diffus;
        m.glanz = glanz;
        obj* o = kugel(nullptr, vector(0, 0, 0), 1, m);
        baue(o);
        return o;
    }
    // The unit sphere of colour (1, 0.5, 0.2), diffuse 0.5, specular 0.25, under a white lamp
    // at (0, 0, -5) with half-distance 4, ambient 0.1. Seen from (0, 0, -10) along +z it shows
    // (0.5 + 0.25) / 2 + 0.1 = 0.475 times its colour at distance 9.
    void lampenkugel() {
        Material m;
        m.farbe = color(1, 0.5f, 0.2f);
        m.diffus = 0.5f;
        m.glanz = 0.25f;
        baue(kugel(nullptr, vector(0, 0, 0), 1, m));
        neuelampe(vector(0, 0, -5), color(1, 1, 1), 4);
        w->ambient = color(0.1f, 0.1f, 0.1f);
    }
    lamp* neuelampe(vector ort, color farbe, float staerke, uint8_t typ = 2) {
        lamp* l = new lamp;
        l->ort = ort;
        l->farbe = farbe;
        l->staerke = staerke;
        l->typ = typ;
        lamp** ende = &w->lampen;
        while (*ende != nullptr) ende = &(*ende)->naechst;
        *ende = l;
        return l;
    }

    TempDir dir;
    world* w = nullptr;
    world* altwelt = nullptr;
    tree* altbaum = nullptr;
};

inline void expectNah(vector v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

inline void expectFarbe(color c, float r, float g, float b, float tol = 1e-5f) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
}

#endif
