#include "geometry/elipsoid.h"

#include <cmath>
#include <iostream>

#include "geometry/sphere.h"
#include "geometry/texmap.h"
#include "radiosity/patches.h"

void eigeneachsen(vector mitte, vector w, vector O, vector D, vector* L, vector* E) {
    *L = mitte - O;
    *E = D;
    rotation(L, vector(0, 0, 0), w);
    rotation(E, vector(0, 0, 0), w);
}

void rotationback(vector* v, vector w) {
    vector o(0, 0, 0);
    rotation(v, o, vector(0, 0, -w.z));
    rotation(v, o, vector(0, -w.y, 0));
    rotation(v, o, vector(-w.x, 0, 0));
}

elipsoid::~elipsoid() { delete netz; }

void elipsoid::setelip(vector m, vector w, vector r) {
    mitte = m;
    drehung = w;
    radien = r;
    std::cout << "ellip gesetzt m=" << mitte.x << " " << mitte.y << " " << mitte.z << " r=" << radien.x
              << " " << radien.y << " " << radien.z << " w=" << drehung.x << " " << drehung.y << " "
              << drehung.z << "\n";
}

void elipsoid::surfaceCol(color* c, vector p, cover* k) {
    if (k == nullptr) return;
    float u = 0, v = 0;
    if (flaechig(k)) {
        vector d = eigenlage(mitte, drehung, p, k->turbulenz);
        u = winkelkoord(d.x, d.z, 0, (radien.x + radien.z) / 2);
        v = winkelkoord(d.y, d.z, 0, (radien.y + radien.z) / 2);
    }
    abbilden(c, k, u, v, p - mitte, Bildzugriff{false, true, false});
}

// Roots t of B·C·qx² + A·C·qy² + A·B·qz² − A·B·C along L + t·D, in the own axes. The
// coefficients grow with the radii to the fourth and sixth power, while the solver's tolerances
// are absolute: divided by the product of the two smaller squared radii, the equation of a round
// ellipsoid is the sphere's, whatever its size.
static int elliproots(vector L, vector D, float A, float B, float C, float* t1, float* t2) {
    float BC = B * C;
    float a = BC * (D.x * D.x) + A * (B * (D.z * D.z) + C * (D.y * D.y));
    float b = 2 * (A * (B * L.z * D.z + C * L.y * D.y) + BC * L.x * D.x);
    float c = BC * (L.x * L.x) - A * ((C - L.z * L.z) * B - C * (L.y * L.y));
    float m = A >= B && A >= C ? BC : (B >= C ? A * C : A * B);
    if (m > 0 && std::isfinite(m)) {
        a /= m;
        b /= m;
        c /= m;
    }
    return solve_quad(a, b, c, t1, t2);
}

bool elipsoid::hit_in(vector L, float A, float B, float C) {
    // With the origin at the centre there is no root: both stay 0, which reads as inside.
    float t1 = 0, t2 = 0;
    elliproots(L, unit(L), A, B, C, &t1, &t2);
    bool aussen = (t1 > 0.0001f && t2 > 0.0001f) || (t1 < -0.0001f && t2 < -0.0001f);
    return !aussen;
}

// Offset from the centre plus the quadric's gradient, worked in the own axes and turned back.
vector elipsoid::normal(vector h, float A, float B, float C) {
    vector v = h - mitte;
    rotation(&v, vector(0, 0, 0), drehung);
    vector g(A != 0 ? 2 * v.x / A : 0, B != 0 ? 2 * v.y / B : 0, C != 0 ? 2 * v.z / C : 0);
    vector n = v + g;
    rotationback(&n, drehung);
    return unit(n);
}

bool elipsoid::hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                          vector* N2) {
    vector L, Dd;
    eigeneachsen(mitte, drehung, O, D, &L, &Dd);
    float A = radien.x * radien.x;
    float B = radien.y * radien.y;
    float C = radien.z * radien.z;
    if (transp && hit_in(L, A, B, C)) return false;
    float t1 = 0, t2 = 0;
    if (elliproots(L, Dd, A, B, C, &t1, &t2) != 2) return false;
    if (t1 > -SELBST && t2 > -SELBST) return false;
    *P1 = O + std::fabs(t1) * D;
    *P2 = O + std::fabs(t2) * D;
    *N1 = normal(*P1, A, B, C);
    *N2 = normal(*P2, A, B, C);
    return true;
}

static float groesster(vector r) {
    float m = r.x;
    if (r.y > m) m = r.y;
    if (r.z > m) m = r.z;
    return m;
}

bool elipsoid::testgrobj(vector* bmin, vector* bmax, vector lo, vector hi) {
    float r = groesster(radien);
    vector s(r, r, r);
    *bmin = mitte - s;
    *bmax = mitte + s;
    return boxinside(*bmin, *bmax, lo, hi);
}

bool elipsoid::getpoints(vector* p, unsigned short i) {
    return wuerfelpunkt(p, mitte, groesster(radien) + 0.01f, i);
}

void elipsoid::createpatch(float minflaeche, float e) {
    neuesnetz<ellippatch>(&netz, minflaeche, e, mitte, radien, drehung);
}

patchtreelist* elipsoid::getpatchlist() { return netzliste(netz); }

color elipsoid::getpatchcolor(vector a, vector b, vector d) { return netzfarbe(netz, a, b, d); }
