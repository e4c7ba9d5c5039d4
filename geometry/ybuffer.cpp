/*
 * Turns a grid of heights over a parallelogram into triangle objects linked into a scene. The
 * constructor checks memory and corners and allocates the heights, the caller fills them, and
 * maketri then cuts each cell into two triangles, taking a new object for each from genobj. genobj
 * hands the builder's list pointers to neuesdreieck, so that successive triangles extend the same
 * chain.
 */
#include "geometry/ybuffer.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "geometry/polygon.h"

const unsigned long long DREIECKBYTES = kleinblock(sizeof(obj)) + kleinblock(sizeof(polygon)) + SUCHANTEIL;

// The state of the list counts before the letter: in an empty scene even an 'S' triangle becomes
// the head, and the ones after it become its partners. Once the list has a head, *letzteshaupt
// must hold a main object, since the first partner is chained to it.
obj* neuesdreieck(obj** liste, obj** letzteshaupt, obj** letztespartner, obj** schwanz,
                  const float* m, cover* c, char zeichen) {
    obj* o;
    if (*liste == nullptr) {
        o = new (std::nothrow) obj(nullptr, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                                   m[9], m[10], c, 0, 0);
        allocerror(o);
        *liste = o;
        *letzteshaupt = o;
    } else if (zeichen == 'N') {
        o = new (std::nothrow) obj(*letzteshaupt, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                   m[8], m[9], m[10], c, 0, 0);
        allocerror(o);
        *letzteshaupt = o;
    } else {
        o = new (std::nothrow) obj(nullptr, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                                   m[9], m[10], c, 0, zeichen == 'S' ? 1 : 2);
        allocerror(o);
        *letztespartner = o;
        // Nothing else appends to the chain while a builder runs, so its last triangle is the tail.
        (*schwanz != nullptr ? *schwanz : *letzteshaupt)->sobj(o);
        *schwanz = o;
        static_cast<polygon*>(o->geometrie)->ebene = 1;
    }
    return o;
}

void dreiecksvorrat(unsigned long long n) {
    const unsigned long long satz = halde::platz(sizeof(obj)) + halde::platz(sizeof(polygon));
    // The memory check has passed for them before (speicherpruefen), so the product fits.
    halde::vorrat(static_cast<size_t>(n * satz));
}

ybuffer::ybuffer(float* e, unsigned short nx_, unsigned short ny_, obj** liste_,
                 obj** letzteshaupt_, obj** letztespartner_, cover* oberflaeche_, float m1,
                 float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
                 float m10, float m11, char zeichen_)
    : nx(nx_), ny(ny_), liste(liste_), letzteshaupt(letzteshaupt_),
      letztespartner(letztespartner_), oberflaeche(oberflaeche_),
      material{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11}, zeichen(zeichen_) {
    for (int k = 0; k < 4; k++) ecken[k] = vector(e[3 * k], e[3 * k + 1], e[3 * k + 2]);
    // Each grid point holds a height and leads to at most two triangles.
    speicherpruefen(static_cast<unsigned long long>(nx) * ny, sizeof(float) + 2 * DREIECKBYTES);
    // The cast keeps the product out of int, which 65535 * 65535 would overflow. The heights start
    // unset, so all nx * ny must be written before maketri reads them.
    hoehen = new (std::nothrow) float[static_cast<size_t>(nx) * ny];
    allocerror(hoehen);
    if (!testebene(ecken[0], ecken[1], ecken[2], ecken[3])) {
        fputs("ray: Vektoren des Y-Buffer bilden keine Ebene!\n", stderr);
        exit(1);
    }
    // The order of the factors fixes the side to which heights rise: P0 (0,0,0), P1 (1,0,0) and P2
    // (1,1,0) give (0,0,-1), so a positive height goes toward -z.
    normale = unit(cross(ecken[2] - ecken[0], ecken[1] - ecken[0]));
}

obj* ybuffer::genobj() {
    return neuesdreieck(liste, letzteshaupt, letztespartner, &schwanz, material, oberflaeche,
                        zeichen);
}

void ybuffer::maketri() {
    // A single row or column has no cell, and the step widths below would divide by zero.
    if (nx < 2 || ny < 2) return;
    dreiecksvorrat(2ull * (nx - 1) * (ny - 1));
    vector e1 = ecken[1] - ecken[0];
    vector e2 = ecken[3] - ecken[0];
    float sx = abs(e1) / (nx - 1);
    float sy = abs(e2) / (ny - 1);
    vector dx = sx * unit(e1);
    vector dy = sy * unit(e2);
    for (size_t i = 0; i + 1 < ny; i++) {
        for (size_t j = 0; j + 1 < nx; j++) {
            vector q00 = ecken[0] + static_cast<float>(j) * dx + static_cast<float>(i) * dy;
            vector q01 = q00 + dx;
            vector q11 = q01 + dy;
            vector q10 = q00 + dy;
            float h00 = hoehen[i * nx + j];
            float h01 = hoehen[i * nx + j + 1];
            float h11 = hoehen[(i + 1) * nx + j + 1];
            float h10 = hoehen[(i + 1) * nx + j];
            vector a = q00 + h00 * normale;
            vector b = q01 + h01 * normale;
            vector c = q11 + h11 * normale;
            vector d = q10 + h10 * normale;
            // The diagonal joins the opposite corners of smaller height sum; B-D on a tie.
            bool bd = h01 + h10 <= h00 + h11;
            // Heights 3, 1, 2, 0 at a, b, c, d compare 1 with 5, so the cut runs from b to d and
            // gives a b d and b c d; otherwise it gives a b c and a c d. Both keep the turning
            // sense of the cell's outline.
            vector* ecke[2][3] = {{&a, &b, bd ? &d : &c}, {bd ? &b : &a, &c, &d}};
            for (auto& k : ecke) {
                polygon* p = static_cast<polygon*>(genobj()->geometrie);
                p->set(k[0], k[1], k[2], static_cast<vector*>(nullptr));
            }
        }
    }
}
