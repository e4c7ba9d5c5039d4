#include "geometry/tree.h"

#include <cstdio>
#include <new>

#include "geometry/cone.h"

tree* ptree = nullptr;
unsigned long baumbauten = 0;

// The object's box for the octree: its primitive's, but a cylinder or cone reaches as far as its
// clip planes let its unbounded surface go.
static bool objektbox(obj* o, vector* bmin, vector* bmax, vector lo, vector hi) {
    if (o->typ == 9)
        return static_cast<cone*>(o->geometrie)->testobjekt(o->partner, bmin, bmax, lo, hi);
    return o->geometrie->testgrobj(bmin, bmax, lo, hi);
}

unsigned long listenbox(obj* liste, vector lo, vector hi, vector* bmin, vector* bmax) {
    unsigned long n = 0;
    if (liste != nullptr) objektbox(liste, bmin, bmax, lo, hi);
    for (obj* o = liste; o != nullptr; o = o->naechst) {
        n++;
        vector b1, b2;
        objektbox(o, &b1, &b2, lo, hi);
        if (b1.x < bmin->x) bmin->x = b1.x;
        if (b1.y < bmin->y) bmin->y = b1.y;
        if (b1.z < bmin->z) bmin->z = b1.z;
        if (b2.x > bmax->x) bmax->x = b2.x;
        if (b2.y > bmax->y) bmax->y = b2.y;
        if (b2.z > bmax->z) bmax->z = b2.z;
    }
    return n;
}

tree::tree(vector lo, vector hi, obj* liste, unsigned int tiefe)
    : objekte(liste), kinder{}, anzahl(0), min(lo), max(hi) {
    baumbauten++;
    vector bmin, bmax;
    anzahl = static_cast<uint32_t>(listenbox(liste, lo, hi, &bmin, &bmax));
    if (liste != nullptr) {
        min = bmin;
        max = bmax;
    }
    vector h = (max - min) * 0.5f;
    mitte = min + h;
    radius = abs(h);

    if (tiefe >= MAXTIEFE || (min.x == max.x && min.y == max.y && min.z == max.z)) return;
    for (int i = 0; i < 8; i++) {
        vector omin, omax;
        newpol(&omin, &omax, static_cast<char>(i));
        unsigned long aussen, innen;
        testobj(&aussen, &innen, omin, omax);
        if (innen <= 2) continue;
        obj *drin, *draussen;
        newobj(&drin, &draussen, omin, omax);
        objekte = draussen;
        anzahl = static_cast<uint32_t>(aussen);
        kinder[i] = new (std::nothrow) tree(omin, omax, drin, tiefe + 1);
        allocerror(kinder[i]);
    }
}

tree::~tree() {
    delete objekte;
    for (tree* k : kinder) delete k;
}

void tree::print(unsigned long* k) const {
    if (anzahl > 0)
        fprintf(stderr, "%u Objekte im Blatt %lu.\n", static_cast<unsigned>(anzahl), *k);
    else
        fprintf(stderr, "keine Objekte im Blatt %lu.\n", *k);
    for (const tree* c : kinder) {
        if (c == nullptr) continue;
        ++*k;
        c->print(k);
    }
}

void tree::newpol(vector* omin, vector* omax, char i) const {
    vector m = (min + max) * 0.5f;
    bool hx = i == 1 || i == 2 || i == 5 || i == 6;
    bool hy = i >= 4;
    bool hz = i == 2 || i == 3 || i == 6 || i == 7;
    *omin = vector(hx ? m.x : min.x, hy ? m.y : min.y, hz ? m.z : min.z);
    *omax = vector(hx ? max.x : m.x, hy ? max.y : m.y, hz ? max.z : m.z);
}

void tree::testobj(unsigned long* aussen, unsigned long* innen, vector lo, vector hi) const {
    *aussen = 0;
    *innen = 0;
    vector b1, b2;
    for (obj* o = objekte; o != nullptr; o = o->naechst) {
        if (objektbox(o, &b1, &b2, lo, hi))
            ++*innen;
        else
            ++*aussen;
    }
}

void tree::newobj(obj** innen, obj** aussen, vector lo, vector hi) {
    obj** ei = innen;
    obj** ea = aussen;
    vector b1, b2;
    for (obj* o = objekte; o != nullptr;) {
        obj* n = o->naechst;
        o->naechst = nullptr;
        obj*** ende = objektbox(o, &b1, &b2, lo, hi) ? &ei : &ea;
        **ende = o;
        *ende = &o->naechst;
        o = n;
    }
    *ei = nullptr;
    *ea = nullptr;
}

