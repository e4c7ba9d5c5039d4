#include "geometry/bezier.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <iostream>
#include <new>

#include "geometry/polygon.h"
#include "geometry/ybuffer.h"

bezier::bezier(obj** letzteshaupt_, obj** liste_, obj** letztespartner_, char zeichen_, float m1,
               float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
               float m10, float m11)
    : liste(liste_), letzteshaupt(letzteshaupt_), letztespartner(letztespartner_),
      material{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11}, zeichen(zeichen_) {}

// Length of x - y, with squared lengths up to 0.00001 counted as 0.
static float kante(vector x, vector y) {
    vector d = x - y;
    float s = dot(d, d);
    return s <= 0.00001 ? 0.0f : std::sqrt(s);
}

// A request denser than 15 points per unit of the shorter edge l gets 15 per whole unit instead.
// n counts points, one more than the cells asked for, so it can reach 65536: the largest grid
// the 16-bit count holds stands in for it.
static unsigned short dichte(float l, int n) {
    if (l / n < 1.0 / 15) {
        // Only edges shorter than 65536 / 15 get here, so 15 * T stays within 16 bits.
        int t = static_cast<int>(l);
        n = t <= 1 ? 15 : 15 * t;
    }
    return n > 65535 ? 65535 : static_cast<unsigned short>(n);
}

void bezier::init(cover* c, unsigned short a, unsigned short b, vector cp[4][4]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) kontrollnetz[i][j] = cp[i][j];
    float lu = std::fmin(kante(cp[0][0], cp[3][0]), kante(cp[3][3], cp[0][3]));
    float lv = std::fmin(kante(cp[3][0], cp[3][3]), kante(cp[0][3], cp[0][0]));
    nu = dichte(lu, a + 1);
    nv = dichte(lv, b + 1);
    create_polygon(c);
}

// Bernstein weights of degree 3 at t and their derivatives, each product in single precision.
static void bernstein(float t, float w[4], float dw[4]) {
    float s = 1 - t;
    w[0] = 1 * (s * s * s);
    w[1] = 3 * t * (s * s);
    w[2] = 3 * (t * t) * s;
    w[3] = 1 * (t * t * t);
    dw[0] = 1 * (-(3 * (s * s)));
    dw[1] = 3 * (1 * (s * s) - 2 * t * s);
    dw[2] = 3 * (2 * t * s - 1 * (t * t));
    dw[3] = 1 * (3 * (t * t));
}

void bezier::bezier_value(float u, float v, vector* p, vector* n) {
    float bu[4], dbu[4], bv[4], dbv[4];
    bernstein(u, bu, dbu);
    bernstein(v, bv, dbv);
    vector s, su, sv;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            vector k = kontrollnetz[i][j];
            s = s + (bu[i] * bv[j]) * k;
            su = su + (dbu[i] * bv[j]) * k;
            sv = sv + (bu[i] * dbv[j]) * k;
        }
    }
    *p = s;
    *n = unit(cross(su, sv));
}

void bezier::create_polygon(cover* c) {
    float du = nu > 1 ? 1.0f / (nu - 1) : 0.0f;
    float dv = nv > 1 ? 1.0f / (nv - 1) : 0.0f;
    delete[] gitter;
    gitter = nullptr;
    // Each grid point holds a point and a normal and leads to at most two triangles.
    speicherpruefen(static_cast<unsigned long long>(nu) * nv, 2 * sizeof(vector) + 2 * DREIECKBYTES);
    gitter = new (std::nothrow) vector[2 * static_cast<size_t>(nu) * nv];
    allocerror(gitter);
    // Sums run in extended precision so that the last row and column land on 1.
    long double v = 0;
    for (size_t iv = 0; iv < nv; iv++) {
        long double u = 0;
        for (size_t iu = 0; iu < nu; iu++) {
            size_t k = iv * nu + iu;
            bezier_value(static_cast<float>(u), static_cast<float>(v), &gitter[2 * k],
                         &gitter[2 * k + 1]);
            u += du;
        }
        v += dv;
    }
    if (nu > 1 && nv > 1) dreiecksvorrat(2ull * (nu - 1) * (nv - 1));
    vector n0 = kontrollnetz[0][0], n30 = kontrollnetz[3][0], n33 = kontrollnetz[3][3];
    for (size_t iv = 0; iv + 1 < nv; iv++) {
        for (size_t iu = 0; iu + 1 < nu; iu++) {
            vector* a = &gitter[2 * (iv * nu + iu)];
            vector* b = &gitter[2 * (iv * nu + iu + 1)];
            vector* cc = &gitter[2 * ((iv + 1) * nu + iu + 1)];
            vector* d = &gitter[2 * ((iv + 1) * nu + iu)];
            float wa = abs_punkt_ebene(*a, n0, n30, n33);
            float wb = abs_punkt_ebene(*b, n0, n30, n33);
            float wc = abs_punkt_ebene(*cc, n0, n30, n33);
            float wd = abs_punkt_ebene(*d, n0, n30, n33);
            // The diagonal joins the corners that lie less far off the corner plane; B-D on a tie.
            bool bd = wb + wd <= wa + wc;
            vector* ecke[2][3] = {{a, b, bd ? d : cc}, {bd ? b : a, cc, d}};
            for (auto& t : ecke)
                erz_polygon(c, t[0], t[0] + 1, t[1], t[1] + 1, t[2], t[2] + 1,
                            static_cast<vector*>(nullptr));
        }
    }
}

void bezier::erz_polygon(cover* c, vector* P1, ...) {
    va_list ap;
    va_start(ap, P1);
    vector* N1 = va_arg(ap, vector*);
    vector* P2 = va_arg(ap, vector*);
    vector* N2 = va_arg(ap, vector*);
    vector* P3 = va_arg(ap, vector*);
    vector* N3 = va_arg(ap, vector*);
    va_end(ap);
    obj* o = neuesdreieck(liste, letzteshaupt, letztespartner, &schwanz, material, c, zeichen);
    polygon* p = static_cast<polygon*>(o->geometrie);
    p->set(P1, P2, P3, static_cast<vector*>(nullptr));
    p->setn(N1, N2, N3, static_cast<vector*>(nullptr));
}

void bezier::ausgabe() {
    std::cerr << "Bezier Ausgabe!\n" << nu - 1 << " " << nv - 1 << "\n";
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            vector k = kontrollnetz[i][j];
            std::cerr << k.x << " " << k.y << " " << k.z << ", ";
        }
        std::cerr << "\n";
    }
}
