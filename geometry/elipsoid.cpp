#include "geometry/elipsoid.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "geometry/sphere.h"
#include "geometry/texmap.h"
#include "radiosity/patches.h"

void eigeneachsen(vector mitte, const drehsatz& w, vector O, vector D, vector* L, vector* E) {
    *L = mitte - O;
    *E = D;
    w.dreh(L, vector(0, 0, 0));
    w.dreh(E, vector(0, 0, 0));
}

void rotationback(vector* v, vector w) { drehsatz::zurueck(w).dreh(v, vector(0, 0, 0)); }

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

// Roots t of B·C·qx² + A·C·qy² + A·B·qz² − A·B·C along L + t·D, in the own axes. Formed as it
// stands, the coefficients grow with the radii to the fourth and sixth power while the solver's
// tolerances are absolute; divided by B·C, a round ellipsoid's equation is the sphere's, whatever
// its size. With unequal radii the small radius is lost against the large terms (a flat ellipsoid
// seen from afar is noise, a needle too thin): the line is carried into the coordinates in which
// the ellipsoid is the unit sphere, and the equation formed from the point of the line nearest the
// centre there, in units of the largest radius. Its coefficients then lie between 1 and the
// square of the ratio of the radii, whatever the radii and the distance.
static int elliproots(vector L, vector D, float A, float B, float C, float* t1, float* t2) {
    if (A != B || B != C) {
        double r[3] = {std::sqrt(A), std::sqrt(B), std::sqrt(C)};
        double l[3] = {L.x, L.y, L.z}, d[3] = {D.x, D.y, D.z};
        double u[3], v[3], g = std::max({r[0], r[1], r[2]});
        double uv = 0, vv = 0;
        for (int i = 0; i < 3; i++) {
            u[i] = l[i] / r[i];
            v[i] = d[i] / r[i];
            uv += u[i] * v[i];
            vv += v[i] * v[i];
        }
        // A radius of 0 leaves a flat shape without inside; a direction of 0 (hit_in at the
        // centre) meets nothing.
        if (!(vv > 0) || !std::isfinite(vv) || !std::isfinite(uv)) return 0;
        double t0 = -uv / vv, pv = 0, pp = 0;
        for (int i = 0; i < 3; i++) {
            double p = u[i] + t0 * v[i];
            pv += p * v[i];
            pp += p * p;
        }
        float s1 = 0, s2 = 0;
        int n = solve_quad(static_cast<float>(g * g * vv), static_cast<float>(2 * g * pv),
                           static_cast<float>(pp - 1), &s1, &s2);
        if (n >= 1) *t1 = static_cast<float>(t0 + g * s1);
        if (n == 2) *t2 = static_cast<float>(t0 + g * s2);
        return n;
    }
    float BC = B * C;
    float a = BC * (D.x * D.x) + A * (B * (D.z * D.z) + C * (D.y * D.y));
    float b = 2 * (A * (B * L.z * D.z + C * L.y * D.y) + BC * L.x * D.x);
    float c = BC * (L.x * L.x) - A * ((C - L.z * L.z) * B - C * (L.y * L.y));
    float m = BC;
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
    float grenze = selbstrand(std::sqrt(std::max({A, B, C})));
    bool aussen = (t1 > grenze && t2 > grenze) || (t1 < -grenze && t2 < -grenze);
    return !aussen;
}

// Offset from the centre plus the quadric's gradient, worked in the own axes and turned back.
vector elipsoid::normal(vector h, float A, float B, float C) {
    vector v = h - mitte;
    satz.hin(drehung).dreh(&v, vector(0, 0, 0));
    vector g(A != 0 ? 2 * v.x / A : 0, B != 0 ? 2 * v.y / B : 0, C != 0 ? 2 * v.z / C : 0);
    vector n = v + g;
    satz.rueck(drehung).dreh(&n, vector(0, 0, 0));
    return unit(n);
}

// Only a pair of distinct roots is a hit, so a reported point is a true crossing of the line as
// carried into the own axes, off the surface by the rotations' and the point's rounding alone; a
// root behind an origin inside is mirrored ahead. The nearest-hit index's box rests on this
// (render/suche_knoten.h, Margins 1a and 9).
bool elipsoid::hit_object(vector O, vector D, bool transp, vector* P1, vector* N1, vector* P2,
                          vector* N2) {
    vector L, Dd;
    eigeneachsen(mitte, satz.hin(drehung), O, D, &L, &Dd);
    float A = radien.x * radien.x;
    float B = radien.y * radien.y;
    float C = radien.z * radien.z;
    if (transp && hit_in(L, A, B, C)) return false;
    float t1 = 0, t2 = 0;
    if (elliproots(L, Dd, A, B, C, &t1, &t2) != 2) return false;
    float grenze = selbstrand(std::sqrt(std::max({A, B, C})));
    if (t1 > -grenze && t2 > -grenze) return false;
    *P1 = O + std::fabs(t1) * D;
    *P2 = O + std::fabs(t2) * D;
    *N1 = normal(*P1, A, B, C);
    if (N2 != nullptr) *N2 = normal(*P2, A, B, C);
    return true;
}

// The largest radius. A negative one draws the surface of its length (the radii enter squared),
// so the box and the preview take the lengths.
static float groesster(vector r) {
    return std::max({std::fabs(r.x), std::fabs(r.y), std::fabs(r.z)});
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
