// Bicubic Bezier patch builder: evaluates the patch on a grid and emits smooth triangle objects.
#ifndef QUOLVE_GEOMETRY_BEZIER_H
#define QUOLVE_GEOMETRY_BEZIER_H

#include "geometry/obj.h"
#include "geometry/vect.h"

class bezier {
public:
    // Grid point k = iv * nu + iu: surface point at 2k, unit normal at 2k + 1. The caller frees
    // it with delete[].
    vector* gitter = nullptr;
    unsigned short nu = 0;  // grid points along u
    unsigned short nv = 0;  // grid points along v
    vector kontrollnetz[4][4];  // [i][j]: Bernstein degree i in u, j in v
    obj** liste;
    obj** letzteshaupt;
    obj** letztespartner;
    float material[11];
    char zeichen;

    bezier(obj** letzteshaupt, obj** liste, obj** letztespartner, char zeichen, float m1,
           float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
           float m10, float m11);
    bezier(const bezier&) = delete;
    bezier& operator=(const bezier&) = delete;

    // a and b count cells along u and v; every triangle gets the cover c.
    void init(cover* c, unsigned short a, unsigned short b, vector cp[4][4]);
    void create_polygon(cover* c);
    void bezier_value(float u, float v, vector* p, vector* n);
    // Point/normal pairs P1, N1, P2, N2, P3, N3, then a null pointer.
    void erz_polygon(cover* c, vector* P1, ...);
    void ausgabe();

private:
    obj* schwanz = nullptr;
};

#endif
